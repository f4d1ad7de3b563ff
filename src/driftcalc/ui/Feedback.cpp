/*
 * Turns model messages into Qt message boxes, system beeps and URL openings. Messenger wraps any
 * Feedback and adds the sound switch. Windows call only Messenger, which forwards every box and
 * question to the Feedback it was built with.
 */
#include "driftcalc/ui/Feedback.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace qvr::ui {

void QtFeedback::beep() { QApplication::beep(); }

void QtFeedback::show(QWidget *parent, const Message &message)
{
    // Every box is titled with the application's display name.
    const QString title = QApplication::applicationDisplayName();
    // The texts carry CR LF line breaks; a box wants LF.
    QString text = qs(message.text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    switch (message.severity) {
    case Severity::Information:
        QMessageBox::information(parent, title, text);
        break;
    case Severity::Warning:
        QMessageBox::warning(parent, title, text);
        break;
    case Severity::Error:
        QMessageBox::critical(parent, title, text);
        break;
    }
}

bool QtFeedback::confirm(QWidget *parent, const QString &text, ConfirmButtons buttons)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QString title = QApplication::applicationDisplayName();
    // The default button is the negative one, so pressing Enter alone gives false. Only Ok or Yes
    // returns true.
    if (buttons == ConfirmButtons::OkCancel) {
        return QMessageBox::question(parent, title, shown, QMessageBox::Ok | QMessageBox::Cancel,
                                     QMessageBox::Cancel) == QMessageBox::Ok;
    }
    return QMessageBox::question(parent, title, shown, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

bool QtFeedback::openUrl(const QUrl &url) { return QDesktopServices::openUrl(url); }

void Messenger::beep()
{
    // With sounds off, beeps are dropped, but the boxes are still shown.
    if (m_soundsOn)
        m_feedback.beep();
}

void Messenger::show(QWidget *parent, const Message &message)
{
    if (message.beep)
        beep();
    m_feedback.show(parent, message);
}

void Messenger::show(QWidget *parent, const Messages &messages)
{
    // Each message gets its own box, shown one after another in list order.
    for (const Message &m : messages)
        show(parent, m);
}

bool Messenger::confirm(QWidget *parent, const QString &text, ConfirmButtons buttons)
{
    // Asking a question never beeps, whatever the sound switch says.
    return m_feedback.confirm(parent, text, buttons);
}

} // namespace qvr::ui
