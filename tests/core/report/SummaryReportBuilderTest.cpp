/*
 * Tests SummaryReportBuilder, which turns a model summary file plus a run's ReportRunInfo into
 * report lines, and the TokenLine and LineCursor helpers it reads with. Two complete reports are
 * compared with golden files. The other tests alter single lines of the drainage fixture and call
 * buildFromLines. They check the header wording, the lateral-entry path, flux formatting and the
 * application table. They also check which damaged inputs stop the report, with a message and no
 * lines, and which cost only their own rows.
 */
#include "core/report/SummaryReportBuilder.h"

#include "core/report/LineCursor.h"
#include "core/shell/TextFiles.h"
#include "support/TempDir.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace keldar::report;
using keldar::shell::TextEncoding;
using keldar::test::fixture;

namespace {

// The locked drainage run 12. ReportServiceTest expects readSource to give these same values, and
// the drainage golden file uses this project folder.
ReportRunInfo drainageRun()
{
    ReportRunInfo run;
    run.runId = QStringLiteral("12");
    run.locked = true;
    run.comment = QStringLiteral("ignored for a FOCUS run");
    run.cropCode = QStringLiteral("CEREALS_WINTER");
    run.waterbodyCode = QStringLiteral("FOCUS_DITCH");
    run.locationTypeCode = QStringLiteral("Drainage");
    run.latEntryFile = QStringLiteral("d3_cereals_winter.m2t");
    run.cropDirName = QStringLiteral("cereals_winter");
    run.projectFolder = QStringLiteral("/home/user/MirleProjects/Alpha");
    return run;
}

// An unlocked runoff run with a two-line comment and an absolute lateral-entry path, so the header
// and the path take their other branches.
ReportRunInfo runoffRun()
{
    ReportRunInfo run;
    run.runId = QStringLiteral("1r_pa");
    run.locked = false;
    run.comment = QStringLiteral("Pond run, short season\r\nsecond comment line");
    run.cropCode = QStringLiteral("MAIZE");
    run.waterbodyCode = QStringLiteral("FOCUS_POND");
    run.locationTypeCode = QStringLiteral("RUNOFF");
    run.latEntryFile = QStringLiteral("/data/przm/r1_maize.p2t");
    run.cropDirName = QStringLiteral("maize");
    run.projectFolder = QStringLiteral("/home/user/MirleProjects/Beta");
    return run;
}

/// Compares the report with a golden file (Windows-1252, CR LF) line by line.
/// KELDAR_UPDATE_GOLDEN=1 rewrites the golden file instead.
void expectGolden(const SummaryReport &report, const QString &goldenPath)
{
    // With KELDAR_UPDATE_GOLDEN=1 the golden file is rewritten from this report first, so the
    // comparison that follows checks the report against what was just written.
    ASSERT_TRUE(report.ok) << report.errorMessage.toStdString();
    if (qEnvironmentVariableIntValue("KELDAR_UPDATE_GOLDEN") == 1) {
        keldar::shell::writeTextFile(goldenPath, report.lines, TextEncoding::Windows1252);
    }
    const QStringList expected =
        keldar::shell::readTextLines(goldenPath, TextEncoding::Windows1252);
    const qsizetype common = std::min(expected.size(), report.lines.size());
    for (qsizetype i = 0; i < common; ++i) {
        ASSERT_EQ(report.lines[i].toStdString(), expected[i].toStdString()) << "line " << i + 1;
    }
    // report.text() has no final line break, so one CR LF is appended before the bytes are
    // compared with the file, whose last line is terminated.
    EXPECT_EQ(report.lines.size(), expected.size());
    // The stored form: Windows-1252 bytes with CR LF, and the micro sign as the byte 0xB5.
    EXPECT_EQ(keldar::shell::encodeText(report.text() + QStringLiteral("\r\n"),
                                        TextEncoding::Windows1252),
              keldar::test::readAll(goldenPath));
}

QStringList drainageLines()
{
    return keldar::shell::readTextLines(fixture(QStringLiteral("report/drainage/000000012.sum")),
                                        TextEncoding::Windows1252);
}

bool contains(const QStringList &lines, const QString &line)
{
    return lines.contains(line);
}

} // namespace

TEST(SummaryReport, drainageReportMatchesGolden)
{
    const QString sum = fixture(QStringLiteral("report/drainage/000000012.sum"));
    // The fixture must pass IsModelSummaryFile, the same check build applies before reading.
    ASSERT_TRUE(SummaryReportBuilder::IsModelSummaryFile(sum));
    expectGolden(SummaryReportBuilder::build(sum, drainageRun()),
                 fixture(QStringLiteral("report/drainage/expected-report.txt")));
}

TEST(SummaryReport, runoffReportWithShortSimulationMatchesGolden)
{
    expectGolden(SummaryReportBuilder::build(fixture(QStringLiteral("report/runoff/00001r_pa.sum")),
                                             runoffRun()),
                 fixture(QStringLiteral("report/runoff/expected-report.txt")));
}

TEST(SummaryReport, headerVariants)
{
    struct Case
    {
        bool locked;
        QString comment;
        QString generatedFor;
        QString commentLine;
    };
    const Case cases[] = {
        {true, QStringLiteral("x"), QStringLiteral("* Output generated for FOCUS"),
         QStringLiteral("* Run comments: FOCUS run")},
        {false, QStringLiteral("hello"), QStringLiteral("* Output generated for unknown"),
         QStringLiteral("* hello")},
        {false, QString(), QStringLiteral("* Output generated for unknown"),
         QStringLiteral("* Not a FOCUS Step-3 run")},
    };
    for (const auto &c : cases) {
        ReportRunInfo run = drainageRun();
        run.locked = c.locked;
        run.comment = c.comment;
        const SummaryReport report = SummaryReportBuilder::buildFromLines(drainageLines(), run);
        ASSERT_TRUE(report.ok);
        EXPECT_EQ(report.lines[15], c.generatedFor);
        EXPECT_EQ(report.lines[16], QStringLiteral("*"));
        EXPECT_EQ(report.lines[17], c.commentLine);
    }
}

// A bare name goes under the project's PRZM or MACRO folder and the crop folder, for the runoff
// and drainage types; the type matches in any case, as "drainage" shows. Any other type, absolute
// paths in Unix or drive-letter form, unlocked runs and empty names come back unchanged.
TEST(SummaryReport, lateralEntryFileTable)
{
    struct Case
    {
        bool locked;
        QString type;
        QString name;
        QString expected;
    };
    const QString project = QStringLiteral("/p/Alpha");
    const Case cases[] = {
        {true, QStringLiteral("RUNOFF"), QStringLiteral("r1.p2t"),
         QStringLiteral("/p/Alpha/PRZM/maize/r1.p2t")},
        {true, QStringLiteral("drainage"), QStringLiteral("d3.m2t"),
         QStringLiteral("/p/Alpha/MACRO/maize/d3.m2t")},
        {true, QStringLiteral("OTHER"), QStringLiteral("x.m2t"), QStringLiteral("x.m2t")},
        {true, QStringLiteral("DRAINAGE"), QStringLiteral("/q/d3.m2t"),
         QStringLiteral("/q/d3.m2t")},
        {true, QStringLiteral("DRAINAGE"), QStringLiteral("C:\\q\\d3.m2t"),
         QStringLiteral("C:\\q\\d3.m2t")},
        {false, QStringLiteral("DRAINAGE"), QStringLiteral("d3.m2t"), QStringLiteral("d3.m2t")},
        {true, QStringLiteral("DRAINAGE"), QString(), QString()},
    };
    for (const auto &c : cases) {
        ReportRunInfo run;
        run.locked = c.locked;
        run.locationTypeCode = c.type;
        run.latEntryFile = c.name;
        run.cropDirName = QStringLiteral("maize");
        run.projectFolder = project;
        EXPECT_EQ(SummaryReportBuilder::lateralEntryFile(run), c.expected) << c.name.toStdString();
    }
}

TEST(SummaryReport, fluxLinesWithAndWithoutParenthesis)
{
    QStringList lines = drainageLines();
    // Gives the index of the first line that starts with the prefix, or -1 if none does.
    const auto at = [&lines](const char *start) {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].startsWith(QString::fromLatin1(start))) {
                return i;
            }
        }
        return qsizetype(-1);
    };
    // No "(" at all: no values, the rest from token 3. "(" right after the first value token
    // position: no values either, and a rest beyond the end of the line is empty.
    lines[at("Water ")] = QStringLiteral("Water : 2.0E+01 m3.h-1 on 12-Nov-1992");
    lines[at("Substance  ")] = QStringLiteral("Substance ( hour )");
    const SummaryReport report = SummaryReportBuilder::buildFromLines(lines, drainageRun());
    ASSERT_TRUE(report.ok);
    EXPECT_TRUE(
        contains(report.lines, QStringLiteral("* Water                    :     2.0E+01 m3.h-1 on "
                                              "12-Nov-1992")));
    // Even when the rest is empty, the row keeps its padded label, the colon and the blanks before
    // the value.
    EXPECT_TRUE(contains(report.lines, QStringLiteral("* Substance                :     ")));
}

// With zero applications the table keeps its heading and column header but has no rows, so "*" and
// the data-file line follow at once.
TEST(SummaryReport, zeroApplicationsWriteOnlyTheHeaderLine)
{
    QStringList lines = drainageLines();
    const qsizetype n = lines.indexOf(QStringLiteral("Number of applications : 2"));
    ASSERT_GE(n, 0);
    lines[n] = QStringLiteral("Number of applications : 0");
    const SummaryReport report = SummaryReportBuilder::buildFromLines(lines, drainageRun());
    ASSERT_TRUE(report.ok);
    const qsizetype h = report.lines.indexOf(QStringLiteral("* Applications"));
    ASSERT_GE(h, 0);
    EXPECT_TRUE(report.lines[h + 1].startsWith(QStringLiteral("*Appl.No Date/Hour")));
    EXPECT_EQ(report.lines[h + 2], QStringLiteral("*"));
    EXPECT_EQ(report.lines[h + 3], QStringLiteral("* File with drainage or runoff data: "));
}

// A count that is not an integer stops the whole build: ok is false, the message quotes the token,
// and no lines are returned.
TEST(SummaryReport, badApplicationCountStopsTheReport)
{
    QStringList lines = drainageLines();
    lines[lines.indexOf(QStringLiteral("Number of applications : 2"))] =
        QStringLiteral("Number of applications : two");
    const SummaryReport report = SummaryReportBuilder::buildFromLines(lines, drainageRun());
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(report.errorMessage, QStringLiteral("'two' is not a valid integer value"));
    EXPECT_TRUE(report.lines.isEmpty());
}

// A missing file fails the model-file check, and so does a file whose tokens are not an exact
// match ("*KELDAR" is one token, "keldar" is lower case). In both cases the message is built from
// the run id, giving "12.sum" for 000000012.sum and for foreign.sum alike.
TEST(SummaryReport, missingOrForeignSummaryFileGivesTheMessage)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("000000012.sum"));
    const QString expected =
        QStringLiteral("Internal error: run is not a Keldar run\n\ror cannot find 12.sum file");
    EXPECT_FALSE(SummaryReportBuilder::IsModelSummaryFile(missing));
    SummaryReport report = SummaryReportBuilder::build(missing, drainageRun());
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(report.errorMessage, expected);
    EXPECT_TRUE(report.lines.isEmpty());

    const QString foreign = dir.filePath(QStringLiteral("foreign.sum"));
    keldar::test::writeAll(foreign, QByteArray("*KELDAR one token\r\n* keldar lower case\r\n"));
    EXPECT_FALSE(SummaryReportBuilder::IsModelSummaryFile(foreign));
    report = SummaryReportBuilder::build(foreign, drainageRun());
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(report.errorMessage, expected);
}

TEST(SummaryReport, aSummaryCutShortOrHoldingANonNumberGivesNoReport)
{
    // Cut after a few lines or after the header: no concentration tables, no report.
    for (const int kept : {5, 23, 60}) {
        SCOPED_TRACE(kept);
        const SummaryReport report =
            SummaryReportBuilder::buildFromLines(drainageLines().mid(0, kept), drainageRun());
        EXPECT_FALSE(report.ok);
        EXPECT_TRUE(report.errorMessage.contains(QStringLiteral("incomplete or damaged")))
            << report.errorMessage.toStdString();
        EXPECT_TRUE(report.lines.isEmpty());
    }
    // A model that overflowed wrote "-nan" or "inf" where a concentration belongs.
    for (const char *bad : {"-nan", "inf", "NaN", "1.2.3"}) {
        SCOPED_TRACE(bad);
        QStringList lines = drainageLines();
        const qsizetype i = lines.indexOf(QRegularExpression(QStringLiteral("^PECsw2 .*")));
        ASSERT_GE(i, 0);
        lines[i] = QStringLiteral("PECsw2         %1   03-Apr-1992-09h00      93.38")
                       .arg(QLatin1String(bad));
        const SummaryReport report = SummaryReportBuilder::buildFromLines(lines, drainageRun());
        EXPECT_FALSE(report.ok);
        EXPECT_TRUE(report.errorMessage.contains(QStringLiteral("'%1' for PECsw2").arg(QLatin1String(bad))))
            << report.errorMessage.toStdString();
    }
}

// Dropping the PECsw100 row costs exactly one output line. Only the sediment "PEC 100 days" row is
// left, and all 20 TWAEC rows are still written.
TEST(SummaryReport, missingSectionsCostOnlyTheirOwnLines)
{
    // A missing key without a "simulated period" line loses only that row; the later tables
    // are still reported.
    QStringList gap = drainageLines();
    gap.removeIf([](const QString &l) { return l.startsWith(QStringLiteral("PECsw100 ")); });
    const SummaryReport gapped = SummaryReportBuilder::buildFromLines(gap, drainageRun());
    ASSERT_TRUE(gapped.ok);
    const SummaryReport full = SummaryReportBuilder::buildFromLines(drainageLines(), drainageRun());
    EXPECT_EQ(gapped.lines.size(), full.lines.size() - 1);
    EXPECT_EQ(gapped.lines.filter(QStringLiteral("* PEC 100 days")).size(), 1); // sediment only
    EXPECT_EQ(gapped.lines.filter(QStringLiteral("* TWAEC")).size(), 20);
}

// Values wider than their column are written whole and push the following columns to the right.
TEST(SummaryReport, longTokensShiftTheColumnsAndAreKeptWhole)
{
    QStringList lines = drainageLines();
    const qsizetype i = lines.indexOf(QRegularExpression(QStringLiteral("^PECsw1 .*")));
    ASSERT_GE(i, 0);
    lines[i] = QStringLiteral("PECsw1 12345678901.5 very-long-date-token-here");
    const SummaryReport report = SummaryReportBuilder::buildFromLines(lines, drainageRun());
    ASSERT_TRUE(report.ok);
    EXPECT_TRUE(contains(report.lines, QStringLiteral("* PEC   1 day    12345678901.5 "
                                                      "very-long-date-token-here ")));
}

// An extra 8 MiB line whose key no search asks for leaves the report identical to the one built
// from the unmodified fixture.
TEST(SummaryReport, aVeryLongLineIsReadOnceNotPerSearch)
{
    // One line of 8 MB among the others: searches look only at the first tokens of a line.
    QStringList lines = drainageLines();
    lines.append(QStringLiteral("x ") + QString(8 << 20, QLatin1Char('7')));
    const SummaryReport report = SummaryReportBuilder::buildFromLines(lines, drainageRun());
    ASSERT_TRUE(report.ok);
    const SummaryReport full = SummaryReportBuilder::buildFromLines(drainageLines(), drainageRun());
    EXPECT_EQ(report.lines, full.lines);
}

// TokenLine follows TDxLine's rules on QString: tokens from 1, token 0 for the whole line, spaces
// only. LineCursor over a list acts like the file reader: findLine starts after the current line,
// a failed search leaves the last line current, and rewind clears it so readLine yields the first
// line again. PadLeft pads to a width but never shortens a string.
TEST(LineCursor, tokensAndSearches)
{
    const TokenLine line(QStringLiteral("  a   b  "));
    EXPECT_EQ(line.tokenCount(), 2);
    EXPECT_EQ(line.restOfLine(2), QStringLiteral("b  "));
    EXPECT_EQ(line.token(0), QStringLiteral("  a   b  "));
    EXPECT_EQ(line.token(3), QString());
    EXPECT_EQ(TokenLine(QStringLiteral("a\tb")).tokenCount(), 1);
    EXPECT_FALSE(TokenLine(QStringLiteral("*Dat-Hr x"))
                     .startsWithTokens({QStringLiteral("*"), QStringLiteral("Dat-Hr")}));

    LineCursor cursor({QStringLiteral("x 1"), QStringLiteral("x 2"), QStringLiteral("y")});
    EXPECT_TRUE(cursor.findLine({QStringLiteral("x")}));
    EXPECT_TRUE(cursor.findLine({QStringLiteral("x")}));
    EXPECT_EQ(cursor.current().token(2), QStringLiteral("2"));
    EXPECT_FALSE(cursor.findLine({QStringLiteral("x")}));
    EXPECT_EQ(cursor.current().text(), QStringLiteral("y"));
    EXPECT_FALSE(cursor.readLine());
    cursor.rewind();
    EXPECT_EQ(cursor.current().tokenCount(), 0);
    EXPECT_TRUE(cursor.readLine());
    EXPECT_EQ(cursor.current().text(), QStringLiteral("x 1"));
    EXPECT_EQ(PadLeft(QStringLiteral("ab"), 4), QStringLiteral("  ab"));
    EXPECT_EQ(PadLeft(QStringLiteral("abcdef"), 4), QStringLiteral("abcdef"));
}
