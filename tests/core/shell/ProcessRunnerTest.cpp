/*
 * Tests QProcessRunner::runProgramAndWait with real tools found on PATH. Each request holds the
 * program, its arguments, the working folder and an optional output file. The tests check exit
 * codes, a callback made repeatedly while waiting, arguments passed without a shell, the lowest
 * priority and output capture, and start failures returned in the result rather than thrown.
 * shellQuoted and shellCommandLine single-quote anything a POSIX shell would interpret.
 */
#include "core/shell/ProcessRunner.h"

#include "support/TempDir.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace keldar::shell;

namespace {

// Returns an empty string when the tool is not on PATH; tests that need a tool assert that first.
QString tool(const char *name)
{
    const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
    return found;
}

} // namespace

class ProcessRunnerTest : public keldar::test::TempDirTest
{
};

TEST_F(ProcessRunnerTest, reportsExitCodes)
{
    QProcessRunner runner(50);
    ASSERT_FALSE(tool("true").isEmpty());
    const ProcessResult ok = runner.runProgramAndWait({tool("true"), {}, path(), {}});
    EXPECT_TRUE(ok.started);
    EXPECT_TRUE(ok.succeeded());
    const ProcessResult failed = runner.runProgramAndWait({tool("false"), {}, path(), {}});
    EXPECT_TRUE(failed.started);
    EXPECT_FALSE(failed.crashed);
    // "false" exits with 1: started, not crashed, and not succeeded.
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_FALSE(failed.succeeded());
}

TEST_F(ProcessRunnerTest, callsBackBetweenSlicesWhileWaiting)
{
    QProcessRunner runner(20);
    int slices = 0;
    // With 20 given to the runner and a 0.3-second sleep, the callback must run at least three
    // times before the wait ends.
    const ProcessResult result = runner.runProgramAndWait(
        {tool("sleep"), {QStringLiteral("0.3")}, path(), {}}, [&slices] { ++slices; });
    EXPECT_TRUE(result.succeeded());
    EXPECT_GE(slices, 3);
}

TEST_F(ProcessRunnerTest, runsInTheWorkingFolderWithArgumentsKeptWhole)
{
    QProcessRunner runner(50);
    ASSERT_FALSE(tool("touch").isEmpty());
    const ProcessResult result = runner.runProgramAndWait(
        {tool("touch"), {QStringLiteral("a b; rm -rf x"), QStringLiteral("$(c)")}, path(), {}});
    EXPECT_TRUE(result.succeeded());
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("a b; rm -rf x"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("$(c)"))));
}

TEST_F(ProcessRunnerTest, runsAtTheLowestPriorityAndCapturesOutput)
{
    QProcessRunner runner(50);
    ASSERT_FALSE(tool("nice").isEmpty());
    const QString output = path(QStringLiteral("out.txt"));
    // "nice" without arguments prints the niceness it runs at.
    const ProcessResult result = runner.runProgramAndWait({tool("nice"), {}, path(), output});
    ASSERT_TRUE(result.succeeded());
    // Niceness 19 is the lowest priority, and the captured output file holds the tool's standard
    // output.
    EXPECT_EQ(keldar::test::readAll(output).trimmed(), QByteArray("19"));
}

TEST_F(ProcessRunnerTest, aMissingProgramIsAClearErrorNotAnException)
{
    QProcessRunner runner(50);
    const ProcessResult result =
        runner.runProgramAndWait({path(QStringLiteral("no_such_program")), {}, path(), {}});
    // A missing program or a missing working folder gives started == false and a message naming
    // it, with no exception.
    EXPECT_FALSE(result.started);
    EXPECT_TRUE(result.errorMessage.contains(QStringLiteral("no_such_program")))
        << result.errorMessage.toStdString();
    const ProcessResult badFolder =
        runner.runProgramAndWait({tool("true"), {}, path(QStringLiteral("missing-folder")), {}});
    EXPECT_FALSE(badFolder.started);
    EXPECT_TRUE(badFolder.errorMessage.contains(QStringLiteral("missing-folder")));
}

TEST(ShellQuoting, quotesEverythingAShellWouldInterpret)
{
    // Plain names stay unquoted, and anything else is wrapped in single quotes. An inner quote
    // closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'. Empty
    // text becomes ''.
    EXPECT_EQ(shellQuoted(QStringLiteral("000000012")), QStringLiteral("000000012"));
    EXPECT_EQ(shellQuoted(QStringLiteral("/opt/keldar/keldar_focus")),
              QStringLiteral("/opt/keldar/keldar_focus"));
    EXPECT_EQ(shellQuoted(QStringLiteral("a b")), QStringLiteral("'a b'"));
    EXPECT_EQ(shellQuoted(QStringLiteral("x;rm -rf ~")), QStringLiteral("'x;rm -rf ~'"));
    EXPECT_EQ(shellQuoted(QStringLiteral("it's")), QStringLiteral("'it'\\''s'"));
    EXPECT_EQ(shellQuoted(QStringLiteral("$(c)")), QStringLiteral("'$(c)'"));
    EXPECT_EQ(shellQuoted(QString()), QStringLiteral("''"));
    EXPECT_EQ(shellCommandLine(QStringLiteral("/p q/keldar_focus"), {QStringLiteral("12")}),
              QStringLiteral("'/p q/keldar_focus' 12"));
}
