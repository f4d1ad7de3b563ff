#include "app/shell/SingleInstance.h"

#include "support/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostInfo>
#include <QSignalSpy>
#include <QUuid>
#include <QWidget>
#include <gtest/gtest.h>

using keldar::app::SingleInstance;

namespace {

QString uniqueKey()
{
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
    stale.write("2147483646\nkeldar_gui\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();

    SingleInstance next(key);
    EXPECT_TRUE(next.tryBecomeFirst());
    QFile::remove(probe.lockFilePath());
}

TEST(SingleInstance, withoutAFirstCopyThereIsNobodyToActivate)
{
    SingleInstance lonely(uniqueKey());
    EXPECT_FALSE(lonely.askFirstToActivate(200));
}

TEST(SingleInstance, activationRestoresAMinimisedWindow)
{
    QWidget window;
    window.showMinimized();
    QCoreApplication::processEvents();
    keldar::app::activateWindowOf(&window);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
}
