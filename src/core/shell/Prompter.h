#pragma once

#include <QString>

#include <initializer_list>
#include <vector>

namespace keldar {

/// The kind of a message box: its icon, or none for a plain box.
enum class MessageKind { Plain, Information, Warning, Error, Confirmation };

/// The buttons a message box may offer, and the answer it returns.
enum class Button { Ok, Cancel, Yes, No, Abort, Retry, Ignore };

/// Every message box and question of the system goes through this interface: message boxes in
/// the windowed program, standard error with the default answer on the command line, a scripted
/// fake in tests. Core code never shows anything itself.
class Prompter
{
public:
    virtual ~Prompter() = default;

    /// Shows `text` with the given buttons and returns the one chosen. `defaultButton` is the
    /// button that Enter presses (and what a non-interactive prompter answers).
    virtual Button ask(MessageKind kind, const QString &text, std::vector<Button> buttons,
                       Button defaultButton) = 0;

    /// Shows `text` with a single OK button.
    void tell(MessageKind kind, const QString &text) { ask(kind, text, {Button::Ok}, Button::Ok); }
};

/// A prompter for programs without a user: writes each message to a sink and answers with the
/// default button.
class DefaultAnswerPrompter : public Prompter
{
public:
    using Sink = void (*)(const QString &);
    explicit DefaultAnswerPrompter(Sink sink = nullptr) : m_sink(sink) {}

    Button ask(MessageKind, const QString &text, std::vector<Button>, Button defaultButton) override
    {
        if (m_sink) {
            m_sink(text);
        }
        return defaultButton;
    }

private:
    Sink m_sink;
};

} // namespace keldar
