/*
 * Checks the start-up helpers that touch the system. It covers finding the shell by its local
 * socket name and finding the shell's lock file relative to the program folder. It runs the
 * program for --help, --version and wrong arguments without a display. It also checks that closing
 * the hidden main window ends the program.
 */
#include "app/shell/Startup.h"

#include "support/TempDir.h"

#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QLocalServer>
#include <QProcess>
#include <QTimer>
#include <QUuid>
#include <gtest/gtest.h>

using namespace keldar::app;

namespace {

class StartupFiles : public keldar::test::TempDirTest
{
};

} // namespace

TEST(Startup, findsTheMirleShellByItsSocket)
{
    const QString name =
        QStringLiteral("Mirle_gui-test-") + QUuid::createUuid().toString(QUuid::Id128);
    // Nothing listens on the fresh name until the server is started.
    EXPECT_FALSE(isLocalServerListening(name));
    QLocalServer shell;
    ASSERT_TRUE(shell.listen(name));
    EXPECT_TRUE(isLocalServerListening(name));
}

TEST_F(StartupFiles, theShellStartedThisCopyWhenItsLockFileIsThereInAnyCase)
{
    // Paths is built for a "keldar_gui" folder inside the temporary folder. The shell's lock file
    // is looked for one level up, in the temporary folder itself.
    const keldar::shell::Paths paths(path(QStringLiteral("keldar_gui")));
    QDir().mkpath(path(QStringLiteral("keldar_gui")));
    EXPECT_FALSE(mirleLockFileExists(paths));
    // Our own lock file is not the shell's.
    keldar::test::writeAll(path(QStringLiteral("Keldar.lck")), {});
    EXPECT_FALSE(mirleLockFileExists(paths));
    keldar::test::writeAll(path(QStringLiteral("mirle.lck")), {});
    EXPECT_TRUE(mirleLockFileExists(paths));
    // Not in the program folder itself.
    const keldar::shell::Paths deeper(path(QStringLiteral("keldar_gui/sub")));
    // One level deeper, the temporary folder is no longer the parent, so the same file is not
    // found.
    EXPECT_FALSE(mirleLockFileExists(deeper));
}

TEST(KeldarGui, answersHelpVersionAndWrongArgumentsWithoutADisplay)
{
    const QString program = QStringLiteral(KELDAR_BIN_DIR "/keldar_gui");
    // Without QT_QPA_PLATFORM and DISPLAY, opening a window would fail, so these answers must come
    // before any GUI starts.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    struct Case
    {
        QStringList arguments;
        int exitCode;
        QByteArray stdoutStart;
        QByteArray stderrStart;
    };
    // Wrong arguments end with exit code 2 and a message on standard error; help and version go to
    // standard output with 0.
    const Case cases[] = {
        {{QStringLiteral("--version")}, 0, "Keldar Gui 2.4.2\n", ""},
        {{QStringLiteral("--help")}, 0, "Usage: keldar_gui [--database PATH]", ""},
        {{QStringLiteral("--database")}, 2, "", "The option --database needs the path"},
        {{QStringLiteral("extra")}, 2, "", "Unknown argument: extra"},
    };
    for (const Case &c : cases) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, c.arguments);
        ASSERT_TRUE(process.waitForFinished(10000))
            << c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.exitCode);
        EXPECT_TRUE(process.readAllStandardOutput().startsWith(c.stdoutStart));
        EXPECT_TRUE(process.readAllStandardError().startsWith(c.stderrStart));
    }
}

TEST(Startup, leavingTheHiddenMainWindowEndsTheProgram)
{
    // The project manager is hidden while the run browser is open; "Close" there closes it.
    QWidget mainWindow;
    QEventLoop loop;
    // The callback ends the loop with 0; the 3 s timer ends it with 7 if closing never triggers
    // the callback.
    quitWhenClosed(mainWindow, [&loop] { loop.exit(0); });
    mainWindow.show();
    mainWindow.hide();
    // The close is queued so that it runs inside loop.exec().
    QTimer::singleShot(0, &mainWindow, [&] { mainWindow.close(); });
    QTimer::singleShot(3000, &loop, [&] { loop.exit(7); });
    EXPECT_EQ(loop.exec(), 0) << "the program went on running without a window";

    // A window that refuses to close keeps the program running.
    class Refusing : public QWidget
    {
    protected:
        void closeEvent(QCloseEvent *event) override { event->ignore(); }
    } refusing;
    QEventLoop second;
    quitWhenClosed(refusing, [&second] { second.exit(0); });
    refusing.show();
    QTimer::singleShot(0, &refusing, [&] { refusing.close(); });
    QTimer::singleShot(300, &second, [&] { second.exit(7); });
    // Only the 300 ms timer may end this loop, since the refused close must not call the callback.
    EXPECT_EQ(second.exec(), 7);
}
