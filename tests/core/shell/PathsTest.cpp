/*
 * Tests the path helpers and the Paths class. The helpers join paths with one forward slash, check
 * path components and run ids, and test whether a path lies strictly inside a folder. They also
 * derive run file names, the run files folder and summary paths from a project folder and a run
 * id. Paths locates program, data, lock, helper and model files from a program folder, and the
 * run-id rule is checked to agree with the one in fileio.
 */
#include "core/shell/Paths.h"

#include "fileio/RunFileName.h"

#include "support/TempDir.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace keldar::shell;
using keldar::test::TempDirTest;

TEST(Paths, joinUsesOneSlashAndNormalisesBackslashes)
{
    EXPECT_EQ(joinPath(QStringLiteral("/p/Alpha"), QStringLiteral("keldar")),
              QStringLiteral("/p/Alpha/keldar"));
    EXPECT_EQ(joinPath(QStringLiteral("/p/Alpha/"), QStringLiteral("/keldar")),
              QStringLiteral("/p/Alpha/keldar"));
    // Backslashes become forward slashes, and the trailing separator is not doubled.
    EXPECT_EQ(joinPath(QStringLiteral("C:\\MirleProjects\\Alpha\\"), QStringLiteral("keldar")),
              QStringLiteral("C:/MirleProjects/Alpha/keldar"));
    EXPECT_EQ(joinPath(QString(), QStringLiteral("a.txt")), QStringLiteral("a.txt"));
    // Only one trailing separator is removed: "/p/a//" keeps one slash, and the root "/" is left
    // whole.
    EXPECT_EQ(stripTrailingSeparator(QStringLiteral("/p/a//")), QStringLiteral("/p/a/"));
    EXPECT_EQ(stripTrailingSeparator(QStringLiteral("c:\\a\\")), QStringLiteral("c:\\a"));
    EXPECT_EQ(stripTrailingSeparator(QStringLiteral("/")), QStringLiteral("/"));
    // Matching is case-sensitive, so the lower-case "e" is dropped and "1.0e-3" becomes "1.0-3".
    EXPECT_EQ(keepCharacters(QStringLiteral("1.0e-3"), QStringLiteral("-.0123456789E")),
              QStringLiteral("1.0-3"));
}

TEST(Paths, safePathComponentTable)
{
    struct Case
    {
        QString name;
        bool safe;
    };
    // Inner spaces and non-ASCII letters are accepted. Empty, dot names, slashes, colons, control
    // characters, NUL and a trailing space or dot are refused.
    const Case cases[] = {
        {QStringLiteral("00001d_pa"), true},
        {QStringLiteral("Project Alpha"), true},
        {QStringLiteral("FOCUS-D1.ditch"), true},
        {QStringLiteral("caf\u00e9"), true},
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral("../x"), false},
        {QStringLiteral("c:x"), false},
        {QStringLiteral("tab\there"), false},
        {QStringLiteral("line\nbreak"), false},
        {QString(QChar(0)) + QStringLiteral("x"), false},
        {QStringLiteral("trailing "), false},
        {QStringLiteral("trailing."), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isSafePathComponent(c.name), c.safe) << c.name.toStdString();
    }
}

TEST(Paths, oneRunIdRuleForEveryFileNameAndTheModel)
{
    struct Case
    {
        QString runId;
        const char *baseName; // nullptr: refused
    };
    // "run 1" has five characters, so four zeros pad it to nine: "0000run 1". Quotes, wildcards,
    // pipes, a leading dash or dot, an inner "..", a trailing dot, blanks only and slashes are
    // refused.
    const Case cases[] = {
        {QStringLiteral("12"), "000000012"},
        {QStringLiteral("00001d_pa"), "00001d_pa"},
        {QStringLiteral("1234567890"), "1234567890"},
        {QStringLiteral("run 1"), "0000run 1"},
        {QStringLiteral("x\"y"), nullptr},
        {QStringLiteral("a*b"), nullptr},
        {QStringLiteral("a|b"), nullptr},
        {QStringLiteral("-r"), nullptr},
        {QStringLiteral(".r"), nullptr},
        {QStringLiteral("a..b"), nullptr},
        {QStringLiteral("   "), nullptr},
        {QStringLiteral("r."), nullptr},
        {QStringLiteral("a/b"), nullptr},
        // Padding by characters and by bytes would differ: refused everywhere.
        {QStringLiteral("caf\u00e9"), nullptr},
        {QStringLiteral("\u20ac1"), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.runId.toStdString());
        const auto base = runFileBaseName(c.runId);
        EXPECT_EQ(isUsableRunId(c.runId), c.baseName != nullptr);
        EXPECT_EQ(base.has_value(), c.baseName != nullptr);
        // fileio takes the UTF-8 bytes and must accept and pad exactly the same ids as the shell.
        EXPECT_EQ(keldar::fileio::isUsableRunId(c.runId.toUtf8().toStdString()),
                  c.baseName != nullptr);
        if (c.baseName) {
            EXPECT_EQ(*base, QLatin1String(c.baseName));
            EXPECT_EQ(keldar::fileio::paddedRunId(c.runId.toStdString()), c.baseName);
        }
    }
}

TEST(Paths, insideFolderIsStrictAndCleaned)
{
    const QString folder = QStringLiteral("/home/u/MirleProjects");
    // A trailing slash on the folder makes no difference.
    EXPECT_TRUE(isInsideFolder(QStringLiteral("/home/u/MirleProjects/Alpha"), folder));
    EXPECT_TRUE(isInsideFolder(QStringLiteral("/home/u/MirleProjects/Alpha/keldar/x.txw"),
                               folder + QLatin1Char('/')));
    // The folder itself is not inside it. ".." is resolved before comparing, so paths that climb
    // out fail, and a name that merely starts with the folder's name (MirleProjectsX) fails too.
    EXPECT_FALSE(isInsideFolder(folder, folder));
    EXPECT_FALSE(isInsideFolder(folder + QStringLiteral("/"), folder));
    EXPECT_FALSE(isInsideFolder(QStringLiteral("/home/u/MirleProjects/../Other"), folder));
    EXPECT_FALSE(isInsideFolder(QStringLiteral("/home/u/MirleProjectsX/a"), folder));
    EXPECT_FALSE(isInsideFolder(QStringLiteral("/home/u/MirleProjects/a/../../x"), folder));
    EXPECT_FALSE(isInsideFolder(QString(), folder));
}

TEST(Paths, runFileNamesArePaddedNeverCut)
{
    // A run id is padded to nine characters and never cut; an empty or path-bearing id gives
    // nullopt.
    EXPECT_EQ(inputFileNameOf(QStringLiteral("12")), QStringLiteral("000000012.txw"));
    EXPECT_EQ(inputFileNameOf(QStringLiteral("00001d_pa")), QStringLiteral("00001d_pa.txw"));
    EXPECT_EQ(inputFileNameOf(QStringLiteral("1234567890")), QStringLiteral("1234567890.txw"));
    EXPECT_EQ(inputFileNameOf(QString()), std::nullopt);
    EXPECT_EQ(inputFileNameOf(QStringLiteral("../12")), std::nullopt);
    // The summary path is the project folder, then "keldar", then the padded id with ".sum", with
    // backslashes converted to slashes.
    EXPECT_EQ(summaryFilePathOf(QStringLiteral("/p/Alpha/"), QStringLiteral("12")),
              QStringLiteral("/p/Alpha/keldar/000000012.sum"));
    EXPECT_EQ(summaryFilePathOf(QStringLiteral("C:\\Mirle\\Alpha\\"), QStringLiteral("7")),
              QStringLiteral("C:/Mirle/Alpha/keldar/000000007.sum"));
    EXPECT_EQ(runFilesFolderOf(QString()), std::nullopt);
    EXPECT_EQ(summaryFilePathOf(QString(), QStringLiteral("12")), std::nullopt);
    EXPECT_EQ(summaryFilePathOf(QStringLiteral("/p/Alpha"), QString()), std::nullopt);
}

class PathsOnDisk : public TempDirTest
{
};

TEST_F(PathsOnDisk, runFilesFolderAcceptsAnUpperCaseFolderMadeOnWindows)
{
    // An upper-case KELDAR is found when no lower-case one exists; when both exist the lower-case
    // one wins; when neither exists, the lower-case path is returned anyway.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("A/KELDAR"))));
    EXPECT_EQ(runFilesFolderOf(path(QStringLiteral("A"))), path(QStringLiteral("A/KELDAR")));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("B/keldar"))));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("B/KELDAR"))));
    EXPECT_EQ(runFilesFolderOf(path(QStringLiteral("B"))), path(QStringLiteral("B/keldar")));
    EXPECT_EQ(runFilesFolderOf(path(QStringLiteral("C"))), path(QStringLiteral("C/keldar")));
}

TEST_F(PathsOnDisk, programFolderPaths)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("MIRLE/keldar_gui"))));
    // The trailing slash on the program folder is dropped.
    const Paths paths(path(QStringLiteral("MIRLE/keldar_gui/")));
    EXPECT_EQ(paths.programFolder(), path(QStringLiteral("MIRLE/keldar_gui")));
    EXPECT_EQ(paths.parameterRangeFilePath(), path(QStringLiteral("MIRLE/keldar_gui/Param.for")));
    EXPECT_EQ(paths.picturesFolder(), path(QStringLiteral("MIRLE/keldar_gui/Pictures")));
    EXPECT_EQ(paths.driftCalculatorFolder(), paths.programFolder());
    EXPECT_EQ(paths.driftCalculatorProgram(), path(QStringLiteral("MIRLE/keldar_gui/QVR")));
    // driftCalculatorExe stays nullopt until the QVR file actually exists.
    EXPECT_EQ(paths.driftCalculatorExe(), std::nullopt);
    keldar::test::writeAll(path(QStringLiteral("MIRLE/keldar_gui/QVR")), "x");
    EXPECT_EQ(paths.driftCalculatorExe(), path(QStringLiteral("MIRLE/keldar_gui/QVR")));
    // Whatever the length of the program folder's name, the Mirle folder is its parent.
    EXPECT_EQ(paths.mirleFolder(), path(QStringLiteral("MIRLE")));
    EXPECT_EQ(paths.mirleProgram(), path(QStringLiteral("MIRLE/MIRLE")));
    EXPECT_EQ(paths.keldarLockFile(), path(QStringLiteral("MIRLE/Keldar.lck")));
    EXPECT_EQ(paths.mirleLockFile(), path(QStringLiteral("MIRLE/Mirle.lck")));
    // A lower-case lock file that exists is returned as found; otherwise the name is "Mirle.lck".
    keldar::test::writeAll(path(QStringLiteral("MIRLE/mirle.lck")), "x");
    EXPECT_EQ(paths.mirleLockFile(), path(QStringLiteral("MIRLE/mirle.lck")));
}

TEST_F(PathsOnDisk, rangeFileBesideTheProgramElseInstalledData)
{
    // An installed tree: prefix/bin with the programs, prefix/share/keldar with the data.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("usr/bin"))));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("usr/share/keldar"))));
    // The installed data folder is share/keldar beside the program's bin folder.
    const Paths paths(path(QStringLiteral("usr/bin")));
    EXPECT_EQ(paths.installedDataFolder(), path(QStringLiteral("usr/share/keldar")));
    // Neither exists: the program folder's name, which the missing-file message shows.
    EXPECT_EQ(paths.parameterRangeFilePath(), path(QStringLiteral("usr/bin/Param.for")));
    keldar::test::writeAll(path(QStringLiteral("usr/share/keldar/Param.for")), "x");
    EXPECT_EQ(paths.parameterRangeFilePath(), path(QStringLiteral("usr/share/keldar/Param.for")));
    // A file beside the program (the build tree, or the user's own) wins.
    keldar::test::writeAll(path(QStringLiteral("usr/bin/Param.for")), "x");
    EXPECT_EQ(paths.parameterRangeFilePath(), path(QStringLiteral("usr/bin/Param.for")));
}

TEST_F(PathsOnDisk, modelExecutableBesideTheProgramsOrFromTheEnvironment)
{
    const Paths paths(path());
    // Without KELDAR_MODEL the model is keldar_focus in the program folder; the variable overrides
    // it, and it is unset again so later tests see the default.
    qunsetenv("KELDAR_MODEL");
    EXPECT_EQ(paths.modelExecutable(), path(QStringLiteral("keldar_focus")));
    qputenv("KELDAR_MODEL", "/opt/model/keldar_focus");
    EXPECT_EQ(paths.modelExecutable(), QStringLiteral("/opt/model/keldar_focus"));
    qunsetenv("KELDAR_MODEL");
}

TEST(Paths, defaultProjectsFolderIsInTheHomeFolder)
{
    EXPECT_EQ(defaultProjectsFolder(), QDir::homePath() + QStringLiteral("/MirleProjects/"));
    EXPECT_EQ(helpFileName(), QStringLiteral("KELDAR.HLP"));
}

TEST(Paths, messagesKeepTheirLineBreaks)
{
    // The mixed "\r\n" and "\n\r" breaks and the spelling are part of the expected text and must
    // stay byte for byte.
    EXPECT_EQ(runFilesFolderMissingMessage(QStringLiteral("/p/keldar")),
              QStringLiteral("Unable to find the project directory : \r\n/p/keldar\r\n\r\nIf the "
                             "project was made by MIRLE: \n\r - export the project first before "
                             "continueing."));
    EXPECT_EQ(fileMissingMessage(QStringLiteral("/x/QVR")),
              QStringLiteral("Unable to find the file : \r\n/x/QVR"));
}
