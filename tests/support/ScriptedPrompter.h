#pragma once

#include "core/shell/Prompter.h"

#include <QString>

#include <deque>
#include <vector>

namespace keldar::test {

/// A prompter for tests: records every message shown and answers from a script. With the script
/// empty it answers the default button, so a test that expects no question sees one in `shown`.
class ScriptedPrompter : public Prompter
{
public:
    struct Shown
    {
        MessageKind kind;
        QString text;
        std::vector<Button> buttons;
    };

    void script(std::initializer_list<Button> answers) { m_answers.insert(m_answers.end(), answers); }

    Button ask(MessageKind kind, const QString &text, std::vector<Button> buttons,
               Button defaultButton) override
    {
        shown.push_back({kind, text, buttons});
        if (m_answers.empty()) {
            return defaultButton;
        }
        const Button answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    /// The texts shown, in order.
    std::vector<QString> texts() const
    {
        std::vector<QString> result;
        for (const auto &s : shown) {
            result.push_back(s.text);
        }
        return result;
    }

    std::vector<Shown> shown;

private:
    std::deque<Button> m_answers;
};

} // namespace keldar::test
