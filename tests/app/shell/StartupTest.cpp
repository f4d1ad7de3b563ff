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

TEST(Startup, theMirleFolderIsTheParentOfTheProgramFolder)
{
    EXPECT_EQ(mirleFolderOf(QStringLiteral("/x/MIRLE/KELDAR")), QStringLiteral("/x/MIRLE"));
    EXPECT_EQ(mirleFolderOf(QStringLiteral("/x/MIRLE/KELDAR/")), QStringLiteral("/x/MIRLE"));
    // Any length of program folder name, not only six letters.
    EXPECT_EQ(mirleFolderOf(QStringLiteral("/x/MIRLE/keldar_gui")), QStringLiteral("/x/MIRLE"));
}

TEST_F(StartupFiles, findsTheLockFileWhateverItsCase)
{
    EXPECT_EQ(findFileIgnoringCase(path(), QStringLiteral("Mirle.lck")), std::nullopt);
    keldar::test::writeAll(path(QStringLiteral("mirle.lck")), {});
    EXPECT_EQ(findFileIgnoringCase(path(), QStringLiteral("Mirle.lck")),
              path(QStringLiteral("mirle.lck")));
    keldar::test::writeAll(path(QStringLiteral("Mirle.lck")), {});
    EXPECT_EQ(findFileIgnoringCase(path(), QStringLiteral("Mirle.lck")),
              path(QStringLiteral("Mirle.lck")));
    // A folder of that name is no lock file.
    QDir().mkpath(path(QStringLiteral("sub/KELDAR.LCK")));
    EXPECT_EQ(findFileIgnoringCase(path(QStringLiteral("sub")), QStringLiteral("Keldar.lck")),
              std::nullopt);
}
