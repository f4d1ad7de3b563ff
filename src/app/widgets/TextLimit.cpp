/*
 * Measures text by its stored length and holds a plain text editor to a limit on it:
 * limitStoredLength hooks textChanged, and the handler shares the last accepted text, putting it
 * back whenever a change goes past the limit.
 */
#include "app/widgets/TextLimit.h"

#include <QApplication>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTextCursor>

#include <algorithm>
#include <memory>

namespace keldar::app {

int storedLength(const QString &text)
{
    // Each line feed counts once more: two letters with a line break between them are 3
    // characters, stored as 4.
    return static_cast<int>(text.size() + text.count(QLatin1Char('\n')));
}

void limitStoredLength(QPlainTextEdit &memo, int maxLength)
{
    if (maxLength <= 0) {
        return;
    }
    QPointer<QPlainTextEdit> guarded(&memo);
    // The last text within the limit: a change past it is taken back as a whole.
    auto accepted = std::make_shared<QString>(memo.toPlainText());
    QObject::connect(&memo, &QPlainTextEdit::textChanged, &memo, [guarded, maxLength, accepted] {
        if (guarded.isNull()) {
            return;
        }
        const QString text = guarded->toPlainText();
        if (storedLength(text) <= maxLength) {
            *accepted = text;
            return;
        }
        const int position = guarded->textCursor().position();
        const int surplus = static_cast<int>(text.size() - accepted->size());
        {
            const QSignalBlocker blocker(guarded.data());
            guarded->setPlainText(*accepted);
        }
        QTextCursor cursor = guarded->textCursor();
        // The cursor goes back by what the refused change added: with "abc" accepted and "xy"
        // pasted at 1, the cursor at 3 goes to 1.
        cursor.setPosition(std::clamp(position - surplus, 0, static_cast<int>(accepted->size())));
        guarded->setTextCursor(cursor);
        QApplication::beep();
    });
}

} // namespace keldar::app
