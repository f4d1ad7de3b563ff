/*
 * Checks the single-copy guard. The first SingleInstance with a key takes the lock. A later one
 * with the same key fails tryBecomeFirst and can ask the first to activate, which then emits
 * activationRequested. The lock must come free when its owner is destroyed, when its file is
 * stale, or when the owning process is killed. The cross-process tests run a helper program and
 * follow its standard output line by line.
 */
#include "app/shell/SingleInstance.h"

#include "support/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QUuid>
#include <QWidget>
#include <gtest/gtest.h>

using keldar::app::SingleInstance;

namespace {

QString uniqueKey()
{
    // A fresh UUID per test keeps runs from sharing a lock or a server with each other.
    return QStringLiteral("keldar_gui-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace

TEST(SingleInstance, aSecondCopyActivatesTheFirst)
{
    const QString key = uniqueKey();
    SingleInstance first(key);
    ASSERT_TRUE(first.tryBecomeFirst());
    QSignalSpy activated(&first, &SingleInstance::activationRequested);

    SingleInstance second(key);
    EXPECT_FALSE(second.tryBecomeFirst());
    EXPECT_TRUE(second.askFirstToActivate());
    // The request may be delivered before wait starts; wait then times out, but count already
    // shows it.
    EXPECT_TRUE(activated.wait(3000) || activated.count() > 0);
    EXPECT_EQ(activated.count(), 1);
}

TEST(SingleInstance, theLockIsFreeAgainWhenTheFirstCopyEnds)
{
    const QString key = uniqueKey();
    {
        SingleInstance first(key);
        ASSERT_TRUE(first.tryBecomeFirst());
    }
    SingleInstance next(key);
    EXPECT_TRUE(next.tryBecomeFirst());
}

TEST(SingleInstance, takesOverTheLockOfACopyThatDied)
{
    const QString key = uniqueKey();
    SingleInstance probe(key);
    // A lock file as a crashed copy leaves it: a process id that does not run on this machine.
    QFile stale(probe.lockFilePath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // The host name is this machine's, so the lock looks local and only the process id tells that
    // its owner is gone.
    stale.write("2147483646\nkeldar_gui\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();

    SingleInstance next(key);
    EXPECT_TRUE(next.tryBecomeFirst());
    // The stale file was written by the test, so it is removed here in any case.
    QFile::remove(probe.lockFilePath());
}

TEST(SingleInstance, withoutAFirstCopyThereIsNobodyToActivate)
{
    SingleInstance lonely(uniqueKey());
    // With nobody listening, the request must fail within the 200 ms given.
    EXPECT_FALSE(lonely.askFirstToActivate(200));
}

TEST(SingleInstance, activationRestoresAMinimisedWindow)
{
    QWidget window;
    window.showMinimized();
    // Minimising and activating take effect through the event loop, so events are processed before
    // and after the call.
    QCoreApplication::processEvents();
    keldar::app::activateWindowOf(&window);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
}

namespace {

QString probeProgram()
{
    return QStringLiteral(KELDAR_BIN_DIR "/keldar_single_copy_probe");
}

// Reads output lines until one equals line after trimming, skipping other lines, and polls for new
// data in 100 ms steps. It gives up when the timeout passes, or when the process has ended with no
// full line left to read.
bool waitForLine(QProcess &process, const QByteArray &line, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray seen;
    while (clock.elapsed() < timeoutMs) {
        if (process.canReadLine()) {
            seen = process.readLine().trimmed();
            if (seen == line) {
                return true;
            }
            continue;
        }
        process.waitForReadyRead(100);
        if (process.state() == QProcess::NotRunning && !process.canReadLine()) {
            return false;
        }
    }
    return false;
}

} // namespace

TEST(SingleInstance, acrossProcessesTheSecondCopyOnlyActivatesTheFirst)
{
    const QString key = uniqueKey();
    QProcess first;
    first.start(probeProgram(), {key});
    ASSERT_TRUE(waitForLine(first, "first"));

    QProcess second;
    second.start(probeProgram(), {key});
    // The second copy must end on its own after activating the first, with exit code 0.
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(second.readAllStandardOutput().trimmed(), QByteArray("second"));

    EXPECT_TRUE(waitForLine(first, "activated"));
    ASSERT_TRUE(first.waitForFinished(5000));
    EXPECT_EQ(first.exitCode(), 0);
}

TEST(SingleInstance, aLaterCopyLearnsWhichDatabaseTheFirstHasOpen)
{
    const QString key = uniqueKey();
    const QString database = QStringLiteral("/data/my projects/MIRLE_db.sqlite");
    QProcess first;
    first.start(probeProgram(), {key, QStringLiteral("10000"), database});
    ASSERT_TRUE(waitForLine(first, "first"));

    QProcess second;
    second.start(probeProgram(), {key});
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitCode(), 0);
    // The first copy was given a database path containing a space, and the second must print it
    // exactly, before its "second" line.
    EXPECT_EQ(second.readAllStandardOutput(), "with " + database.toUtf8() + "\nsecond\n");
    EXPECT_TRUE(waitForLine(first, "activated"));
    ASSERT_TRUE(first.waitForFinished(5000));
}

TEST(SingleInstance, acrossProcessesACopyThatWasKilledDoesNotBlockTheNext)
{
    const QString key = uniqueKey();
    QProcess crashed;
    crashed.start(probeProgram(), {key});
    ASSERT_TRUE(waitForLine(crashed, "first"));
    // kill() ends the process without letting it clean up, so its lock file stays behind.
    crashed.kill();
    ASSERT_TRUE(crashed.waitForFinished(5000));

    QProcess next;
    next.start(probeProgram(), {key, QStringLiteral("200")});
    EXPECT_TRUE(waitForLine(next, "first"));
    next.waitForFinished(5000);
    // Removes the lock file the killed copy left.
    QFile::remove(SingleInstance(key).lockFilePath());
}
