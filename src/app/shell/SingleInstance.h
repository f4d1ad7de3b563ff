#pragma once

#include "app/shell/StartupDecision.h"

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QWidget;

namespace keldar::app {

/// The display this program's windows go to: the X display or Wayland socket named in the
/// environment, else the name of the platform (for example "offscreen").
QString displayName();

/// Keeps one copy of the program per user. The first copy holds a lock file and listens on a
/// local socket; a later copy finds the lock taken, asks the first copy through the socket to
/// show its window, and ends. A lock left by a copy that died is taken over.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    /// `key` names the lock and the socket; the default is per user.
    explicit SingleInstance(const QString &key = defaultKey(), QObject *parent = nullptr);
    ~SingleInstance() override;

    /// "keldar_gui-" followed by the user's id.
    static QString defaultKey();

    /// Tries to become the running copy: true when no other copy holds the lock (this one then
    /// listens for activation requests).
    bool tryBecomeFirst();

    /// From a second copy: asks the first copy to show its window. False when it cannot be
    /// reached within `timeoutMs`.
    bool askFirstToActivate(int timeoutMs = 2000) const;

    /// From a second copy: asks the first copy which database it has open and on which display
    /// it runs. Nothing when it cannot be reached or does not answer within `timeoutMs`.
    std::optional<RunningCopy> askFirstWhoItIs(int timeoutMs = 2000) const;

    /// In the first copy: what it answers later copies (the database, once it is open).
    void setRunningCopy(const RunningCopy &copy) { m_self = copy; }

    /// The lock file's path (in the user's runtime folder).
    QString lockFilePath() const;
    QString serverName() const { return m_key; }

signals:
    /// Another copy asked this one to show its window.
    void activationRequested();

private:
    void readRequest();

    QString m_key;
    RunningCopy m_self;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

/// Brings the program's window to the user: the active modal window, else `mainWindow`; a
/// minimised window is restored, any other raised and activated.
void activateWindowOf(QWidget *mainWindow);

} // namespace keldar::app
