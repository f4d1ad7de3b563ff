#pragma once

#include "driftcalc/model/Message.h"

#include <QString>

class QUrl;
class QWidget;

namespace qvr::ui {

/// Buttons of a confirmation box.
enum class ConfirmButtons { OkCancel, YesNo };

/// Everything the windows do that reaches outside them: boxes, the system beep, opening help.
/// Tests replace it so that no box blocks and no sound plays.
class Feedback
{
public:
    virtual ~Feedback() = default;
    virtual void beep() = 0;
    virtual void show(QWidget *parent, const Message &message) = 0;
    /// Asks a question; true for OK / Yes.
    virtual bool confirm(QWidget *parent, const QString &text, ConfirmButtons buttons) = 0;
    virtual bool openUrl(const QUrl &url) = 0;
};

/// Message boxes, QApplication::beep and QDesktopServices.
class QtFeedback : public Feedback
{
public:
    void beep() override;
    void show(QWidget *parent, const Message &message) override;
    bool confirm(QWidget *parent, const QString &text, ConfirmButtons buttons) override;
    bool openUrl(const QUrl &url) override;
};

/// Shows messages through a Feedback, with a beep first when the message asks for one and
/// message sounds are on.
class Messenger
{
public:
    explicit Messenger(Feedback &feedback)
        : m_feedback(feedback)
    {
    }

    bool soundsOn() const { return m_soundsOn; }
    void setSoundsOn(bool on) { m_soundsOn = on; }

    void show(QWidget *parent, const Message &message);
    void show(QWidget *parent, const Messages &messages);
    bool confirm(QWidget *parent, const QString &text, ConfirmButtons buttons);
    void beep();
    Feedback &feedback() { return m_feedback; }

private:
    Feedback &m_feedback;
    bool m_soundsOn = true;
};

/// Latin-1 model text as a QString.
inline QString qs(const std::string &text) { return QString::fromLatin1(text); }
inline QString qs(const char *text) { return QString::fromLatin1(text); }

} // namespace qvr::ui
