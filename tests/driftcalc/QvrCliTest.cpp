/*
 * Tests the qvr command-line front end by calling runQvrCli in-process with an argument vector and
 * string streams, then checking the exit code and the text written to each stream. The run helper
 * gathers those three results into a CliRun, so each test reads one value. The tests cover the
 * drift, zone, save, list, tables and batch commands, comparing output with fixture files or with
 * the model functions the program is built on. One test starts the built binary through the shell
 * to check that the process exit status matches the in-process code. Save tests use a TestFolder
 * as the working directory, and calls within one test share its run-index file QVRrunx.dat.
 */
#include "TestFolder.h"

#include "driftcalc/cli/QvrCli.h"
#include "driftcalc/model/Format.h"
#include "driftcalc/model/ResultFiles.h"
#include "driftcalc/model/Scenarios.h"

#include <gtest/gtest.h>

#include <sstream>
#include <sys/wait.h>
#include <cstdlib>

using namespace qvr;
using qvr::cli::runQvrCli;
using qvrtest::fixture;
using qvrtest::readFile;
using qvrtest::TestFolder;
using qvrtest::writeFile;

namespace {

// Result of one in-process run. The -1 in code is only a default, because run always overwrites
// it.
struct CliRun
{
    int code = -1;
    std::string out;
    std::string err;
};

// Each call gets fresh streams, so text from an earlier run never appears in a later result. This
// overload passes no input stream; the batch test that reads "-" calls the four-argument runQvrCli
// itself.
CliRun run(const std::vector<std::string> &args)
{
    std::ostringstream out;
    std::ostringstream err;
    CliRun r;
    r.code = runQvrCli(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

} // namespace

// The text output pads each label to one column width and puts the value, then the distance range
// in brackets. find is used instead of equality so the other lines of the report do not matter.
TEST(QvrCli, driftTextMirrorsTheWindow)
{
    const CliRun r = run({"drift", "nl", "--crop", "potato"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("surface water (B-C):  2.2  [2.125 - 3.125 m]\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("bank-to-bank (A-D):   6.4  [0.625 - 4.625 m]\n"), std::string::npos)
        << r.out;
    EXPECT_TRUE(r.err.empty());
}

// For each NL crop type and each of its techniques, the same situation is built through the model
// with the first NL water body. The CLI call names no water body, so JSON text and kv output must
// match formatDrift and renderResultFile for that default.
TEST(QvrCli, driftJsonGivesValueAndTextForEveryNlSituation)
{
    const WorkingCropTable working = PrepareNLScenarios();
    for (int type = 0; type < nlCropTypeCount; ++type) {
        for (int n = 0; n < nlCropTypes[static_cast<std::size_t>(type)].techniques; ++n) {
            TSituation s;
            OpenScenario(s, Family::Nl);
            SelectWaterBody(s, PrepareWaterBodies(Family::Nl).at(0));
            AssembleNL(s, working, type, n);
            const CliRun r = run({"drift", "nl", "--crop", std::to_string(type), "--technique",
                               std::to_string(n), "--format", "json"});
            ASSERT_EQ(r.code, 0) << r.err;
            EXPECT_NE(r.out.find("\"surface\": {\"value\": "), std::string::npos);
            EXPECT_NE(r.out.find("\"text\": \"" + formatDrift(s.SurfaceWaterDrift) + "\""),
                      std::string::npos)
                << r.out;
            EXPECT_NE(r.out.find("\"bankToBank\": {\"value\": "), std::string::npos);
            EXPECT_NE(r.out.find("\"text\": \"" + formatDrift(s.BankToBankDrift) + "\""),
                      std::string::npos);
            const CliRun kv = run({"drift", "nl", "--crop", std::to_string(type), "--technique",
                                std::to_string(n), "--format", "kv"});
            EXPECT_EQ(kv.out, renderResultFile(s));
        }
    }
    // JSON prints the raw value at full double precision, while "text" holds the rounded display
    // form ("10") and "range" holds the bracketed distances.
    const CliRun winter = run({"drift", "focus", "--crop", "cereals, winter", "--format", "json"});
    EXPECT_NE(winter.out.find("\"surface\": {\"value\": 10.112966788056685, \"text\": \"10\", "
                              "\"range\": \"[1.000 - 2.000 m]\"}"),
              std::string::npos)
        << winter.out;
}

// Names are matched regardless of case and surrounding blanks ("  POTATOES " finds potatoes), and
// a technique name keeps its leading "+". Index 14, technique 4 and water 1 name the same
// selection, so both runs give byte-identical kv output equal to the FCS0001 fixture.
TEST(QvrCli, selectsByNameOrIndex)
{
    const CliRun byName = run({"drift", "focus", "--crop", "  POTATOES ", "--technique",
                            "+Drift Reducing Nozzles", "--water", "Stream (FOCUS-like)", "--format",
                            "kv"});
    ASSERT_EQ(byName.code, 0) << byName.err;
    EXPECT_EQ(byName.out, readFile(fixture("FCS0001.dat")));
    const CliRun byIndex = run({"drift", "focus", "--crop", "14", "--technique", "4", "--water", "1",
                             "--format", "kv"});
    EXPECT_EQ(byIndex.out, byName.out);
    const CliRun ctb = run({"drift", "ctb", "--crop", "fruit trees; conventional", "--stage",
                         "leafless", "--format", "kv"});
    EXPECT_EQ(ctb.out, readFile(fixture("CTB0001.dat")));
    // In the nl family, "Fruit Trees" plus a stage resolves to the stage-specific crop row, and
    // that crop switches the distance label to "from last crop row".
    const CliRun fruit = run({"drift", "nl", "--crop", "Fruit Trees", "--stage", "leafless"});
    EXPECT_EQ(fruit.code, 0) << fruit.err;
    EXPECT_NE(fruit.out.find("crop type:            fruit trees, leafless\n"), std::string::npos);
    EXPECT_NE(fruit.out.find("surface water (B-C):  17  [4.500 - 5.500 m]\n"), std::string::npos)
        << fruit.out;
    EXPECT_NE(fruit.out.find("distance from last crop row\n"), std::string::npos);
    // Stage in-leaf with the fruit trees name selects the same row as crop index 4.
    EXPECT_EQ(run({"drift", "nl", "--crop", "fruit trees", "--stage", "in-leaf", "--format", "kv"})
                  .out,
              run({"drift", "nl", "--crop", "4", "--format", "kv"}).out);
    // The "--stage=leafless" form is accepted as well as a separate value.
    const CliRun ctbText = run({"drift", "ctb", "--crop", "5", "--stage=leafless"});
    EXPECT_NE(ctbText.out.find("spray drift [% of applied dosage]:  17\n"), std::string::npos)
        << ctbText.out;
}

// Each case gives arguments, the expected exit code and a substring that stderr must contain. Here
// code 2 marks bad or unknown input and options that do not fit the command; code 3 marks inputs
// the model cannot compute, such as a focus crop taller than 1 m.
TEST(QvrCli, reportsErrorsWithTheirExitCodes)
{
    struct Case { std::vector<std::string> args; int code; const char *err; };
    const std::vector<Case> cases = {
        {{}, 2, "no command"},
        {{"drift"}, 2, "drift needs"},
        {{"drift", "nl"}, 2, "--crop is required"},
        {{"drift", "nl", "--crop", "potato", "--bogus"}, 2, "unknown option --bogus"},
        {{"drift", "nl", "--crop", "potato", "--format", "xml"}, 2, "--format"},
        {{"drift", "nl", "--crop", "maize"}, 2, "unknown crop \"maize\""},
        {{"drift", "nl", "--crop", "7"}, 2, "unknown crop"},
        {{"drift", "nl", "--crop", "potato", "--technique", "9"}, 2, "unknown technique"},
        {{"drift", "focus", "--crop", "potatoes", "--water", "ditch (Dutch std.)"}, 2,
         "unknown water body"},
        {{"drift", "ctb", "--crop", "0", "--stage", "green"}, 2, "--stage"},
        {{"drift", "nl", "--crop", "potato", "--stage", "leafless"}, 2, "fruit trees only"},
        {{"drift", "nl", "--crop", "fruit trees, in leaf", "--stage", "leafless"}, 2,
         "contradicts"},
        {{"drift", "focus", "--crop", "maize"}, 3, "Crop is too high (>1m)"},
        {{"zone", "nl", "--crop", "potato", "--limit", "1.0abc"}, 2, "Enter a valid drift value"},
        {{"zone", "focus", "--crop", "maize", "--limit", "1"}, 3, "No best fitting crop"},
        {{"zone", "ctb", "--crop", "0", "--limit", "1"}, 2, "unknown family"},
        {{"drift", "nl", "--crop", "potato", "--limit", "x"}, 2,
         "option --limit does not apply to drift"},
        {{"list", "ctb", "--dir", "x"}, 2, "option --dir does not apply to list"},
        {{"zone", "nl", "--crop", "potato", "--limit"}, 2, "--limit needs a value"},
        {{"bogus", "--help"}, 2, "unknown command \"bogus\""},
    };
    for (const Case &c : cases) {
        const CliRun r = run(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // Both "zone --help" and "-h zone" print usage for zone alone. rfind with position 0 checks
    // that the output starts with the usage line.
    for (const auto &args : {std::vector<std::string>{"zone", "--help"},
                             std::vector<std::string>{"-h", "zone"}}) {
        const CliRun help = run(args);
        EXPECT_EQ(help.code, 0);
        EXPECT_EQ(help.out.rfind("Usage:\n  qvr-cli zone   nl|focus", 0), 0u) << help.out;
        EXPECT_EQ(help.out.find("qvr-cli drift"), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("Exit codes: 0 done"), std::string::npos) << help.out;
    }
    // When no drift can be computed, the JSON "surface" object holds a null value, the text "xxx"
    // and no range key.
    const CliRun maize = run({"drift", "focus", "--crop", "maize", "--format", "json"});
    EXPECT_NE(maize.out.find("\"surface\": {\"value\": null, \"text\": \"xxx\"}"),
              std::string::npos)
        << maize.out;
}

// A leading blank in the limit is accepted. With potato, a limit of 5 gives 0.125 m plus the
// overhang note. A limit of 1 gives 1.785, and 0.01 gives a null value with the text ">24.6". In
// the focus family, winter cereals with a limit of 20 gives "< 0". --exact adds an "exactX" field.
TEST(QvrCli, zoneGivesTheWindowText)
{
    const CliRun text = run({"zone", "nl", "--crop", "potato", "--limit", " 5.0"});
    EXPECT_EQ(text.code, 0) << text.err;
    EXPECT_NE(text.out.find("required crop free zone [m]:  0.125\n"), std::string::npos);
    EXPECT_NE(text.out.find("Edge of crop hangs over top of bank.\n"), std::string::npos);

    const CliRun found = run({"zone", "nl", "--crop", "potato", "--limit", "1", "--format", "json"});
    EXPECT_NE(found.out.find("{\"zone\": {\"value\": 1.785"),
              std::string::npos)
        << found.out;
    EXPECT_NE(found.out.find("\"text\": \"1.785\"}"), std::string::npos);
    const CliRun far = run({"zone", "nl", "--crop", "potato", "--limit", "0.01", "--format", "json"});
    EXPECT_NE(far.out.find("{\"zone\": {\"value\": null, \"text\": \">24.6\"}"), std::string::npos)
        << far.out;
    const CliRun none = run({"zone", "focus", "--crop", "cereals, winter", "--limit", "20",
                          "--format", "json"});
    EXPECT_NE(none.out.find("{\"zone\": {\"value\": null, \"text\": \"< 0\"}"), std::string::npos)
        << none.out;
    const CliRun exact = run({"zone", "nl", "--crop", "potato", "--limit", "1", "--exact", "--format",
                           "json"});
    EXPECT_NE(exact.out.find("\"exactX\": 3.15"), std::string::npos) << exact.out;
}

// Save exit codes seen here: 0 written, 6 target file exists, 5 index counter full, 4 index
// unreadable or folder missing, 3 model cannot compute, 2 no --dir. The first save finds no index,
// reports that on stderr, writes NL0001.dat and leaves the middle (nl) counter at 1.
TEST(QvrCli, saveFollowsTheRunIndex)
{
    TestFolder folder;
    const std::string dir = folder.path().string();
    const std::vector<std::string> potato = {"save", "nl", "--crop", "potato", "--dir", dir};
    const CliRun first = run(potato);
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_NE(first.err.find("No run-index file found"), std::string::npos);
    EXPECT_EQ(readFile(folder.path() / "qvr_nl" / "NL0001.dat"), readFile(fixture("NL0001.dat")));
    EXPECT_EQ(readFile(folder.path() / "QVRrunx.dat"), renderRunIndex({0, 1, 0}));

    // A file already at the next number makes the save fail with 6 without touching that file or
    // advancing the index.
    writeFile(folder.path() / "qvr_nl" / "NL0002.dat", "keep");
    const CliRun exists = run(potato);
    EXPECT_EQ(exists.code, 6);
    EXPECT_NE(exists.err.find("qvr_nl/NL0002.dat"), std::string::npos) << exists.err;
    EXPECT_EQ(readFile(folder.path() / "qvr_nl" / "NL0002.dat"), "keep");
    EXPECT_EQ(readFile(folder.path() / "QVRrunx.dat"), renderRunIndex({0, 1, 0}));

    std::vector<std::string> overwrite = potato;
    overwrite.push_back("--overwrite");
    // --overwrite replaces NL0002.dat, and its body equals the NL0001 fixture, so the file
    // contents do not carry the run number.
    EXPECT_EQ(run(overwrite).code, 0);
    EXPECT_EQ(readFile(folder.path() / "qvr_nl" / "NL0002.dat"), readFile(fixture("NL0001.dat")));

    // 9999 in the nl counter gives exit code 5 and leaves the index text byte-for-byte unchanged.
    writeFile(folder.path() / "QVRrunx.dat", "a\r\nb\r\n0 9999 0\r\n");
    const CliRun full = run(potato);
    EXPECT_EQ(full.code, 5);
    EXPECT_EQ(readFile(folder.path() / "QVRrunx.dat"), "a\r\nb\r\n0 9999 0\r\n");

    // An index with non-numeric counters gives exit code 4, and the program does not replace it
    // with a new index.
    writeFile(folder.path() / "QVRrunx.dat", "a\r\nb\r\nnot numbers\r\n");
    const CliRun broken = run(potato);
    EXPECT_EQ(broken.code, 4);
    EXPECT_NE(broken.err.find("Run-index file could not be read"), std::string::npos);
    EXPECT_EQ(broken.err.find("new file created"), std::string::npos);

    // A model error exits with 3 and leaves no QVRrunx.lck behind.
    EXPECT_EQ(run({"save", "focus", "--crop", "maize", "--dir", dir}).code, 3);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "QVRrunx.lck"));
    EXPECT_EQ(run({"save", "nl", "--crop", "potato"}).code, 2);
    EXPECT_EQ(run({"save", "nl", "--crop", "potato", "--dir", dir + "/missing"}).code, 4);
}

// With --output, the result goes to that one path and no run index is created. "-" sends the same
// file body to stdout.
TEST(QvrCli, saveToAnOutputFileLeavesTheIndexAlone)
{
    TestFolder folder;
    const auto file = folder.path() / "one.dat";
    const CliRun r = run({"save", "ctb", "--crop", "fruit trees; conventional", "--stage", "leafless",
                       "--output", file.string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(readFile(file), readFile(fixture("CTB0001.dat")));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "QVRrunx.dat"));
    const CliRun toStdout = run({"save", "nl", "--crop", "potato", "--output", "-"});
    EXPECT_EQ(toStdout.out, readFile(fixture("NL0001.dat")));
}

// Lists print "index<TAB>name" lines. The 48 in the line count matches the 48 focus crop rows that
// the window test shows in its table.
TEST(QvrCli, listsAndTables)
{
    const CliRun crops = run({"list", "focus-crops"});
    EXPECT_EQ(crops.code, 0);
    EXPECT_NE(crops.out.find("26\tappln, hand (crop < 50 cm)\n"), std::string::npos);
    const CliRun techniques = run({"list", "techniques", "--family", "focus", "--crop", "potatoes"});
    EXPECT_NE(techniques.out.find("5\t+dr.red.nozz. & air assist.\n"), std::string::npos);
    const CliRun tables = run({"tables", "focus"});
    EXPECT_EQ(std::count(tables.out.begin(), tables.out.end(), '\n'), 1 + 48 + 1 + 1 + 3);
    const CliRun help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("fruit trees; 6m crop-free"), std::string::npos);
    EXPECT_NE(run({"--version"}).out.find("qvr-cli"), std::string::npos);
}

TEST(QvrCli, batchPrintsOneLinePerInputLineAndGoesOnAfterErrors)
{
    TestFolder folder;
    const auto input = folder.path() / "in.csv";
    writeFile(input, "family,crop,technique,water,stage,limit\r\n"
                     "nl,potato,,,,\r\n"
                     "# a comment\r\n"
                     "focus,\"cereals, winter\",,0,,20\r\n"
                     "nl,tulip,,,,\r\n"
                     "ctb,\"fruit trees; conventional\",,,leafless,\r\n"
                     "nl,potato,,,,abc\r\n"
                     "focus,maize,,,,\r\n"
                     "nl,\"potato\r\n");
    const CliRun text = run({"batch", input.string()});
    EXPECT_EQ(text.code, 2);
    EXPECT_EQ(text.out, "2\tdrift\t2.2\t6.4\n"
                        "4\tzone\t< 0\n"
                        "5\terror\t2\tunknown crop \"tulip\"; valid crops:   0  potato   1  flower "
                        "bulb   2  sugar beet   3  cereals   4  fruit trees, in leaf   5  fruit "
                        "trees, leafless   6  bare soil\n"
                        "6\tdrift\t17\t0.00\n"
                        "7\terror\t2\tEnter a valid drift value first (i.e. floating point value)\n"
                        "8\terror\t3\tNo best fitting crop available. Crop is too high (>1m) to "
                        "estimate spray drift.\n"
                        "9\terror\t2\tunbalanced quotes\n");

    std::istringstream in("nl,potato,,,,1\n");
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runQvrCli({"batch", "-", "--format", "json"}, in, out, err), 0);
    EXPECT_EQ(out.str(), "{\"line\": 1, \"zone\": {\"value\": 1.7850000000000001, \"text\": "
                         "\"1.785\"}, \"limit\": 1, \"messages\": []}\n");
}

// Naming a folder as batch input fails with 4 and writes nothing to stdout.
TEST(QvrCli, batchOnAFolderIsAnError)
{
    TestFolder folder;
    const CliRun onFolder = run({"batch", folder.path().string()});
    EXPECT_EQ(onFolder.code, 4);
    EXPECT_NE(onFolder.err.find("it is a folder"), std::string::npos) << onFolder.err;
    EXPECT_EQ(onFolder.out, "");
}

// Runs the built qvr-cli through the shell with stdout and stderr redirected into files in the
// test folder. WIFEXITED/WEXITSTATUS decode the wait status, and -1 stands for a process that did
// not exit normally.
TEST(QvrCli, programReturnsTheExitCodes)
{
    TestFolder folder;
    const std::string program = std::string(KELDAR_BIN_DIR) + "/qvr-cli";
    auto status = [&](const std::string &args) {
        const std::string command = "'" + program + "' " + args + " > '" +
                                    (folder.path() / "out.txt").string() + "' 2> '" +
                                    (folder.path() / "err.txt").string() + "'";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    EXPECT_EQ(status("drift nl --crop potato --format json"), 0);
    EXPECT_NE(readFile(folder.path() / "out.txt").find("\"text\": \"2.2\""), std::string::npos);
    EXPECT_EQ(status("drift focus --crop maize"), 3);
    EXPECT_NE(readFile(folder.path() / "err.txt").find("Crop is too high"), std::string::npos);
    EXPECT_EQ(status("drift"), 2);
    // "nan" is rejected as a limit with the same usage code 2.
    EXPECT_EQ(status("zone nl --crop potato --limit nan"), 2);
}

// A lock file that is already present makes the save fail with 4 and mention the lock. No index is
// written, and the lock file this run did not create is left in place.
TEST(QvrCli, saveWaitsForALockedIndexAndThenGivesUp)
{
    TestFolder folder;
    writeFile(folder.path() / "QVRrunx.lck", "");
    const CliRun locked = run({"save", "nl", "--crop", "potato", "--dir", folder.path().string()});
    EXPECT_EQ(locked.code, 4);
    EXPECT_NE(locked.err.find("locked"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "QVRrunx.dat"));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "QVRrunx.lck"));
}
