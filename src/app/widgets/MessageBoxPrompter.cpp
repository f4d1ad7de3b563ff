/*
 * Maps the prompter's message kinds and buttons onto QMessageBox icons, titles and standard
 * buttons, and asks each question through a modal box. ask picks a parent (the one given, else
 * dialogParent), turns the text's line breaks into "\n" and widens the box to fit its title. It
 * then adds the buttons, sets the default and escape buttons, runs the box and maps the clicked
 * button back to a Button. A box closed without a click answers closeAnswer's choice.
 */
#include "app/widgets/MessageBoxPrompter.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QPushButton>
#include <algorithm>

namespace keldar::app {

QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Plain:
        return QMessageBox::NoIcon;
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QString titleOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Plain:
        break;
    case MessageKind::Information:
        return QStringLiteral("Information");
    case MessageKind::Warning:
        return QStringLiteral("Warning");
    case MessageKind::Error:
        return QStringLiteral("Error");
    case MessageKind::Confirmation:
        return QStringLiteral("Confirm");
    }
    // Plain boxes take the application's display name as their title, or "Keldar" when none is
    // set.
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Keldar") : name;
}

QMessageBox::StandardButton standardButtonOf(Button button)
{
    switch (button) {
    case Button::Ok:
        return QMessageBox::Ok;
    case Button::Cancel:
        return QMessageBox::Cancel;
    case Button::Yes:
        return QMessageBox::Yes;
    case Button::No:
        return QMessageBox::No;
    case Button::Abort:
        return QMessageBox::Abort;
    case Button::Retry:
        return QMessageBox::Retry;
    case Button::Ignore:
        return QMessageBox::Ignore;
    }
    // Out-of-range values get no button.
    return QMessageBox::NoButton;
}

std::optional<Button> buttonOf(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok:
        return Button::Ok;
    case QMessageBox::Cancel:
        return Button::Cancel;
    case QMessageBox::Yes:
        return Button::Yes;
    case QMessageBox::No:
        return Button::No;
    case QMessageBox::Abort:
        return Button::Abort;
    case QMessageBox::Retry:
        return Button::Retry;
    case QMessageBox::Ignore:
        return Button::Ignore;
    default:
        // Standard buttons the prompter never offers map to nothing; ask then answers with its
        // escape choice.
        return std::nullopt;
    }
}

QString displayText(const QString &text)
{
    QString result = text;
    // The order matters: "\r\n" goes first so that it becomes one break rather than two, then
    // "\n\r", then any lone "\r". For example, "a\r\nb\rc" becomes "a\nb\nc".
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

Button closeAnswer(const std::vector<Button> &buttons, Button defaultButton)
{
    // Cancel is preferred over No, so a Yes/No/Cancel box that is closed answers Cancel.
    for (const Button preferred : {Button::Cancel, Button::No}) {
        if (std::find(buttons.begin(), buttons.end(), preferred) != buttons.end()) {
            return preferred;
        }
    }
    return defaultButton;
}

QWidget *dialogParent()
{
    if (QWidget *active = QApplication::activeModalWidget()) {
        return active;
    }
    if (QWidget *active = QApplication::activeWindow()) {
        return active;
    }
    // No window has the focus (the program is in the background, or a window has just closed):
    // a shown window, so that the box is never a window of its own.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        const Qt::WindowType type = window->windowType();
        if (window->isVisible() && type != Qt::SplashScreen && type != Qt::ToolTip &&
            type != Qt::Popup) {
            return window;
        }
    }
    return nullptr;
}

Button MessageBoxPrompter::ask(MessageKind kind, const QString &text, std::vector<Button> buttons,
                               Button defaultButton)
{
    // An empty button list gets OK, so the box always has a button to answer with.
    if (buttons.empty()) {
        buttons.push_back(Button::Ok);
    }
    // m_parent is a QPointer: a parent destroyed since construction reads as null and falls back
    // to dialogParent.
    QWidget *parent = m_parent ? m_parent.data() : dialogParent();
    QMessageBox box(iconOf(kind), titleOf(kind), displayText(text), QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("messageBox"));
    // A short text makes a narrow box: keep it wide enough for its whole title and the title
    // bar's buttons.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        // Adds a row that spans every column and holds a spacer as wide as the title, measured in
        // the title-bar font the application uses, plus a fixed margin.
        const int titleWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar"))
                                   .horizontalAdvance(box.windowTitle());
        grid->addItem(new QSpacerItem(titleWidth + 140, 0, QSizePolicy::Minimum,
                                      QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    for (const Button button : buttons) {
        box.addButton(standardButtonOf(button));
    }
    // box.button returns null for a button that was not offered, so an unoffered default is simply
    // not set.
    if (auto *defaultPush =
            qobject_cast<QPushButton *>(box.button(standardButtonOf(defaultButton)))) {
        box.setDefaultButton(defaultPush);
    }
    const Button escape = closeAnswer(buttons, defaultButton);
    // The escape button is set only when closeAnswer's choice is among the box's buttons.
    if (QAbstractButton *escapePush = box.button(standardButtonOf(escape))) {
        box.setEscapeButton(escapePush);
    }
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    // No clicked button means the box was closed another way; that answers the escape choice.
    if (clicked == nullptr) {
        return escape;
    }
    // A clicked standard button with no Button counterpart also answers the escape choice.
    return buttonOf(box.standardButton(clicked)).value_or(escape);
}

} // namespace keldar::app
