#include "app/shell/Startup.h"

#include "app/shell/HelpPages.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/SplashWindow.h"
#include "app/widgets/ErrorDisplay.h"
#include "app/widgets/MessageBoxPrompter.h"
#include "core/shell/PlatformNotices.h"

#include <QEvent>
#include <QFileInfo>
#include <QLocalSocket>
#include <clocale>
#include <cstdio>

namespace keldar::app {

namespace {

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

/// Watches the main window's close events; see quitWhenClosed.
class QuitOnClose : public QObject
{
public:
    QuitOnClose(QWidget &window, std::function<void()> quit)
        : QObject(&window), m_window(window), m_quit(std::move(quit))
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_window && event->type() == QEvent::Close) {
            // Decided after the window has handled the event: it may refuse to close.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!m_window.isVisible()) {
                        m_quit();
                    }
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget &m_window;
    std::function<void()> m_quit;
};

} // namespace

void quitWhenClosed(QWidget &mainWindow, std::function<void()> quit)
{
    new QuitOnClose(mainWindow, std::move(quit));
}

bool isLocalServerListening(const QString &name, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    const bool connected = socket.waitForConnected(timeoutMs);
    if (connected) {
        socket.disconnectFromServer();
    }
    return connected;
}

bool mirleLockFileExists(const shell::Paths &paths)
{
    return QFileInfo(paths.mirleLockFile()).isFile();
}

int startKeldarGui(int &argc, char **argv, const AboutTexts &texts,
                   const MainWindowFactory &createMainWindow)
{
    shell::installPlatformNoticeFilter();
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    const StartOptions options =
        parseStartOptions(arguments, qEnvironmentVariable("KELDAR_DATABASE"));
    if (!options.error.isEmpty()) {
        print(stderr, options.error + QLatin1Char('\n') + startUsage());
        return 2;
    }
    if (options.showHelp) {
        print(stdout, startUsage());
        return 0;
    }
    if (options.showVersion) {
        print(stdout, texts.guiVersion + QLatin1Char('\n'));
        return 0;
    }

    QApplication app(argc, argv);
    // Windows come and go (the project manager hides while the run browser is open; a message
    // box may be the only window for a moment): the program ends only when the user leaves.
    QApplication::setQuitOnLastWindowClosed(false);
    // Numbers in files never follow the user's regional settings.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("keldar_gui"));
    // F1 opens the manual on the page of the window in use.
    manual::ContextHelp contextHelp(helpPagesOfWindows());

    SingleInstance instance;
    StartState state;
    state.otherCopyRunning = !instance.tryBecomeFirst();
    state.mirleRunning = !state.otherCopyRunning && isLocalServerListening(mirleServerName());
    const shell::Paths paths = shell::Paths::forApplication();
    state.mirleLockFileExists = [&paths] { return mirleLockFileExists(paths); };
    switch (decideStart(state)) {
    case StartAction::ActivateOtherCopy: {
        const OtherCopyOutcome outcome =
            decideOtherCopy(instance.askFirstWhoItIs(), options.database, displayName());
        if (!outcome.message.isEmpty()) {
            print(stderr, outcome.message + QLatin1Char('\n'));
            MessageBoxPrompter().tell(MessageKind::Information, outcome.message);
        }
        if (outcome.activate) {
            instance.askFirstToActivate();
        }
        return outcome.exitCode;
    }
    case StartAction::RefuseWhileMirleRuns:
        MessageBoxPrompter().tell(MessageKind::Plain, mirleRunningMessage());
        return 1;
    case StartAction::Continue:
        break;
    }

    auto splash = std::make_unique<SplashWindow>(texts.guiVersion, texts.notice);
    splash->showAndWait();
    QApplication::setApplicationDisplayName(QStringLiteral("Keldar"));

    std::unique_ptr<MainWindowOwner> main;
    // A start-up error is shown over no window: the splash gives way to it.
    runGuarded(nullptr, [&] { main = createMainWindow(options); });
    if (!main) {
        return 1;
    }
    QWidget &mainWindow = main->window();
    instance.setRunningCopy({main->databasePath(), displayName()});
    quitWhenClosed(mainWindow);
    QObject::connect(&instance, &SingleInstance::activationRequested, &mainWindow,
                     [&mainWindow] { activateWindowOf(&mainWindow); });
    mainWindow.show();
    splash.reset();
    return app.exec();
}

} // namespace keldar::app
