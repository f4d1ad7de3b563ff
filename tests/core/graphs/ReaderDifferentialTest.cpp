// The fast readers against a deliberately plain reader on generated files.
#include "core/graphs/OutputStream.h"
#include "core/graphs/OutputTables.h"
#include "core/graphs/SyntheticOutput.h"
#include "core/graphs/TableScanner.h"
#include "core/shell/Errors.h"
#include "core/shell/Numbers.h"
#include "support/TempDir.h"

#include <cstring>
#include <fstream>
#include <random>
#include <gtest/gtest.h>
#include <string_view>
#include <sstream>

using namespace keldar::graphs;

namespace {

// Raw text tokens of each data row, with no conversion, so expected values come from an
// independent split of the file.
struct PlainTable
{
    std::vector<std::vector<std::string>> rows; ///< the tokens of each data line
};

// Reads every line after the header block up to the first blank line, splitting with a
// string stream.
PlainTable readPlain(const QString &path, int ignored, const char *positionStart = nullptr)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::string line;
    PlainTable table;
    // With no positionStart the position search is skipped. Otherwise lines are dropped until one
    // starts with that prefix, and only then is the header sought, so a header before the position
    // line is passed over.
    bool positionFound = positionStart == nullptr;
    while (std::getline(in, line)) {
        if (!positionFound) {
            // rfind from position 0 can only match at the start, so this is a prefix test.
            positionFound = line.rfind(positionStart, 0) == 0;
            continue;
        }
        // The header is the line beginning with '*      Dat-Hr', spaces included; rows are read
        // from the lines after it.
        if (line.rfind("*      Dat-Hr", 0) == 0) {
            break;
        }
    }
    // ignored counts further lines after the header to drop: callers pass 2 for
    // water-concentration and hydrology files and 1 for sediment files.
    for (int i = 0; i < ignored; ++i) {
        std::getline(in, line);
    }
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::istringstream words(line);
        std::vector<std::string> tokens;
        std::string word;
        while (words >> word) {
            tokens.push_back(word);
        }
        // A line with no tokens, empty or only spaces, ends the table.
        if (tokens.empty()) {
            break;
        }
        table.rows.push_back(tokens);
    }
    return table;
}

double number(const std::string &token)
{
    // Expected values rest on parseDouble; value() unwraps its result, so every token compared
    // here must be one it accepts.
    return keldar::shell::parseDouble(token).value();
}

ModelTime stamp(const std::string &token)
{
    // Reads a stamp such as 05-Jan-1981-13h00 by fixed offsets: day at 0, month name at 3, year at
    // 7, hour at 12, minute at 15.
    static const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    // The month is the position of its three letters in the months string divided by 3, plus 1:
    // 'Feb' is found at 3, giving month 2.
    const int month = static_cast<int>(months.find(token.substr(3, 3)) / 3) + 1;
    return makeModelTime(std::stoi(token.substr(7, 4)), month, std::stoi(token.substr(0, 2)),
                         std::stoi(token.substr(12, 2)), std::stoi(token.substr(15, 2)))
        .value();
}

void expectSame(double fast, double plain, std::size_t row, const char *what)
{
    // Compares bit patterns rather than using ==, so both readers must give the very same double:
    // -0.0 and 0.0 differ here, and two NaNs with the same bits match.
    EXPECT_EQ(std::memcmp(&fast, &plain, sizeof fast), 0)
        << what << " in row " << row << ": " << fast << " against " << plain;
}

class ReaderDifferentialTest : public keldar::test::TempDirTest
{
};

/// The values of a record table, column by column, blocks one after the other.
struct FlatColumns
{
    // Each vector is indexed by column number and holds that column's values from every block
    // appended so far.
    std::vector<std::vector<double>> reals;
    std::vector<std::vector<std::int32_t>> integers;
    std::vector<std::vector<ModelTime>> times;
    std::size_t rows = 0;

    // Concatenates one block onto what is held. The row count comes from the first column's times,
    // so that column must carry the time stamps; an empty block adds no rows.
    void append(const std::vector<ColumnView> &columns)
    {
        reals.resize(columns.size());
        integers.resize(columns.size());
        times.resize(columns.size());
        for (std::size_t c = 0; c < columns.size(); ++c) {
            reals[c].insert(reals[c].end(), columns[c].reals.begin(), columns[c].reals.end());
            integers[c].insert(integers[c].end(), columns[c].integers.begin(),
                               columns[c].integers.end());
            times[c].insert(times[c].end(), columns[c].times.begin(), columns[c].times.end());
        }
        rows += columns.empty() ? 0 : columns.front().times.size();
    }
};

// Returns early on zero rows, so an empty read matches whatever column vectors the other side
// holds. Reals are compared bytewise, as in expectSame; integers and times with ==.
void expectSameColumns(const FlatColumns &streamed, const FlatColumns &whole, const char *what)
{
    ASSERT_EQ(streamed.rows, whole.rows) << what;
    if (whole.rows == 0) {
        return;
    }
    ASSERT_EQ(streamed.reals.size(), whole.reals.size()) << what;
    for (std::size_t c = 0; c < whole.reals.size(); ++c) {
        ASSERT_EQ(streamed.reals[c].size(), whole.reals[c].size()) << what << " column " << c;
        EXPECT_EQ(std::memcmp(streamed.reals[c].data(), whole.reals[c].data(),
                              whole.reals[c].size() * sizeof(double)),
                  0)
            << what << " column " << c;
        EXPECT_EQ(streamed.integers[c], whole.integers[c]) << what << " column " << c;
        EXPECT_EQ(streamed.times[c], whole.times[c]) << what << " column " << c;
    }
}

// Outcome of one streamed read: the gathered columns, the returned warnings, and the text of a
// FormatError, which stays empty when none was thrown.
struct StreamedRead
{
    FlatColumns columns;
    QStringList warnings;
    std::string error;
};

// Streams the file with a work step and a delivery step. The work step writes the chunk's row
// count into chunk.text. The delivery step checks that text, which proves the work ran on that
// very chunk, then appends its columns in delivery order.
StreamedRead streamAll(const QString &file, const OutputReadOptions &options,
                       const StreamTuning &tuning)
{
    StreamedRead read;
    try {
        read.warnings = streamOutputFile(
            file, options,
            [](RecordChunk &chunk) {
                const std::string rows = std::to_string(chunk.rows);
                // text is resized to the digits of the row count before they are copied in; 640
                // rows give the 3 bytes '640'.
                chunk.text.resize(rows.size());
                std::memcpy(chunk.text.data(), rows.data(), rows.size());
            },
            [&read](const RecordChunk &chunk) {
                // The work ran on the chunk.
                EXPECT_EQ(std::string(chunk.text.data(), chunk.text.size()),
                          std::to_string(chunk.rows));
                read.columns.append(chunk.columns);
            },
            tuning);
    } catch (const keldar::FormatError &e) {
        // A FormatError is kept as text so it can be compared with the whole-file reader's; other
        // exceptions reach the test unchanged.
        read.error = e.what();
    }
    return read;
}

} // namespace

TEST_F(ReaderDifferentialTest, waterConcentrationsMatchAPlainReader)
{
    SyntheticOptions options;
    options.segments = 7;
    // 7 segments over 3000 hours give 21000 records, as checked below.
    options.hours = 3000;
    options.seed = 11;
    const QString file = path(QStringLiteral("run.cwa"));
    writeSyntheticOutput(OutputKind::WaterConcentration, file, options);
    WaterConcentrationTable fast;
    // 2.5 scales only the sorbed-suspended column, so the plain side multiplies t[6] by 2.5.
    fast.load(file, 2.5);
    const PlainTable plain = readPlain(file, 2);
    ASSERT_EQ(fast.count(), plain.rows.size());
    ASSERT_EQ(fast.count(), 21000u);
    EXPECT_EQ(fast.timeCount, 3000);
    EXPECT_EQ(fast.maxSegment, 7);
    // Plain row order: stamp, time number, segment, distance, total, dissolved, sorbed suspended,
    // sorbed macrophytes.
    for (std::size_t r = 0; r < plain.rows.size(); ++r) {
        const auto &t = plain.rows[r];
        ASSERT_EQ(fast.time[r], stamp(t[0])) << r;
        expectSame(fast.timeNumber[r], number(t[1]), r, "TimeNumber");
        ASSERT_EQ(fast.segment[r], std::stoi(t[2])) << r;
        expectSame(fast.distance[r], number(t[3]), r, "Distance");
        expectSame(fast.total[r], number(t[4]), r, "Total");
        expectSame(fast.dissolved[r], number(t[5]), r, "Dissolved");
        expectSame(fast.sorbedSuspended[r], number(t[6]) * 2.5, r, "SorbedSuspended");
        expectSame(fast.sorbedMacrophytes[r], number(t[7]), r, "SorbedMacrophytes");
    }
}

TEST_F(ReaderDifferentialTest, sedimentLayersAndHydrologyMatchAPlainReader)
{
    SyntheticOptions options;
    options.segments = 4;
    options.hours = 2000;
    options.seed = 5;
    options.fileNumber = 3;
    const QString cs = path(QStringLiteral("run.cs3"));
    writeSyntheticOutput(OutputKind::SedimentConcentration, cs, options);
    SedimentConcentrationFile fast;
    fast.load(cs, 0.6, 800);
    EXPECT_EQ(fast.segmentPosition, 25.0);
    // The sediment file has a position line before its header, found by the '* (middle' prefix,
    // and one line is dropped after the header.
    const PlainTable plain = readPlain(cs, 1, "* (middle");
    ASSERT_EQ(fast.surface.count() + fast.layers.count(), plain.rows.size());
    std::size_t s = 0;
    std::size_t l = 0;
    for (std::size_t r = 0; r < plain.rows.size(); ++r) {
        const auto &t = plain.rows[r];
        // A row whose third token is 'top' belongs to the surface table with layer 0 and depth 0;
        // any other row belongs to layers, with its layer taken from that token. s and l walk each
        // table in step with the plain rows, so each table must keep file order.
        const bool top = t[2] == "top";
        const SedimentConcentrationTable &table = top ? fast.surface : fast.layers;
        const std::size_t i = top ? s++ : l++;
        ASSERT_EQ(table.time[i], stamp(t[0]));
        ASSERT_EQ(table.layer[i], top ? 0 : std::stoi(t[2]));
        expectSame(table.depth[i], top ? 0.0 : number(t[3]), r, "Depth");
        expectSame(table.total[i], number(t[4]), r, "Total");
        expectSame(table.dissolved[i], number(t[5]) * 0.6, r, "Dissolved");
        // The dissolved and sorbed scalings match the 0.6 and 800 passed to load, with sorbed also
        // multiplied by 1000.
        expectSame(table.sorbed[i], number(t[6]) * 800 * 1000, r, "Sorbed");
    }
    EXPECT_EQ(fast.layers.maxLayer, 4);
    EXPECT_EQ(fast.layers.timeCount, 2000);

    const QString hyb = path(QStringLiteral("run.hyb"));
    writeSyntheticOutput(OutputKind::Hydrology, hyb, options);
    HydrologyTable hydrology;
    hydrology.load(hyb, false);
    const PlainTable plainHyb = readPlain(hyb, 2);
    ASSERT_EQ(hydrology.count(), plainHyb.rows.size());
    ASSERT_EQ(hydrology.count(), 2000u);
    for (std::size_t r = 0; r < plainHyb.rows.size(); ++r) {
        const auto &t = plainHyb.rows[r];
        expectSame(hydrology.depth[r], number(t[2]), r, "Depth");
        // With pond false, outflow is column 5 divided by 24 and flux is column 9 times 1000
        // divided by 24.
        expectSame(hydrology.outflow[r], number(t[5]) / 24, r, "Outflow");
        expectSame(hydrology.residenceTime[r], number(t[8]), r, "ResidenceTime");
        expectSame(hydrology.flux[r], number(t[9]) * 1000 / 24, r, "Flux");
    }
}

// The streaming reader cuts the file into pieces at line ends and parses them on several
// threads; whatever the cut, it delivers exactly the records of the whole-file reader, in order.
TEST_F(ReaderDifferentialTest, streamedPiecesOnSeveralThreadsMatchTheWholeFileReader)
{
    SyntheticOptions synthetic;
    synthetic.segments = 3;
    synthetic.hours = 700;
    synthetic.seed = 7;
    synthetic.fileNumber = 2;
    OutputReadOptions options;
    options.concSuspSolid = 2.5;
    options.porosity = 0.6;
    options.bulkDensity = 800;
    for (const char *name :
         {"run.hyb", "run.mfl", "run.mwa", "run.msa", "run.dba", "run.db2", "run.cwa", "run.cs2"}) {
        const QString file = path(QString::fromLatin1(name));
        writeSyntheticOutput(*outputKindOf(file), file, synthetic);
        // The whole-file result is flattened block by block into the reference that every streamed
        // read must equal.
        const OutputContents whole = readOutputFile(file, options);
        FlatColumns expected;
        for (const auto &block : whole.columnBlocks()) {
            expected.append(block);
        }
        // More than 600 rows gives the streaming reader enough text to cut in several places.
        ASSERT_GT(expected.rows, 600u) << name;
        for (const StreamTuning &tuning :
             {StreamTuning{1, 64}, StreamTuning{3, 1000}, StreamTuning{0, 1 << 20}}) {
            const StreamedRead streamed = streamAll(file, options, tuning);
            EXPECT_EQ(streamed.error, "") << name;
            EXPECT_TRUE(streamed.warnings.isEmpty()) << name;
            expectSameColumns(streamed.columns, expected, name);
        }
    }
    // The pond reading of the hydrology file is checked separately against the first block of its
    // own whole-file result, with tuning {2, 300}.
    options.pond = true;
    const OutputContents pond = readOutputFile(path(QStringLiteral("run.hyb")), options);
    FlatColumns expected;
    expected.append(pond.columnBlocks().front());
    expectSameColumns(streamAll(path(QStringLiteral("run.hyb")), options, {2, 300}).columns,
                      expected, "pond");
}

// Where a table ends early the streaming reader stops, warns and fails as the whole-file reader:
// a bad value (after the records before it), a blank line, a last line cut short, no header.
TEST_F(ReaderDifferentialTest, streamedReadsEndLikeTheWholeFileReader)
{
    // i / 8 with a decimal point whatever the locale (std::to_string of a double follows it:
    // "0,125" under a comma locale, which the reader rightly refuses).
    const auto eighths = [](int i) {
        // Builds i / 8 as text by hand: the remainder times 125 is zero-padded to three digits.
        // Example: i = 13 gives '1.625', and i = 8 gives '0' padded to '1.000'.
        const std::string fraction = std::to_string(i % 8 * 125);
        return std::to_string(i / 8) + "." + std::string(3 - fraction.size(), '0') + fraction;
    };
    const auto table = [&eighths](int lines, const std::string &at150, const std::string &ending) {
        std::string text = "* Dat-Hr Flux\r\n* -\r\n* -\r\n";
        for (int i = 1; i <= lines; ++i) {
            text += i == 150 && !at150.empty()
                        ? at150
                        : "0" + std::to_string(1 + i % 9) + "-Jan-1981-" +
                              (i % 24 < 10 ? "0" : "") + std::to_string(i % 24) + "h00 " +
                              std::to_string(i) + " " + eighths(i) + "\r\n";
        }
        return text + ending;
    };
    struct Case
    {
        const char *what;
        std::string text;
    };
    // Each case ends the table in its own way; 'last line cut short' appends a record with no line
    // end after the complete table.
    const Case cases[] = {
        {"complete", table(300, "", "")},
        {"bad value", table(300, "05-Jan-1981-13h00 1 x\r\n", "")},
        {"bad time stamp", table(300, "05-Jan-19x1-13h00 1 2\r\n", "")},
        {"blank line", table(300, "  \r\n", "trailer text\r\n")},
        {"last line cut short", table(300, "", "09-Jan-1981-01h00 1 2")},
        {"no header", "no table here\r\n"},
    };
    for (const Case &c : cases) {
        const QString file = path(QStringLiteral("end.mfl"));
        keldar::test::writeAll(file, QByteArray::fromStdString(c.text));
        MassFluxTable whole;
        // The whole-file reader's error text, left empty when load does not throw, is the
        // reference for the streamed error.
        std::string wholeError;
        try {
            whole.load(file);
        } catch (const keldar::FormatError &e) {
            wholeError = e.what();
        }
        FlatColumns expected;
        expected.append(whole.columns());
        for (const StreamTuning &tuning : {StreamTuning{1, 64}, StreamTuning{2, 700}}) {
            const StreamedRead streamed = streamAll(file, {}, tuning);
            if (std::string_view(c.what) == "no header") {
                // The table load finds nothing and says nothing; a stream of a file without
                // its table is an error.
                EXPECT_EQ(wholeError, "") << c.what;
                EXPECT_NE(streamed.error.find("is not a model output file of its kind"),
                          std::string::npos)
                    << streamed.error;
            } else {
                EXPECT_EQ(streamed.error, wholeError) << c.what;
            }
            // Warnings and the records read before the end must match too, so the stream delivers
            // the same partial table the whole-file load keeps.
            EXPECT_EQ(streamed.warnings, whole.warnings) << c.what;
            expectSameColumns(streamed.columns, expected, c.what);
        }
    }
    // Neither path was written. The missing .cwa file throws IoError, and the .mob path throws a
    // keldar::Error; the empty braces pass default options, work, delivery and tuning.
    EXPECT_THROW(streamOutputFile(path(QStringLiteral("none.cwa")), {}, {}, {}), keldar::IoError);
    EXPECT_THROW(streamOutputFile(path(QStringLiteral("end.mob")), {}, {}, {}), keldar::Error);
}

namespace {

// What converting `token` on its own gives: the value's bits or the error text.
std::string convertedAlone(std::string_view token, bool integer)
{
    try {
        if (integer) {
            // Results are encoded as text starting with 'int', 'real' or 'error', so a single
            // EXPECT_EQ compares kind, value and message together.
            return "int " + std::to_string(ParseIntToken(token));
        }
        const double value = ParseFloatToken(token);
        std::uint64_t bits = 0;
        // The double's 64 bits as an integer, so two results that print alike still differ if any
        // bit does.
        std::memcpy(&bits, &value, sizeof bits);
        return "real " + std::to_string(bits);
    } catch (const ConversionError &e) {
        return "error " + e.message().toStdString();
    }
}

// The same encoding for the n-th token of a split line, counted from 1, through the line's own
// integer and real conversions.
std::string convertedInLine(const detail::DataLine &line, int n, bool integer)
{
    try {
        if (integer) {
            return "int " + std::to_string(line.integer(n));
        }
        const double value = line.real(n);
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return "real " + std::to_string(bits);
    } catch (const ConversionError &e) {
        return "error " + e.message().toStdString();
    }
}

} // namespace

// Splitting a line converts its numbers on the way; every token must come out as converting it
// alone does: the same bits, the same whole number, the same error.
TEST(DataLineTest, convertsEveryTokenAsTheTokenConversionDoes)
{
    // Hand-picked tokens cover lone signs, points and exponents, digit strings beyond 64 bits and
    // beyond double precision, the int32 bounds, huge and tiny exponents, and non-numbers such as
    // 'nan', '0x10', '1,5' and a time stamp.
    std::vector<std::string> tokens = {
        "0", "-0", "+0", "7", "-7", "+7", "007", "1.", ".5", "-.5", "+.5", ".", "-", "+", "+-1",
        "--1", "1e5", "1E5", "1e+5", "1e-5", "1e", "1e-", "1e+", "1ex", "e5", "1.2.3", "1..2",
        "1.14262E-02", "9.99999E+22", "18446744073709551621", "1844674407370955162.1", "1E22", "1E23", "1E-22", "1E-23", "123456789012345678",
        "1234567890123456789", "12345678901234567890", "9007199254740992", "9007199254740993",
        "0.00000000000000000000000001", "00000000000000000000000000042", "0.1234567890123456789",
        "0.12345678901234567890", "2147483647", "2147483648", "-2147483648", "-2147483649",
        "1e1001", "1e0000000000000005", "nan", "inf", "0x10", "1,5", "12a", "01-Jan-1981-01h00",
        "1\t2", "4.94066E-324", "1.79769E+308", "5.00", "-0.0"};
    // Random numbers in the forms model files and hand-made files use.
    std::mt19937_64 random(42);
    for (int i = 0; i < 4000; ++i) {
        // Each token is an optional sign, 0 to 21 integer digits, an optional point with 0 to 21
        // digits, and an optional exponent with an optional sign and 0 to 3 digits. So 'e', '.'
        // and '-E' can occur; only the empty token is dropped.
        std::string t;
        if (random() % 3 == 0) {
            t += random() % 2 ? '-' : '+';
        }
        const int intDigits = int(random() % 22);
        for (int d = 0; d < intDigits; ++d) {
            t += char('0' + random() % 10);
        }
        if (random() % 2) {
            t += '.';
            const int fractionDigits = int(random() % 22);
            for (int d = 0; d < fractionDigits; ++d) {
                t += char('0' + random() % 10);
            }
        }
        if (random() % 2) {
            t += random() % 2 ? 'E' : 'e';
            if (random() % 2) {
                t += random() % 2 ? '-' : '+';
            }
            const int exponentDigits = int(random() % 4);
            for (int d = 0; d < exponentDigits; ++d) {
                t += char('0' + random() % 10);
            }
        }
        if (!t.empty()) {
            tokens.push_back(t);
        }
    }
    // Lines of seven tokens after two leading spaces, each token followed by one to three spaces
    // according to k % 3. On odd lines the trailing spaces are erased, so the last token ends the
    // text; first = 7 is such a line.
    for (std::size_t first = 0; first < tokens.size(); first += 7) {
        std::string text = "  ";
        for (std::size_t k = first; k < std::min(first + 7, tokens.size()); ++k) {
            text += tokens[k] + std::string(1 + k % 3, ' ');
        }
        if ((first / 7) % 2 == 1) {
            text.erase(text.find_last_not_of(' ') + 1); // the last token ends the line
        }
        // Split as any text, and as a line whose line end follows it in memory (the last
        // token then ends right before the line end).
        const std::string terminated = text + ((first / 14) % 2 ? "\r\n" : "\n");
        detail::DataLine line;
        detail::DataLine lineBeforeItsEnd;
        const std::size_t count = line.split(text, detail::DataLine::maxTokens);
        // splitTerminated sees a view cut to the text's length with the line end still in memory
        // just past it, and must count as split does.
        ASSERT_EQ(lineBeforeItsEnd.splitTerminated(std::string_view(terminated).substr(0, text.size()),
                                                   detail::DataLine::maxTokens),
                  count);
        // Seven tokens on every line except the last, which takes what remains.
        ASSERT_EQ(count, std::min<std::size_t>(7, tokens.size() - first)) << text;
        for (std::size_t k = 0; k < count; ++k) {
            const std::string &token = tokens[first + k];
            const int n = int(k) + 1;
            ASSERT_EQ(line(n), token) << text;
            ASSERT_EQ(lineBeforeItsEnd(n), token) << text;
            for (const bool integer : {false, true}) {
                EXPECT_EQ(convertedInLine(line, n, integer), convertedAlone(token, integer))
                    << token;
                EXPECT_EQ(convertedInLine(lineBeforeItsEnd, n, integer),
                          convertedAlone(token, integer))
                    << token;
            }
        }
        // A token beyond the line converts as the empty token.
        EXPECT_EQ(convertedInLine(line, int(count) + 1, false), convertedAlone("", false));
    }
}

// A line split again forgets what the line before held.
TEST(DataLineTest, splittingAgainForgetsTheLineBefore)
{
    detail::DataLine line;
    line.split("1 2 3", detail::DataLine::maxTokens);
    EXPECT_EQ(line.real(3), 3.0);
    // With a limit of 1, 'x 5' keeps only 'x', so count is 1 and token 1 fails to convert. Token
    // 2, which the earlier line had, now fails as well.
    line.split("x 5", 1);
    EXPECT_EQ(line.count, 1U);
    EXPECT_THROW((void)line.real(1), ConversionError);
    EXPECT_THROW((void)line.real(2), ConversionError);
}
