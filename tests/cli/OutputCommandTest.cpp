/*
 * Runs the command-line entry point in-process for the output and synth-output commands, and
 * checks exit codes, standard output and error text. Each call goes through run, which captures
 * both streams in strings. A test can then compare the CSV or JSON text byte for byte, or search
 * it for a message. Fixture files are read by name, while the files a test writes go under the
 * temporary directory that TempDirTest provides through path. Two local references, plainCsv and
 * plainSummary, format a whole-file read cell by cell, so the streamed command output can be
 * checked against them.
 */
#include "cli/Command.h"
#include "core/graphs/OutputFile.h"
#include "core/graphs/SyntheticOutput.h"
#include "core/shell/Numbers.h"
#include "support/TempDir.h"

#include <QFile>
#include <cmath>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sstream>

using namespace keldar::cli;
using keldar::test::fixture;
using keldar::test::writeAll;

namespace {

// Holds what one command line produced: its exit code and everything written to the output and
// error streams.
struct CommandRun
{
    int code;
    std::string out;
    std::string err;
};

// Gives runCommandLine fresh string streams, so each run sees only its own text; the first
// argument is the command name itself.
CommandRun run(const QStringList &args)
{
    std::ostringstream out, err;
    const int code = runCommandLine(args, out, err);
    return {code, out.str(), err.str()};
}

// Adds nothing to TempDirTest; path() names files inside that fixture's temporary directory.
class OutputCommandTest : public keldar::test::TempDirTest
{
};

} // namespace

TEST_F(OutputCommandTest, printsRecordsAsCsv)
{
    // Without --pond only the time and flux columns come out, header first, then one row per
    // record.
    const CommandRun r = run({QStringLiteral("output"), fixture(QStringLiteral("graphs/run1.mfl")),
                              QStringLiteral("--csv")});
    EXPECT_EQ(r.code, ExitOk) << r.err;
    EXPECT_EQ(r.out, "Time,Flux\n1981-01-05 13:00:00,0.125\n1981-01-05 14:00:00,0.5\n");

    // --pond puts the pond columns between Time and Flux; only the header is compared in full and
    // one known row is searched for, so the other rows are not pinned down here.
    const CommandRun pond =
        run({QStringLiteral("output"), fixture(QStringLiteral("graphs/run1.hyb")),
             QStringLiteral("--csv"), QStringLiteral("--pond")});
    EXPECT_EQ(pond.code, ExitOk);
    EXPECT_EQ(pond.out.substr(0, pond.out.find('\n')), "Time,Depth,Outflow,ResidenceTime,Flux");
    EXPECT_NE(pond.out.find("\n1981-01-05 13:00:00,0.5,2,7,1\n"), std::string::npos) << pond.out;

    const CommandRun cs = run({QStringLiteral("output"), fixture(QStringLiteral("graphs/run1.cs1")),
                               QStringLiteral("--csv")});
    EXPECT_EQ(cs.code, ExitOk);
    // Counts line ends rather than content; the header and every record row each end in a newline,
    // so the expected total here is 10.
    EXPECT_EQ(std::count(cs.out.begin(), cs.out.end(), '\n'), 1 + 3 + 6);
}

TEST_F(OutputCommandTest, printsAJsonSummary)
{
    // --summary prints one JSON object: the record count, then for each column its name, min, max
    // and sum.
    const CommandRun r = run({QStringLiteral("output"), fixture(QStringLiteral("graphs/run1.cwa")),
                              QStringLiteral("--summary")});
    EXPECT_EQ(r.code, ExitOk) << r.err;
    // rfind with a start position of 0 can only match at position 0, so this asserts that the
    // output begins with the given text; a time column shows its range as formatted date-times and
    // a null sum.
    EXPECT_EQ(r.out.rfind("{\"records\": 12, \"columns\": [{\"name\": \"Time\", \"min\": "
                          "\"1981-01-05 13:00:00\", \"max\": \"1981-01-05 16:00:00\", \"sum\": "
                          "null}, {\"name\": \"TimeNumber\"",
                          0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find("{\"name\": \"Segment\", \"min\": 1, \"max\": 3, \"sum\": 24}"),
              std::string::npos)
        << r.out;
    // No form is given here, and the JSON search below shows that the summary is what gets
    // printed.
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

    // A file that does not exist is reported by name and ends with ExitError, not with a usage
    // error.
    const CommandRun missing = run({QStringLiteral("output"), path(QStringLiteral("none.cwa"))});
    EXPECT_EQ(missing.code, ExitError);
    EXPECT_NE(missing.err.find("none.cwa' not found"), std::string::npos);

    // A .dat file whose only line holds no date-time fails on that lookup instead of giving zero
    // records.
    writeAll(path(QStringLiteral("empty.dat")), "nothing\r\n");
    const CommandRun noData = run({QStringLiteral("output"), path(QStringLiteral("empty.dat"))});
    EXPECT_EQ(noData.code, ExitError);
    EXPECT_NE(noData.err.find("Unable to find a date-time in the file"), std::string::npos);

    // x.txt fails with ExitError; a missing file argument, and --csv together with --summary, are
    // usage errors instead.
    EXPECT_EQ(run({QStringLiteral("output"), path(QStringLiteral("x.txt"))}).code, ExitError);
    EXPECT_EQ(run({QStringLiteral("output")}).code, ExitUsage);
    EXPECT_EQ(
        run({QStringLiteral("output"), bad, QStringLiteral("--csv"), QStringLiteral("--summary")})
            .code,
        ExitUsage);
}

// Something that is not the file its extension promises prints nothing and fails, in both
// forms; a table with its header but no records yet is still a file of its kind.
TEST_F(OutputCommandTest, aFileWithoutItsTableIsAnError)
{
    // The 3000 bytes are computed from their index, so the noise case is identical on every run.
    QByteArray noise(3000, '\0');
    for (int i = 0; i < noise.size(); ++i) {
        noise[i] = char((i * 7919 + 13) % 251);
    }
    // missing is the line that the error message names as absent for that file's kind; the .cs1
    // case expects a different line from the other three.
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *missing;
    } cases[] = {
        {"empty.cwa", QByteArray(), "* Dat-Hr"},
        {"noise.hyb", noise, "* Dat-Hr"},
        {"headerless.mfl", "05-Jan-1981-13h00   0.54167  1.0\r\n", "* Dat-Hr"},
        {"cut.cs1", "* Fixture\r\n", "* (middle of"},
    };
    // Each case is tried in both forms, and each must fail with nothing on standard output, so no
    // partial CSV or JSON may be written before the failure.
    for (const auto &c : cases) {
        const QString file = path(QString::fromLatin1(c.name));
        writeAll(file, c.bytes);
        for (const char *form : {"--csv", "--summary"}) {
            SCOPED_TRACE(std::string(c.name) + " " + form);
            const CommandRun r = run({QStringLiteral("output"), file, QString::fromLatin1(form)});
            EXPECT_EQ(r.code, ExitError);
            EXPECT_EQ(r.out, "");
            EXPECT_NE(r.err.find("File '" + file.toStdString() +
                                 "' is not a model output file of its kind: no line \"" +
                                 c.missing + "\""),
                      std::string::npos)
                << r.err;
        }
    }

    const QString headerOnly = path(QStringLiteral("new.cwa"));
    // Three header lines and no records: this still counts as a file of its kind and summarises to
    // zero records.
    writeAll(headerOnly, "*      Dat-Hr         Time  Seg\r\n*\r\n*\r\n");
    const CommandRun r = run({QStringLiteral("output"), headerOnly});
    EXPECT_EQ(r.code, ExitOk) << r.err;
    EXPECT_NE(r.out.find("\"records\": 0"), std::string::npos);
}

TEST_F(OutputCommandTest, synthesisedFilesReadBack)
{
    const QString file = path(QStringLiteral("s.cwa"));
    // synth-output writes a file of the named kind, here with 4 segments over 30 hours.
    const CommandRun made =
        run({QStringLiteral("synth-output"), QStringLiteral("cwa"), QStringLiteral("--segments"),
             QStringLiteral("4"), QStringLiteral("--hours"), QStringLiteral("30"), file});
    EXPECT_EQ(made.code, ExitOk) << made.err;
    const CommandRun summary = run({QStringLiteral("output"), file, QStringLiteral("--summary")});
    EXPECT_EQ(summary.code, ExitOk);
    // 120 is the 4 segments times the 30 hours, and the summary must begin with that count.
    EXPECT_EQ(summary.out.rfind("{\"records\": 120,", 0), 0u) << summary.out;

    // Each further kind is synthesised and read back, and its summary must not report zero
    // records.
    for (const char *kind :
         {"hyb", "mfl", "mob", "mwa", "msa", "dba", "db4", "cs2", "dat", "sdat"}) {
        // The sdat kind is written under a .dat name, so it reuses k.dat; the dat run before it
        // has already been read back by then.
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
    // An unknown kind and a length of zero hours are both rejected as usage errors.
    EXPECT_EQ(run({QStringLiteral("synth-output"), QStringLiteral("xyz"), file}).code, ExitUsage);
    EXPECT_EQ(run({QStringLiteral("synth-output"), QStringLiteral("cwa"), QStringLiteral("--hours"),
                   QStringLiteral("0"), file})
                  .code,
              ExitUsage);
}

namespace {

// The output as it was written cell by cell before the streaming path: a plain reference.
std::string plainCsv(const keldar::graphs::OutputContents &contents)
{
    using keldar::graphs::ColumnView;
    // The header takes its names from the first block; both references index every block's columns
    // by the first block's positions.
    const auto blocks = contents.columnBlocks();
    std::string text;
    for (std::size_t c = 0; c < blocks.front().size(); ++c) {
        text += (c == 0 ? "" : ",") + blocks.front()[c].name;
    }
    text += '\n';
    for (const auto &columns : blocks) {
        // A block's row count is taken from its first column's times, so that first column has to
        // be the time column.
        for (std::size_t r = 0; r < columns.front().times.size(); ++r) {
            for (std::size_t c = 0; c < columns.size(); ++c) {
                text += c > 0 ? "," : "";
                const ColumnView &column = columns[c];
                // Each cell is formatted by its column type: shortest real text, plain integer
                // text, or ISO date-time.
                text += column.type == ColumnView::Type::Real
                            ? keldar::shell::formatShortest(column.reals[r])
                        : column.type == ColumnView::Type::Integer
                            ? std::to_string(column.integers[r])
                            : keldar::graphs::formatIsoDateTime(column.times[r]);
            }
            text += '\n';
        }
    }
    return text;
}

std::string plainSummary(const keldar::graphs::OutputContents &contents)
{
    using keldar::graphs::ColumnView;
    // JSON has no number for NaN or infinity, so these print as null.
    const auto number = [](double v) {
        return std::isfinite(v) ? keldar::shell::formatShortest(v) : std::string("null");
    };
    const auto blocks = contents.columnBlocks();
    std::string text = "{\"records\": " + std::to_string(contents.recordCount()) +
                       ", \"columns\": [";
    for (std::size_t c = 0; c < blocks.front().size(); ++c) {
        const ColumnView &first = blocks.front()[c];
        text += (c == 0 ? "" : ", ") + std::string("{\"name\": \"") + first.name + "\", ";
        // any records that a value has been seen, so the first value sets lo and hi instead of
        // being compared with the zero start.
        bool any = false;
        double lo = 0, hi = 0, sum = 0;
        keldar::graphs::ModelTime tlo = 0, thi = 0;
        for (const auto &columns : blocks) {
            const ColumnView &column = columns[c];
            for (const auto t : column.times) {
                tlo = any ? std::min(tlo, t) : t;
                thi = any ? std::max(thi, t) : t;
                any = true;
            }
            // A numeric column must fill only the vector of its own type: r runs to the sum of
            // both sizes, and the type picks which vector is indexed.
            for (std::size_t r = 0; r < column.reals.size() + column.integers.size(); ++r) {
                const double v = column.type == ColumnView::Type::Real
                                     ? column.reals[r]
                                     : static_cast<double>(column.integers[r]);
                // std::min and std::max return their first argument when a comparison with NaN is
                // false, so a NaN already in lo or hi stays and a later NaN is passed over; a NaN
                // in the sum prints null.
                lo = any ? std::min(lo, v) : v;
                hi = any ? std::max(hi, v) : v;
                sum += v;
                any = true;
            }
        }
        if (first.type == ColumnView::Type::Time) {
            text += any ? "\"min\": \"" + keldar::graphs::formatIsoDateTime(tlo) +
                              "\", \"max\": \"" + keldar::graphs::formatIsoDateTime(thi) +
                              "\", \"sum\": null}"
                        : std::string("\"min\": null, \"max\": null, \"sum\": null}");
        } else {
            // An empty numeric column prints a sum of 0 with null bounds, while an empty time
            // column prints null for all three.
            text += any ? "\"min\": " + number(lo) + ", \"max\": " + number(hi) +
                              ", \"sum\": " + number(sum) + "}"
                        : std::string("\"min\": null, \"max\": null, \"sum\": 0}");
        }
    }
    return text + "]}\n";
}

} // namespace

// The streamed, parallel output is byte for byte the output of formatting the whole-file read
// cell by cell; the summary adds up in file order, so it matches to the last digit as well.
TEST_F(OutputCommandTest, streamedCsvAndSummaryMatchThePlainOutputByteForByte)
{
    keldar::graphs::SyntheticOptions synthetic;
    synthetic.segments = 3;
    synthetic.hours = 2000;
    synthetic.seed = 3;
    synthetic.start = 36000 * 1440LL; // a few days around a change of month and year
    for (const char *name : {"s.cwa", "s.cs1", "s.hyb", "s.mwa", "s.db3"}) {
        const QString file = path(QString::fromLatin1(name));
        // Each name here must carry an extension that outputKindOf knows, because its result is
        // dereferenced directly.
        keldar::graphs::writeSyntheticOutput(*keldar::graphs::outputKindOf(file), file, synthetic);
        keldar::graphs::OutputReadOptions options;
        options.concSuspSolid = 15;
        options.pond = true;
        // The reference reads the whole file with the same options the command receives from
        // --pond and --conc-susp-solid 15, so both sides see the same columns.
        const auto contents = keldar::graphs::readOutputFile(file, options);
        const CommandRun csv = run({QStringLiteral("output"), file, QStringLiteral("--csv"),
                                    QStringLiteral("--pond"), QStringLiteral("--conc-susp-solid"),
                                    QStringLiteral("15")});
        EXPECT_EQ(csv.code, ExitOk) << csv.err;
        EXPECT_EQ(csv.out, plainCsv(contents)) << name;

        // Without --csv the command prints the summary, which is compared whole against the
        // reference.
        const CommandRun summary = run({QStringLiteral("output"), file, QStringLiteral("--pond"),
                                        QStringLiteral("--conc-susp-solid"), QStringLiteral("15")});
        EXPECT_EQ(summary.code, ExitOk) << summary.err;
        EXPECT_EQ(summary.out, plainSummary(contents)) << name;
    }
}

TEST_F(OutputCommandTest, aPipeOrAFileWithoutLineEndsIsRefusedAtOnce)
{
    // A named pipe with an output extension; opening a FIFO for reading blocks until a writer
    // appears, so this test only returns if the command rejects the file before reading it.
    const QString pipe = path(QStringLiteral("000000001.cwa"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    const QString noLines = path(QStringLiteral("000000001.hyb"));
    // 3 << 20 is 3,145,728 bytes of '9' with no line end; the same bytes are written again under
    // the .mob extension to check a second kind.
    writeAll(noLines, QByteArray(3 << 20, '9'));
    const QString monthly = path(QStringLiteral("000000001.mob"));
    writeAll(monthly, QByteArray(3 << 20, '9'));
    for (const auto &[file, message] :
         {std::pair{pipe, "is not a regular file"}, std::pair{noLines, "holds no line end"},
          std::pair{monthly, "holds no line end"}}) {
        SCOPED_TRACE(file.toStdString());
        const CommandRun r = run({QStringLiteral("output"), file, QStringLiteral("--summary")});
        EXPECT_EQ(r.code, ExitError);
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    }
}
