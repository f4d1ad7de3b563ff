/*
 * Keeps one running copy per user with a lock file and a local socket that share one key. The
 * first copy takes the lock in tryBecomeFirst and listens. A later copy fails to get the lock,
 * connects to the socket and sends one-line requests, activate or who. readRequest turns activate
 * into the activationRequested signal. It answers who with running followed by the percent-encoded
 * database and display, which carry whatever setRunningCopy last stored and are empty until then.
 */
#include "app/shell/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QUrl>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QWidget>
#include <unistd.h>

namespace keldar::app {

namespace {

const QByteArray activateRequest = QByteArrayLiteral("activate\n");
const QByteArray whoRequest = QByteArrayLiteral("who\n");
/// The answer to whoRequest: this word, the database and the display, percent-encoded and
/// separated by blanks, and a line end.
const QByteArray runningAnswer = QByteArrayLiteral("running");

} // namespace

SingleInstance::SingleInstance(const QString &key, QObject *parent) : QObject(parent), m_key(key) {}

SingleInstance::~SingleInstance()
{
    if (m_server) {
        m_server->close();
    }
}

QString SingleInstance::defaultKey()
{
    // The user id keeps copies run by different users on separate locks and sockets.
    return QStringLiteral("keldar_gui-%1").arg(static_cast<qulonglong>(::getuid()));
}

QString SingleInstance::lockFilePath() const
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // When no runtime folder is known, the lock goes to the temporary folder.
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    return QDir(folder).filePath(m_key + QStringLiteral(".lock"));
}

bool SingleInstance::tryBecomeFirst()
{
    m_lock = std::make_unique<QLockFile>(lockFilePath());
    // The lock lives as long as the program: it must never turn stale by age, only when the
    // copy holding it has died.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        // A lock that was not taken is dropped, leaving this copy with neither lock nor server.
        m_lock.reset();
        return false;
    }
    // A socket left behind by a copy that crashed would block listening.
    QLocalServer::removeServer(m_key);
    m_server = std::make_unique<QLocalServer>();
    // Only the same user may connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Connected before listening, so no connection arrives unhandled.
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::readRequest);
    // Without the socket the program still runs; later copies then cannot reach this one.
    m_server->listen(m_key);
    return true;
}

bool SingleInstance::askFirstToActivate(int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_key);
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    socket.write(activateRequest);
    const bool written = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(timeoutMs);
    }
    // True means the request left this side in time; it says nothing of whether the first copy
    // acted on it.
    return written;
}

std::optional<RunningCopy> SingleInstance::askFirstWhoItIs(int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_key);
    if (!socket.waitForConnected(timeoutMs)) {
        return std::nullopt;
    }
    socket.write(whoRequest);
    std::optional<RunningCopy> answer;
    if (socket.waitForBytesWritten(timeoutMs)) {
        // Waits until a whole line is buffered or one wait runs out; each wait may take up to
        // timeoutMs.
        while (!socket.canReadLine() && socket.waitForReadyRead(timeoutMs)) {
        }
        if (socket.canReadLine()) {
            const QList<QByteArray> parts = socket.readLine().trimmed().split(' ');
            // For "running - %3A0" this yields an empty database and display :0. Any other shape
            // leaves the answer unset, though the socket is still closed.
            if (parts.size() == 3 && parts[0] == runningAnswer) {
                const auto text = [](const QByteArray &field) {
                    return field == "-" ? QString() : QUrl::fromPercentEncoding(field);
                };
                answer = RunningCopy{text(parts[1]), text(parts[2])};
            }
        }
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(timeoutMs);
    }
    return answer;
}

void SingleInstance::readRequest()
{
    // Takes every queued connection; each socket deletes itself once the peer disconnects.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket]() {
            while (socket->canReadLine()) {
                const QByteArray request = socket->readLine();
                // Requests are compared together with their line end; an unknown line is read and
                // ignored.
                if (request == activateRequest) {
                    emit activationRequested();
                } else if (request == whoRequest) {
                    // An empty field would vanish between the blanks: "-" stands for none.
                    const auto field = [](const QString &text) {
                        return text.isEmpty() ? QByteArray("-") : QUrl::toPercentEncoding(text);
                    };
                    socket->write(runningAnswer + ' ' + field(m_self.database) + ' ' +
                                  field(m_self.display) + '\n');
                }
            }
        });
        // Lines buffered before the handler was connected raise no new readyRead, so it is raised
        // here by hand.
        if (socket->canReadLine()) {
            emit socket->readyRead();
        }
    }
}

QString displayName()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        return qEnvironmentVariable("DISPLAY");
    }
    if (platform.startsWith(QLatin1String("wayland"))) {
        return qEnvironmentVariable("WAYLAND_DISPLAY");
    }
    return platform;
}

void activateWindowOf(QWidget *mainWindow)
{
    // A modal window blocks input to the main window, so it is the one brought forward when
    // present.
    QWidget *window = QApplication::activeModalWidget();
    if (window == nullptr) {
        window = mainWindow;
    }
    if (window == nullptr) {
        return;
    }
    if (window->isMinimized()) {
        window->showNormal();
    } else {
        window->show();
        window->raise();
    }
    window->activateWindow();
}

} // namespace keldar::app
