/*
 * Tests the run-file helpers. They pad a run id to a nine-character base name, derive the input,
 * error, summary, echo and meteo paths from it, and refuse ids that could leave the folder. They
 * also decide a run's result from its summary and error files and recycle a run's outputs through
 * a Recycler. RunStatusTest gives each test a fresh temporary folder and fixes the input path at
 * 000000012.txw, from which every other run file name is derived. The recycling tests use a fake
 * Recycler that records names in call order and can be made to fail on summary files.
 */
#include "core/runs/RunFiles.h"

#include "core/shell/Errors.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace keldar;
using namespace keldar::runs;

TEST(RunFiles, namesFollowThePaddedRunId)
{
    // A short id is padded on the left with zeros to nine characters: "12" gets seven zeros and
    // becomes "000000012".
    EXPECT_EQ(runFileBaseName(QStringLiteral("12")), QStringLiteral("000000012"));
    EXPECT_EQ(runFileBaseName(QStringLiteral("00001d_pa")), QStringLiteral("00001d_pa"));
    // An id longer than nine characters is kept whole, never cut to nine.
    EXPECT_EQ(runFileBaseName(QStringLiteral("1234567890")), QStringLiteral("1234567890"));
    const QString input =
        InputFileName(QStringLiteral("/home/u/MirleProjects/Alpha/keldar"), QStringLiteral("12"));
    EXPECT_EQ(input, QStringLiteral("/home/u/MirleProjects/Alpha/keldar/000000012.txw"));
    // The error, summary and echo names come from the input path by swapping its extension, so
    // they always sit beside it.
    EXPECT_EQ(ErrorFileName(input),
              QStringLiteral("/home/u/MirleProjects/Alpha/keldar/000000012.err"));
    EXPECT_EQ(SummaryFileName(input),
              QStringLiteral("/home/u/MirleProjects/Alpha/keldar/000000012.sum"));
    EXPECT_EQ(EchoFileName(input),
              QStringLiteral("/home/u/MirleProjects/Alpha/keldar/000000012.ech"));
    // Only a dot in the last component counts as an extension: "/a.b/run" has none, so ".err" is
    // appended rather than replacing ".b/run".
    EXPECT_EQ(replaceExtension(QStringLiteral("/a.b/run"), QStringLiteral(".err")),
              QStringLiteral("/a.b/run.err"));
    EXPECT_EQ(MeteoFileName(QStringLiteral("/p/keldar"), QStringLiteral("Hamburg")),
              QStringLiteral("/p/keldar/Hamburg.met"));
    // A meteo name that would step out of the folder throws instead of returning a path.
    EXPECT_THROW(MeteoFileName(QStringLiteral("/p/keldar"), QStringLiteral("../Hamburg")),
                 keldar::Error);
}

TEST(RunFiles, runIdsThatWouldLeaveTheFolderAreRefused)
{
    // Empty, parent references, either slash, a leading dash, a line break and blanks only are
    // each refused; the streamed text labels the failing id.
    for (const char *bad : {"", "../x", "a/b", "a\\b", "..", "-rf", "a\nb", "  "}) {
        EXPECT_THROW(InputFileName(QStringLiteral("/p/keldar"), QString::fromLatin1(bad)), Error)
            << bad;
    }
    EXPECT_NO_THROW(InputFileName(QStringLiteral("/p/keldar"), QStringLiteral("00001d_m1")));
}

class RunStatusTest : public test::TempDirTest
{
protected:
    QString input() { return path(QStringLiteral("000000012.txw")); }
};

TEST_F(RunStatusTest, statusFollowsTheSummaryAndErrorFiles)
{
    // One row per scenario: the error file's bytes (or no file), whether a summary exists, and the
    // result expected.
    struct Case
    {
        const char *name;
        const char *err; // nullptr: no error file
        bool summary;
        RunResult expected;
    };
    // Without a summary the result is NotAvailable unless an error file lacks the end line, which
    // makes it Error. With a summary, a missing error file gives Available, while an empty one, or
    // one without a case-sensitive "End of simulation" line, gives Error. Leading blanks, trailing
    // words and a missing final line break are all accepted.
    const Case cases[] = {
        {"normal end CRLF", "Messages:\r\nEnd of simulation\r\n", true, RunResult::Available},
        {"normal end LF, more words", "  End of simulation at 12:00\n", true, RunResult::Available},
        {"no end line", "Messages:\r\nError: bad input\r\n", true, RunResult::Error},
        {"lower-case end line", "end of simulation\r\n", true, RunResult::Error},
        {"end line without line break", "x\r\nEnd of simulation", true, RunResult::Available},
        {"no error file", nullptr, true, RunResult::Available},
        {"neither file", nullptr, false, RunResult::NotAvailable},
        {"error file only, ended", "End of simulation\r\n", false, RunResult::NotAvailable},
        {"error file only, failed", "Fatal\r\n", false, RunResult::Error},
        {"empty error file", "", true, RunResult::Error},
    };
    for (const auto &c : cases) {
        // Both files are removed first so no case sees files left by the one before.
        QFile::remove(ErrorFileName(input()));
        QFile::remove(SummaryFileName(input()));
        if (c.err) {
            test::writeAll(ErrorFileName(input()), QByteArray(c.err));
        }
        if (c.summary) {
            test::writeAll(SummaryFileName(input()), "summary\r\n");
        }
        EXPECT_EQ(decideRunResult(input()), c.expected) << c.name;
    }
    EXPECT_EQ(runResultText(RunResult::NotAvailable), QStringLiteral("Not available"));
}

namespace {

// Records the base name of each path it recycles, in call order, then deletes the file; with
// failSummary set it throws IoError for a .sum path before recording it.
struct FakeRecycler : Recycler
{
    void recycle(const QString &p) override
    {
        if (p.endsWith(QLatin1String(".sum")) && failSummary) {
            throw IoError(QStringLiteral("no trash"), p);
        }
        recycled << QFileInfo(p).fileName();
        QFile::remove(p);
    }
    QStringList recycled;
    bool failSummary = false;
};

} // namespace

TEST_F(RunStatusTest, recyclingTakesTheRunsOutputsAndLeavesMeteoAndScript)
{
    // Five outputs of run 12, plus a meteo file, a script and another run's summary that must all
    // stay.
    for (const char *name : {"000000012.txw", "000000012.err", "000000012.sum", "000000012.cs3",
                             "000000012.thc", "Hamburg.met", "keldar.bat", "000000013.sum"}) {
        test::writeAll(path(QString::fromLatin1(name)), "x");
    }
    FakeRecycler recycler;
    RecycleRunOutputs(recycler, input());
    // The recorded order is the order in which RecycleRunOutputs tries the extensions: txw, err,
    // sum, cs3, thc.
    EXPECT_EQ(recycler.recycled,
              (QStringList{QStringLiteral("000000012.txw"), QStringLiteral("000000012.err"),
                           QStringLiteral("000000012.sum"), QStringLiteral("000000012.cs3"),
                           QStringLiteral("000000012.thc")}));
    // Exactly Hamburg.met, keldar.bat and 000000013.sum remain.
    EXPECT_EQ(QDir(path()).entryList(QDir::Files).size(), 3);
    // An empty input path must return without calling the recycler and without throwing.
    RecycleRunOutputs(recycler, QString()); // no run file name: nothing to do
}

TEST_F(RunStatusTest, aFailedMoveIsReportedAfterTryingTheRest)
{
    for (const char *name : {"000000012.txw", "000000012.sum", "000000012.mob"}) {
        test::writeAll(path(QString::fromLatin1(name)), "x");
    }
    FakeRecycler recycler;
    recycler.failSummary = true;
    try {
        // The .sum failure must not stop the loop: .mob is still tried, and the IoError is raised
        // only afterwards.
        RecycleRunOutputs(recycler, input());
        FAIL() << "a failed move was not reported";
    } catch (const IoError &e) {
        // The rethrown error must name the file that could not be moved.
        EXPECT_TRUE(e.message().contains(QStringLiteral("000000012.sum")));
    }
    // The summary is missing from the list because the fake throws before recording it.
    EXPECT_EQ(recycler.recycled,
              (QStringList{QStringLiteral("000000012.txw"), QStringLiteral("000000012.mob")}));
}

// DeletingRecycler removes a file, removes a folder together with its nested contents, and throws
// IoError for a path that does not exist.
TEST_F(RunStatusTest, theDeletingRecyclerRemovesFilesAndFoldersAndReportsWhatStays)
{
    test::writeAll(path(QStringLiteral("000000012.sum")), "x");
    QDir().mkpath(path(QStringLiteral("old/inner")));
    test::writeAll(path(QStringLiteral("old/inner/a.txt")), "x");
    DeletingRecycler deleter;
    RecycleFile(deleter, path(QStringLiteral("000000012.sum")));
    RecycleFolder(deleter, path(QStringLiteral("old")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("000000012.sum"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("old"))));
    EXPECT_THROW(deleter.recycle(path(QStringLiteral("missing.sum"))), IoError);
}
