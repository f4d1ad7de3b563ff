#include "app/shell/Startup.h"

#include "support/TempDir.h"

#include <QDir>
#include <QLocalServer>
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
    EXPECT_FALSE(isLocalServerListening(name));
    QLocalServer shell;
    ASSERT_TRUE(shell.listen(name));
    EXPECT_TRUE(isLocalServerListening(name));
}

TEST_F(StartupFiles, theShellStartedThisCopyWhenItsLockFileIsThereInAnyCase)
{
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
    EXPECT_FALSE(mirleLockFileExists(deeper));
}
