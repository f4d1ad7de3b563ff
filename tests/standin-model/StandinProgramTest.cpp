// Runs the built keldar_focus program on copies of a small ditch run and checks its files.
#include "Text.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using keldar::standin::parseNumber;
using keldar::standin::splitTokens;

namespace {

// KELDAR_TEST_DATA_DIR and KELDAR_BIN_DIR are macros from the build, so the tests run the built
// program on the fixture files.
const fs::path fixtureDir = fs::path(KELDAR_TEST_DATA_DIR) / "standin-model";
const fs::path program = fs::path(KELDAR_BIN_DIR) / "keldar_focus";

std::string readText(const fs::path &path)
{
    // Binary mode keeps the CR bytes, which the line-end test counts.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const fs::path &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::vector<std::string> readLines(const fs::path &path)
{
    std::vector<std::string> lines;
    std::istringstream in(readText(path));
    std::string line;
    while (std::getline(in, line)) {
        // Only one trailing CR is stripped, so CR LF lines compare as plain text.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// The tokens become std::string so they compare with string literals and stay valid inside stored
// rows.
std::vector<std::string> tokens(const std::string &line)
{
    std::vector<std::string> result;
    for (auto token : splitTokens(line)) {
        result.emplace_back(token);
    }
    return result;
}

double number(const std::string &token)
{
    const auto value = parseNumber(token);
    // A bad number fails the test but yields 0.0, so the remaining checks still run.
    EXPECT_TRUE(value.has_value()) << token;
    return value.value_or(0.0);
}

bool hasNormalEnd(const fs::path &errorFile)
{
    for (const std::string &line : readLines(errorFile)) {
        const auto t = tokens(line);
        // A normal end is any line whose first three tokens are "End of simulation"; the failure
        // tests expect it to be absent.
        if (t.size() >= 3 && t[0] == "End" && t[1] == "of" && t[2] == "simulation") {
            return true;
        }
    }
    return false;
}

// Data lines of a model file as the front end's readers find them: after the first line that
// starts with the header tokens (searched after the position line when one is given), skip
// `skipped` lines, then take every line up to the end of the file.
std::vector<std::vector<std::string>> dataLines(const fs::path &path,
                                                const std::vector<std::string> &header,
                                                int skipped,
                                                const std::vector<std::string> &position = {})
{
    const auto lines = readLines(path);
    std::size_t i = 0;
    const auto startsWith = [](const std::vector<std::string> &t, const std::vector<std::string> &w) {
        return t.size() >= w.size() && std::equal(w.begin(), w.end(), t.begin());
    };
    // When a position line is given, the header search starts from it, so the header found is the
    // first one after that line.
    if (!position.empty()) {
        while (i < lines.size() && !startsWith(tokens(lines[i]), position)) {
            ++i;
        }
        EXPECT_LT(i, lines.size()) << "no position line in " << path;
    }
    while (i < lines.size() && !startsWith(tokens(lines[i]), header)) {
        ++i;
    }
    // Without a header i equals lines.size(), and the loop below then yields no rows.
    EXPECT_LT(i, lines.size()) << "no header line in " << path;
    std::vector<std::vector<std::string>> rows;
    // Data start 1 + skipped lines after the header: with skipped = 2 the first row is the third
    // line below the header.
    for (i += 1 + static_cast<std::size_t>(skipped); i < lines.size(); ++i) {
        rows.push_back(tokens(lines[i]));
    }
    return rows;
}

// Each test gets its own new temporary folder, which TearDown removes with everything the program
// wrote into it.
class StandinProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "keldar-standin-XXXXXX").string();
        // mkdtemp replaces XXXXXX in the buffer with a unique name and creates the folder.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        // The error_code overload keeps a failed cleanup from throwing inside TearDown.
        fs::remove_all(m_dir, ignored);
    }

    void copyFixture()
    {
        // The fixture holds the input 000000012.txw and the meteo file D1.met.
        for (const char *name : {"000000012.txw", "D1.met"}) {
            fs::copy_file(fixtureDir / name, m_dir / name);
        }
    }

    /// Runs keldar_focus with `arguments` in the temporary folder; returns its exit code.
    int run(const std::string &arguments = "12")
    {
        // The program runs in the temporary folder, and its stdout and stderr land there as files;
        // the arguments go to the shell unquoted, so a test can pass none, one or several.
        const std::string command = "cd '" + m_dir.string() + "' && '" + program.string() + "' " +
                                    arguments + " > stdout.txt 2> stderr.txt";
        const int status = std::system(command.c_str());
        // A run ended by a signal gives -1, which no test expects.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path file(const std::string &name) const { return m_dir / name; }

    fs::path m_dir;
};

} // namespace

TEST_F(StandinProgram, endsNormallyAndWritesTheFilesTheInputAsksFor)
{
    copyFixture();
    // Run id "12" is padded to 000000012, the stem of every file checked.
    ASSERT_EQ(run(), 0) << readText(file("stderr.txt"));

    EXPECT_TRUE(hasNormalEnd(file("000000012.err")));
    const auto errLines = readLines(file("000000012.err"));
    EXPECT_NE(errLines.front().find("stand-in"), std::string::npos);
    EXPECT_NE(std::find(errLines.begin(), errLines.end(), "* Warning and error messages"),
              errLines.end());
    EXPECT_NE(readText(file("000000012.sum")).find("STAND-IN"), std::string::npos);

    for (const char *extension : {"sum", "hyb", "mfl", "cwa", "cs1", "cs2", "mwa", "msa", "dba",
                                  "db1", "db2", "mob"}) {
        EXPECT_TRUE(fs::exists(file(std::string("000000012.") + extension))) << extension;
    }
    // Switched off in the input, or beyond the two output segments.
    for (const char *extension : {"rc1", "rc2", "mw1", "ms1", "cs3", "db3"}) {
        EXPECT_FALSE(fs::exists(file(std::string("000000012.") + extension))) << extension;
    }
    // A successful run leaves no file ending in .part behind.
    for (const auto &entry : fs::directory_iterator(m_dir)) {
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();
    }
    // Every line ends in CR LF.
    const std::string cwa = readText(file("000000012.cwa"));
    // Besides the final CR LF, the counts of CR and LF bytes must match.
    EXPECT_EQ(cwa.substr(cwa.size() - 2), "\r\n");
    EXPECT_EQ(std::count(cwa.begin(), cwa.end(), '\n'), std::count(cwa.begin(), cwa.end(), '\r'));
}

TEST_F(StandinProgram, writesTablesInTheLayoutsTheReadersTake)
{
    copyFixture();
    ASSERT_EQ(run(), 0);
    // Per output file: header tokens, lines skipped after the header, fewest tokens in a data row,
    // and an optional position line to search from first.
    struct Layout
    {
        const char *extension;
        std::vector<std::string> header;
        int skipped;
        std::size_t minimumTokens;
        std::vector<std::string> position;
    };
    const std::vector<Layout> layouts = {
        {"hyb", {"*", "Dat-Hr"}, 2, 10, {}},
        {"mfl", {"*", "Dat-Hr"}, 2, 3, {}},
        {"mwa", {"*", "Dat-Hr"}, 2, 14, {}},
        {"msa", {"*", "Dat-Hr"}, 2, 12, {}},
        {"dba", {"*", "Dat-Hr"}, 2, 9, {}},
        {"cwa", {"*", "Dat-Hr"}, 2, 8, {}},
        {"db2", {"*", "Dat-Hr"}, 3, 9, {"*", "at", "segment"}},
        {"cs2", {"*", "Dat-Hr"}, 1, 7, {"*", "(middle", "of"}},
        {"mob", {"*", "imo", "month"}, 2, 9, {}},
    };
    // 31 days of hourly output, start and end included.
    const std::size_t times = 31 * 24 + 1;
    for (const Layout &layout : layouts) {
        SCOPED_TRACE(layout.extension);
        const auto rows = dataLines(file(std::string("000000012.") + layout.extension),
                                    layout.header, layout.skipped, layout.position);
        ASSERT_FALSE(rows.empty());
        for (const auto &row : rows) {
            ASSERT_GE(row.size(), layout.minimumTokens); // no blank or short line up to the end
            if (std::string(layout.extension) != "mob") {
                // A date such as 01-Jan-1992-00h00 has 17 characters, with '-' at index 11 and 'h'
                // at index 14.
                ASSERT_EQ(row[0].size(), 17U); // dd-Mon-yyyy-hhhmm
                ASSERT_EQ(row[0].substr(11, 1) + row[0].substr(14, 1), "-h");
            }
        }
        const std::string extension = layout.extension;
        // cwa has one row per segment per time, 745 x 10; rows[9] is the tenth segment at the
        // first time, whose middle lies at 9 x 10 + 5 = 95 m.
        if (extension == "cwa") {
            EXPECT_EQ(rows.size(), times * 10);
            EXPECT_EQ(rows[9][2], "10");
            EXPECT_EQ(rows[9][3], "95.00");
        } else if (extension == "cs2") {
            EXPECT_EQ(rows.size(), times * 5); // a "top" line and 4 layer lines per time
            EXPECT_EQ(rows[0][2], "top");
            EXPECT_EQ(rows[4][2], "4");
        } else if (extension == "mob") {
            ASSERT_EQ(rows.size(), 1U);
            EXPECT_EQ(rows[0][1], "Jan");
            EXPECT_EQ(rows[0][2], "1992");
        } else {
            EXPECT_EQ(rows.size(), times);
            EXPECT_EQ(rows.front()[0], "01-Jan-1992-00h00");
            EXPECT_EQ(rows.back()[0], "01-Feb-1992-00h00");
        }
    }
    // The fifth line of db2 and cs1 gives the position: 95.000 m and 45.00 m, the middles of the
    // tenth and the fifth 10 m segments.
    const auto position = tokens(readLines(file("000000012.db2"))[4]);
    ASSERT_GE(position.size(), 13U);
    EXPECT_EQ(position[12], "95.000");
    const auto middle = tokens(readLines(file("000000012.cs1"))[4]);
    ASSERT_GE(middle.size(), 7U);
    EXPECT_EQ(middle[6], "45.00");
}

TEST_F(StandinProgram, conservesMass)
{
    copyFixture();
    ASSERT_EQ(run(), 0);
    const auto water = dataLines(file("000000012.mwa"), {"*", "Dat-Hr"}, 2);
    const auto sediment = dataLines(file("000000012.msa"), {"*", "Dat-Hr"}, 2);
    ASSERT_EQ(water.size(), sediment.size());
    double lastRemaining = 0.0;
    for (std::size_t i = 0; i < water.size(); ++i) {
        const auto &w = water[i];
        const auto &s = sediment[i];
        // All that entered must equal what remains in water and sediment plus what left; the
        // tolerance is relative, with a floor of 1e-12 for rows where everything is zero.
        const double entries = number(w[4]) + number(s[4]) + number(w[5]);
        const double accounted = number(w[13]) + number(s[11]) + number(w[11]) + number(s[10]) +
                                 number(w[9]) + number(w[10]);
        ASSERT_NEAR(accounted, entries, 1e-5 * std::max(entries, 1e-12)) << w[0];
        // Exchange: what the water layer lost to the sediment the sediment gained.
        ASSERT_EQ(w[8], s[6]);
        ASSERT_EQ(w[7], s[8]);
        lastRemaining = number(w[13]) + number(s[11]);
        // Each file balances on its own: gains - losses = remaining, and the gains and losses
        // are the sums of their columns.
        const double waterGains = number(w[4]) + number(w[5]) + number(w[6]) + number(w[7]);
        const double waterLosses =
            number(w[8]) + number(w[9]) + number(w[10]) + number(w[11]) + number(w[12]);
        ASSERT_NEAR(number(w[2]), waterGains, 1e-5 * std::max(waterGains, 1e-12)) << w[0];
        ASSERT_NEAR(number(w[3]), waterLosses, 1e-5 * std::max(waterLosses, 1e-12)) << w[0];
        ASSERT_NEAR(number(w[2]) - number(w[3]), number(w[13]),
                    1e-5 * std::max(number(w[2]), 1e-12))
            << w[0];
        const double sedimentGains = number(s[4]) + number(s[5]) + number(s[6]) + number(s[7]);
        const double sedimentLosses = number(s[8]) + number(s[9]) + number(s[10]);
        ASSERT_NEAR(number(s[2]), sedimentGains, 1e-5 * std::max(sedimentGains, 1e-12)) << s[0];
        ASSERT_NEAR(number(s[3]), sedimentLosses, 1e-5 * std::max(sedimentLosses, 1e-12))
            << s[0];
        ASSERT_NEAR(number(s[2]) - number(s[3]), number(s[11]),
                    1e-5 * std::max(number(s[2]), 1e-12))
            << s[0];
    }
    const auto &last = water.back();
    // 2 mg/m2 on 100 m2 is 200 mg, or 0.2 g.
    EXPECT_DOUBLE_EQ(number(last[5]), 0.2); // 2 mg/m2 on 100 m x 1 m of water surface
    EXPECT_GT(number(last[9]), 0.0);        // flowed out
    EXPECT_GT(number(last[11]), 0.0);       // transformed in water
    EXPECT_GT(number(sediment.back()[10]), 0.0);
    EXPECT_GT(lastRemaining, 0.0);
}

TEST_F(StandinProgram, peakRightAfterTheDriftEventIsEntryMassOverWaterVolume)
{
    copyFixture();
    ASSERT_EQ(run(), 0);
    // Entry per segment 2 mg/m2 x 1 m x 10 m = 0.02 g into 0.3 m x 1 m x 10 m = 3 m3 of water.
    const double expected = 0.02 / 3.0;
    std::size_t atEvent = 0;
    for (const auto &row : dataLines(file("000000012.cwa"), {"*", "Dat-Hr"}, 2)) {
        // The hour before the event must be zero; at 09h00 each of the ten segments must show the
        // entry.
        if (row[0] == "05-Jan-1992-08h00") {
            EXPECT_EQ(number(row[4]), 0.0);
        } else if (row[0] == "05-Jan-1992-09h00") {
            EXPECT_NEAR(number(row[4]), expected, 1e-5 * expected) << "segment " << row[2];
            EXPECT_LT(number(row[5]), number(row[4])); // part sorbs to suspended solids
            ++atEvent;
        }
    }
    // The event reaches all ten segments in the same hour.
    EXPECT_EQ(atEvent, 10U);

    const auto sum = readLines(file("000000012.sum"));
    const auto global = std::find_if(sum.begin(), sum.end(), [](const std::string &line) {
        // rfind with position 0 is a starts-with test.
        return line.rfind("Global", 0) == 0;
    });
    ASSERT_NE(global, sum.end());
    const auto t = tokens(*global);
    ASSERT_GE(t.size(), 5U);
    // g/m3 times 1000 gives ug/L: 0.02 / 3 x 1000 = 6.667.
    EXPECT_NEAR(number(t[2]), expected * 1000.0, 1e-3); // ug/L
    EXPECT_EQ(t[3], "05-Jan-1992-09h00");
}

TEST_F(StandinProgram, summaryHoldsWhatTheReportSearches)
{
    copyFixture();
    ASSERT_EQ(run(), 0);
    const auto sum = readLines(file("000000012.sum"));
    ASSERT_GT(sum.size(), 23U);
    // The 21st to 23rd lines end with the input, error and summary file names.
    EXPECT_EQ(tokens(sum[20]).back(), "000000012.txw");
    EXPECT_EQ(tokens(sum[21]).back(), "000000012.err");
    EXPECT_EQ(tokens(sum[22]).back(), "000000012.sum");
    std::map<std::string, std::size_t> firstTokens;
    for (std::size_t i = 0; i < sum.size(); ++i) {
        const auto t = tokens(sum[i]);
        // Only the first line starting with each token is recorded.
        if (!t.empty() && firstTokens.count(t[0]) == 0) {
            firstTokens[t[0]] = i;
        }
    }
    // The searched lines come in the order the report reads them.
    const std::vector<std::string> order = {"Project", "Simulation", "Main", "Molar", "Number",
                                            "Appl.No", "Maximum", "Actual", "Global", "PECsw1",
                                            "TWAECsw1", "PECsed1", "TWAECsed1"};
    for (std::size_t i = 1; i < order.size(); ++i) {
        ASSERT_EQ(firstTokens.count(order[i]), 1U) << order[i];
        EXPECT_LT(firstTokens[order[i - 1]], firstTokens[order[i]]) << order[i];
    }
    const auto applications = tokens(sum[firstTokens["Number"]]);
    EXPECT_EQ(applications.back(), "1");
    // The line after the Appl.No header is the first application, with its date as second token.
    EXPECT_EQ(tokens(sum[firstTokens["Appl.No"] + 1])[1], "05-Jan-1992-09h00");
    // 31 days: 21 days after the peak fit, 28 do not; a 28-day average fits, 42 does not.
    EXPECT_EQ(firstTokens.count("PECsw21"), 1U);
    EXPECT_EQ(firstTokens.count("PECsw28"), 0U);
    EXPECT_EQ(firstTokens.count("TWAECsed28"), 1U);
    EXPECT_EQ(firstTokens.count("TWAECsed42"), 0U);
    EXPECT_EQ(firstTokens.count("simulated"), 1U);
    for (const char *heading : {"in water layer", "in sediment in"}) {
        EXPECT_TRUE(std::any_of(sum.begin(), sum.end(), [&](const std::string &line) {
            return line.rfind(heading, 0) == 0;
        })) << heading;
    }
}

TEST_F(StandinProgram, missingMeteoFileIsAWarningNotAnError)
{
    // Only the input is copied; D1.met is missing.
    fs::copy_file(fixtureDir / "000000012.txw", file("000000012.txw"));
    ASSERT_EQ(run(), 0);
    EXPECT_TRUE(hasNormalEnd(file("000000012.err")));
    EXPECT_NE(readText(file("000000012.err")).find("Warning: The meteo file D1.met is missing"),
              std::string::npos);
}

TEST_F(StandinProgram, malformedInputStopsWithAnErrorAndNoNormalEnd)
{
    const std::string original = readText(fixtureDir / "000000012.txw");
    // Replaces the first occurrence in the fixture input; a text that is not found fails the case.
    const auto replaced = [&](const std::string &from, const std::string &to) {
        const std::size_t at = original.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return original.substr(0, at) + to + original.substr(at + from.size());
    };
    struct Case
    {
        std::string name;
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"bad number", replaced("dt50wl = 10.0", "dt50wl = ten "), "'ten' of key 'dt50wl'"},
        {"missing key", replaced("  kdomwb1 = ", "  kdomwbX = "), "Missing key 'kdomwb1' in section 5"},
        {"bad date", replaced("'31-Jan-1992'", "'31-Feb-1992'"), "simulation period"},
        {"truncated", original.substr(0, original.size() / 2), "no end line"},
        {"bad event", replaced("'05-Jan-1992-09'", "'05-Jan-1992-xx'"), "Spray-drift event 1"},
        // No depth is ever assumed: an empty depth field is written as 0.00.
        {"no depth", replaced("wdh = 0.30", "wdh = 0.00"), "water depth (wdh, section 3) is 0.00 m"},
        {"negative depth", replaced("wdh = 0.30", "wdh = -0.3"), "is -0.30 m: it must be greater"},
        {"overflow",
         [&] {
             // A water depth far out of range overflows the cross-section.
             std::string text = replaced("wdh = 0.30", "wdh = 1e300");
             // The replacement has the same 16 characters as the text it replaces, so the rest of
             // the line keeps its layout.
             const std::size_t at = text.find("sisl    = 0.0E+0");
             return text.replace(at, 16, "sisl    = 1.0   ");
         }(),
         "not a finite number"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied so that no output of the previous case remains.
        for (const auto &entry : fs::directory_iterator(m_dir)) {
            fs::remove(entry.path());
        }
        writeText(file("000000012.txw"), c.text);
        fs::copy_file(fixtureDir / "D1.met", file("D1.met"));
        // Input errors give exit code 1; argument errors give 2.
        EXPECT_EQ(run(), 1);
        ASSERT_TRUE(fs::exists(file("000000012.err")));
        EXPECT_FALSE(hasNormalEnd(file("000000012.err")));
        const std::string err = readText(file("000000012.err"));
        EXPECT_NE(err.find("Error: "), std::string::npos);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // A failed run leaves no summary, no concentration file and no partial file.
        EXPECT_FALSE(fs::exists(file("000000012.sum")));
        EXPECT_FALSE(fs::exists(file("000000012.cwa")));
        EXPECT_FALSE(fs::exists(file("000000012.cwa.part")));
    }
}

TEST_F(StandinProgram, missingInputStopsWithAnErrorAndNoNormalEnd)
{
    // The folder is empty, so there is no input.
    EXPECT_EQ(run(), 1);
    ASSERT_TRUE(fs::exists(file("000000012.err")));
    EXPECT_FALSE(hasNormalEnd(file("000000012.err")));
    EXPECT_NE(readText(file("000000012.err")).find("000000012.txw is missing"), std::string::npos);
    EXPECT_FALSE(fs::exists(file("000000012.sum")));
}

TEST_F(StandinProgram, writesTheSummaryOnlyAfterTheErrorFile)
{
    // A summary without a complete error file would pass for a finished run: when the error
    // file cannot be written, no summary may exist.
    copyFixture();
    // A folder at the error file's path makes writing that file fail.
    fs::create_directory(file("000000012.err"));
    EXPECT_EQ(run(), 1);
    EXPECT_FALSE(fs::exists(file("000000012.sum")));
}

TEST_F(StandinProgram, refusesAMissingOrUnsafeRunIdAndAnswersHelpAndVersion)
{
    EXPECT_EQ(run(""), 2);
    EXPECT_EQ(run("../12"), 2);
    // Padded by bytes this would name another file than the one written for it.
    EXPECT_EQ(run("caf\xc3\xa9"), 2);
    // The shell strips the single quotes, so the program receives x"y.
    EXPECT_EQ(run("'x\"y'"), 2);
    EXPECT_EQ(run("--bogus"), 2);
    EXPECT_NE(readText(file("stderr.txt")).find("unknown option --bogus"), std::string::npos);
    EXPECT_EQ(run("12 13"), 2);
    for (const char *option : {"--help", "-h"}) {
        EXPECT_EQ(run(option), 0);
        EXPECT_NE(readText(file("stdout.txt")).find("Exit codes: 0 done"), std::string::npos);
    }
    for (const char *option : {"--version", "-V"}) {
        EXPECT_EQ(run(option), 0);
        EXPECT_EQ(readText(file("stdout.txt")).rfind("keldar_focus ", 0), 0U);
    }
    std::size_t files = 0;
    for (const auto &entry : fs::directory_iterator(m_dir)) {
        files += entry.path().extension() == ".err" ? 1 : 0;
    }
    // Refused arguments and the help and version answers write no error file.
    EXPECT_EQ(files, 0U);
}
