#include "cli/Command.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace keldar::cli;
using keldar::test::fixture;
using keldar::test::writeAll;

namespace {

struct CommandRun
{
    int code;
    std::string out;
    std::string err;
};

CommandRun run(const QStringList &args)
{
    std::ostringstream out, err;
    const int code = runCommandLine(args, out, err);
    return {code, out.str(), err.str()};
}

class OutputCommandTest : public keldar::test::TempDirTest
{
};

} // namespace

TEST_F(OutputCommandTest, printsRecordsAsCsv)
{
    const CommandRun r = run({QStringLiteral("output"), fixture(QStringLiteral("graphs/run1.mfl")),
                              QStringLiteral("--csv")});
    EXPECT_EQ(r.code, ExitOk) << r.err;
    EXPECT_EQ(r.out, "Time,Flux\n1981-01-05 13:00:00,0.125\n1981-01-05 14:00:00,0.5\n");

    const CommandRun pond =
        run({QStringLiteral("output"), fixture(QStringLiteral("graphs/run1.hyb")),
             QStringLiteral("--csv"), QStringLiteral("--pond")});
    EXPECT_EQ(pond.code, ExitOk);
    EXPECT_EQ(pond.out.substr(0, pond.out.find('\n')), "Time,Depth,Outflow,ResidenceTime,Flux");
    EXPECT_NE(pond.out.find("\n1981-01-05 13:00:00,0.5,2,7,1\n"), std::string::npos) << pond.out;

    const CommandRun cs = run({QStringLiteral("output"), fixture(QStringLiteral("graphs/run1.cs1")),
                               QStringLiteral("--csv")});
    EXPECT_EQ(cs.code, ExitOk);
    EXPECT_EQ(std::count(cs.out.begin(), cs.out.end(), '\n'), 1 + 3 + 6);
}

TEST_F(OutputCommandTest, printsAJsonSummary)
{
    const CommandRun r = run({QStringLiteral("output"), fixture(QStringLiteral("graphs/run1.cwa")),
                              QStringLiteral("--summary")});
    EXPECT_EQ(r.code, ExitOk) << r.err;
    EXPECT_EQ(r.out.rfind("{\"records\": 12, \"columns\": [{\"name\": \"Time\", \"min\": "
                          "\"1981-01-05 13:00:00\", \"max\": \"1981-01-05 16:00:00\", \"sum\": "
                          "null}, {\"name\": \"TimeNumber\"",
                          0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find("{\"name\": \"Segment\", \"min\": 1, \"max\": 3, \"sum\": 24}"),
              std::string::npos)
        << r.out;
    const CommandRun measured =
        run({QStringLiteral("output"), fixture(QStringLiteral("graphs/sediment.dat"))});
    EXPECT_EQ(measured.code, ExitOk);
    EXPECT_NE(measured.out.find("\"DepthBottom\", \"min\": 0.01, \"max\": 0.05"), std::string::npos)
        << measured.out;
}

TEST_F(OutputCommandTest, badFilesNameTheFileAndLine)
{
    const QString bad = path(QStringLiteral("bad.mwa"));
    writeAll(bad, "* Dat-Hr\r\n*\r\n*\r\n05-Jan-1981-13h00 1 2 3 4 5 6 7 8 9 x 11 12 13\r\n");
    const CommandRun r = run({QStringLiteral("output"), bad, QStringLiteral("--csv")});
    EXPECT_EQ(r.code, ExitError);
    EXPECT_NE(r.err.find("File '" + bad.toStdString() +
                         "', line 4: 'x' is not a valid floating point value"),
              std::string::npos)
        << r.err;

    const CommandRun missing = run({QStringLiteral("output"), path(QStringLiteral("none.cwa"))});
    EXPECT_EQ(missing.code, ExitError);
    EXPECT_NE(missing.err.find("none.cwa' not found"), std::string::npos);

    writeAll(path(QStringLiteral("empty.dat")), "nothing\r\n");
    const CommandRun noData = run({QStringLiteral("output"), path(QStringLiteral("empty.dat"))});
    EXPECT_EQ(noData.code, ExitError);
    EXPECT_NE(noData.err.find("Unable to find a date-time in the file"), std::string::npos);

    EXPECT_EQ(run({QStringLiteral("output"), path(QStringLiteral("x.txt"))}).code, ExitError);
    EXPECT_EQ(run({QStringLiteral("output")}).code, ExitUsage);
    EXPECT_EQ(
        run({QStringLiteral("output"), bad, QStringLiteral("--csv"), QStringLiteral("--summary")})
            .code,
        ExitUsage);
}

TEST_F(OutputCommandTest, synthesisedFilesReadBack)
{
    const QString file = path(QStringLiteral("s.cwa"));
    const CommandRun made =
        run({QStringLiteral("synth-output"), QStringLiteral("cwa"), QStringLiteral("--segments"),
             QStringLiteral("4"), QStringLiteral("--hours"), QStringLiteral("30"), file});
    EXPECT_EQ(made.code, ExitOk) << made.err;
    const CommandRun summary = run({QStringLiteral("output"), file, QStringLiteral("--summary")});
    EXPECT_EQ(summary.code, ExitOk);
    EXPECT_EQ(summary.out.rfind("{\"records\": 120,", 0), 0u) << summary.out;

    for (const char *kind :
         {"hyb", "mfl", "mob", "mwa", "msa", "dba", "db4", "cs2", "dat", "sdat"}) {
        const QString name =
            path(QLatin1String("k.") + (QLatin1String(kind) == QLatin1String("sdat")
                                            ? QStringLiteral("dat")
                                            : QLatin1String(kind)));
        ASSERT_EQ(
            run({QStringLiteral("synth-output"), QLatin1String(kind), QStringLiteral("--segments"),
                 QStringLiteral("2"), QStringLiteral("--hours"), QStringLiteral("72"), name})
                .code,
            ExitOk)
            << kind;
        const CommandRun back = run({QStringLiteral("output"), name, QStringLiteral("--summary")});
        EXPECT_EQ(back.code, ExitOk) << kind << back.err;
        EXPECT_EQ(back.out.find("{\"records\": 0,"), std::string::npos) << kind;
    }
    EXPECT_EQ(run({QStringLiteral("synth-output"), QStringLiteral("xyz"), file}).code, ExitUsage);
    EXPECT_EQ(run({QStringLiteral("synth-output"), QStringLiteral("cwa"), QStringLiteral("--hours"),
                   QStringLiteral("0"), file})
                  .code,
              ExitUsage);
}
