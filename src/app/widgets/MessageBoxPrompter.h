#pragma once

#include "core/shell/Prompter.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

namespace keldar::app {

/// The icon of a message box of the given kind (none for a plain box).
QMessageBox::Icon iconOf(MessageKind kind);

/// The title of a message box of the given kind ("Error", "Warning", "Information", "Confirm";
/// the application's name for a plain box).
QString titleOf(MessageKind kind);

/// The standard button that stands for `button`, and back (nothing for a button we never offer).
QMessageBox::StandardButton standardButtonOf(Button button);
std::optional<Button> buttonOf(QMessageBox::StandardButton button);

/// Message texts keep their line breaks as written ("\r\n", and "\n\r" in a few places); a box
/// shows each of them as one line break.
QString displayText(const QString &text);

/// The answer a box gives when it is closed without a button of its own (Escape or the window's
/// close box): Cancel when offered, else No, else the default button.
Button closeAnswer(const std::vector<Button> &buttons, Button defaultButton);

/// The window a box opens over when none is given: the active modal window, else the active
/// window, else a shown one (not the splash); nullptr only when no window is shown.
QWidget *dialogParent();

/// Asks through modal message boxes over a parent window (dialogParent() when none is given).
class MessageBoxPrompter : public Prompter
{
public:
    explicit MessageBoxPrompter(QWidget *parent = nullptr) : m_parent(parent) {}

    Button ask(MessageKind kind, const QString &text, std::vector<Button> buttons,
               Button defaultButton) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace keldar::app
