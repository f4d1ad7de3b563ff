/*
 * Tests rendering drift situations into result files and the run-index bookkeeping that numbers
 * those files. The three builders below assemble fixed NL, CTB and FOCUS-like situations whose
 * rendering must equal the golden fixtures byte for byte. The RunIndex tests drive a ResultStore
 * in a fresh TestFolder, always calling startUp before saving. Each save takes the next counter of
 * its family, writes the file into that family's folder and then rewrites QVRrunx.dat. The failure
 * cases check when counters and the index file stay unchanged, and how saveWithLock keeps two
 * stores in one folder apart.
 */
#include "TestFolder.h"

#include "driftcalc/model/ResultFiles.h"
#include "driftcalc/model/Scenarios.h"

#include <gtest/gtest.h>

using namespace qvr;
using qvrtest::fixture;
using qvrtest::readFile;
using qvrtest::TestFolder;
using qvrtest::writeFile;
namespace fs = std::filesystem;

namespace {

// NL situation on the first water body with scenario choices 0 and 0; its rendering is the
// NL0001.dat fixture.
TSituation nlPotato()
{
    TSituation s;
    OpenScenario(s, Family::Nl);
    SelectWaterBody(s, PrepareWaterBodies(Family::Nl).at(0));
    AssembleNL(s, PrepareNLScenarios(), 0, 0);
    return s;
}

// CTB situation built with the arguments 5 and true; its rendering is the CTB0001.dat fixture.
TSituation ctbFruitLeafless()
{
    TSituation s;
    OpenScenario(s, Family::Ctb);
    AssembleCTB(s, 5, true);
    return s;
}

TSituation focusPotatoesNozzles()
{
    TSituation s;
    OpenScenario(s, Family::Focus);
    SelectWaterBody(s, PrepareWaterBodies(Family::Focus).at(1));
    AssembleFocus(s, 14, 4, false);
    return s;
}

// Overwrite callback that always answers no; tests passing it expect the target file not to exist,
// since an existing file would make the save Cancelled.
const ConfirmOverwrite refuse = [](const std::string &) { return false; };

} // namespace

// Each situation goes through situationForSave with its own family before rendering, and the
// fixtures fix every byte, line endings included.
TEST(ResultFile, matchesTheGoldenFilesByteForByte)
{
    EXPECT_EQ(renderResultFile(situationForSave(Family::Nl, nlPotato())),
              readFile(fixture("NL0001.dat")));
    EXPECT_EQ(renderResultFile(situationForSave(Family::Ctb, ctbFruitLeafless())),
              readFile(fixture("CTB0001.dat")));
    EXPECT_EQ(renderResultFile(situationForSave(Family::Focus, focusPotatoesNozzles())),
              readFile(fixture("FCS0001.dat")));
}

TEST(ResultFile, trimsTextsAndNamesFiles)
{
    TSituation s = nlPotato();
    // Leading and trailing spaces and tabs around the crop type must be trimmed, because the
    // expected output is still the untouched NL0001.dat.
    s.Crop.CropType = " \tpotato  ";
    EXPECT_EQ(renderResultFile(s), readFile(fixture("NL0001.dat")));
    // Names are the family folder plus prefix plus a four-digit zero-padded counter, so 42 becomes
    // CTB0042 and 9999 is the widest number shown.
    EXPECT_EQ(resultFileName(Family::Nl, 1), "qvr_nl/NL0001.dat");
    EXPECT_EQ(resultFileName(Family::Ctb, 42), "qvr_ctb/CTB0042.dat");
    EXPECT_EQ(resultFileName(Family::Focus, 9999), "qvr_fcs/FCS9999.dat");
    EXPECT_EQ(bitmapFileName(Family::Nl), "qvr_nl/NLrefin.bmp");
    EXPECT_EQ(bitmapFileName(Family::Focus), "qvr_fcs/FCSlike.bmp");
}

TEST(RunIndex, parsesLineThreeStrictly)
{
    // Rendering and parsing round-trip the three counters unchanged.
    EXPECT_EQ(parseRunIndex(renderRunIndex({1, 2, 3})), (RunCounters{1, 2, 3}));
    // The index is two fixed text lines followed by the counters in CTB, NL, FOCUS order, each
    // line ending in CRLF.
    EXPECT_EQ(renderRunIndex({0, 0, 0}),
              "ULMO Drift Calculator\r\nRun indexes for CTB, NL and FOCUS-like scenarios\r\n0 0 0\r\n");
    // Only the third line is read; LF endings and a missing final line break are also accepted.
    EXPECT_EQ(parseRunIndex("a\nb\n4 5 6\n"), (RunCounters{4, 5, 6}));
    EXPECT_EQ(parseRunIndex("a\nb\n4 5 6"), (RunCounters{4, 5, 6}));
    // Each bad input is rejected: non-numbers, too few or too many values, an empty or missing
    // third line, a negative value, 10000, and a decimal.
    for (const char *bad : {"a\r\nb\r\na b c\r\n", "a\r\nb\r\n1 2\r\n", "a\r\nb\r\n\r\n",
                            "a\r\nb\r\n-1 0 0\r\n", "a\r\nb\r\n1 2 10000\r\n", "a\r\nb\r\n",
                            "a\r\nb\r\n1 2 3 4\r\n", "a\r\nb\r\n1.5 2 3\r\n"})
        EXPECT_FALSE(parseRunIndex(bad).has_value()) << bad;
}

TEST(RunIndex, lifecycleInAnEmptyFolder)
{
    TestFolder folder;
    ResultStore store(folder.path());
    // In an empty folder startUp creates the index with zero counters, reports this once without a
    // beep, and leaves saving possible.
    const Messages startUp = store.startUp();
    ASSERT_EQ(startUp.size(), 1U);
    EXPECT_EQ(startUp[0].text, "No run-index file found;\r\nnew file created.");
    EXPECT_FALSE(startUp[0].beep);
    EXPECT_EQ(store.indexState(), IndexState::Created);
    EXPECT_TRUE(store.savingPossible());
    EXPECT_EQ(readFile(folder.path() / "QVRrunx.dat"), renderRunIndex({0, 0, 0}));

    // The first NL save moves the NL counter from 0 to 1, names the file NL0001.dat and writes {0,
    // 1, 0} to the index.
    const SaveResult first = store.save(Family::Nl, nlPotato(), refuse);
    EXPECT_EQ(first.status, SaveStatus::Written);
    EXPECT_EQ(first.fileName, "qvr_nl/NL0001.dat");
    EXPECT_TRUE(first.indexWritten);
    ASSERT_EQ(first.messages.size(), 1U);
    EXPECT_EQ(first.messages[0].text, "Drift results written to file: \"qvr_nl/NL0001.dat\"");
    EXPECT_FALSE(first.messages[0].beep);
    EXPECT_EQ(readFile(folder.path() / "qvr_nl" / "NL0001.dat"), readFile(fixture("NL0001.dat")));
    EXPECT_EQ(parseRunIndex(readFile(folder.path() / "QVRrunx.dat")), (RunCounters{0, 1, 0}));

    // A second NL save takes 2, while the first CTB save takes 1 from the CTB counter, which is
    // independent of NL.
    EXPECT_EQ(store.save(Family::Nl, nlPotato(), refuse).fileName, "qvr_nl/NL0002.dat");
    EXPECT_EQ(store.save(Family::Ctb, ctbFruitLeafless(), refuse).fileName, "qvr_ctb/CTB0001.dat");
    EXPECT_EQ(readFile(folder.path() / "qvr_ctb" / "CTB0001.dat"), readFile(fixture("CTB0001.dat")));

    // A second start reads the counters back.
    ResultStore again(folder.path());
    // A readable index gives no start-up messages, and the three saves above leave the counters at
    // {1, 2, 0}.
    EXPECT_TRUE(again.startUp().empty());
    EXPECT_EQ(again.indexState(), IndexState::Read);
    EXPECT_EQ(again.counters(), (RunCounters{1, 2, 0}));
    // The FOCUS counter is still 0, so this save takes 1 and the index becomes {1, 2, 1}.
    EXPECT_EQ(again.save(Family::Focus, focusPotatoesNozzles(), refuse).fileName,
              "qvr_fcs/FCS0001.dat");
    EXPECT_EQ(readFile(folder.path() / "qvr_fcs" / "FCS0001.dat"), readFile(fixture("FCS0001.dat")));
    EXPECT_EQ(readFile(folder.path() / "QVRrunx.dat"), renderRunIndex({1, 2, 1}));
}

TEST(RunIndex, asksBeforeOverwritingAnExistingResultFile)
{
    TestFolder folder;
    ResultStore store(folder.path());
    store.startUp();
    // A stray file occupies the name that the next NL save will choose.
    fs::create_directory(folder.path() / "qvr_nl");
    writeFile(folder.path() / "qvr_nl" / "NL0001.dat", "keep me");

    std::string asked;
    // The question carries the file name; answering no cancels without messages and leaves the
    // counter, the stray file and the index untouched.
    const SaveResult cancelled = store.save(Family::Nl, nlPotato(), [&](const std::string &q) {
        asked = q;
        return false;
    });
    EXPECT_EQ(asked, "File \"qvr_nl/NL0001.dat\" unexpectedly appears to exist;\r\ndo you wish to "
                     "overwrite this file?");
    EXPECT_EQ(cancelled.status, SaveStatus::Cancelled);
    EXPECT_TRUE(cancelled.messages.empty());
    EXPECT_EQ(store.counters()[1], 0);
    EXPECT_EQ(readFile(folder.path() / "qvr_nl" / "NL0001.dat"), "keep me");
    EXPECT_EQ(readFile(folder.path() / "QVRrunx.dat"), renderRunIndex({0, 0, 0}));

    // Answering yes overwrites the stray file with the rendered result and advances the NL counter
    // to 1.
    const SaveResult ok = store.save(Family::Nl, nlPotato(), [](const std::string &) { return true; });
    EXPECT_EQ(ok.status, SaveStatus::Written);
    EXPECT_EQ(store.counters()[1], 1);
    EXPECT_EQ(readFile(folder.path() / "qvr_nl" / "NL0001.dat"), readFile(fixture("NL0001.dat")));
}

TEST(RunIndex, refusesPastTheLastIndex)
{
    TestFolder folder;
    // The NL counter starts at 9998, so exactly one more NL save fits the four-digit name.
    writeFile(folder.path() / "QVRrunx.dat", "x\r\ny\r\n0 9998 0\r\n");
    ResultStore store(folder.path());
    EXPECT_TRUE(store.startUp().empty());
    EXPECT_EQ(store.save(Family::Nl, nlPotato(), refuse).fileName, "qvr_nl/NL9999.dat");
    // The next number would be 10000: the save is refused with a beeping message, the counter
    // stays at 9999, and qvr_nl keeps its single file.
    const SaveResult refused = store.save(Family::Nl, nlPotato(), refuse);
    EXPECT_EQ(refused.status, SaveStatus::IndexExhausted);
    ASSERT_EQ(refused.messages.size(), 1U);
    EXPECT_EQ(refused.messages[0].text,
              "Run index exceeds 9999: no savings possible.\r\nSee manual how to proceed.");
    EXPECT_TRUE(refused.messages[0].beep);
    EXPECT_EQ(store.counters()[1], 9999);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path() / "qvr_nl"),
                            fs::directory_iterator()),
              1);
    // Exhaustion is per family: CTB still saves, and the rewritten index keeps NL at 9999.
    EXPECT_EQ(store.save(Family::Ctb, ctbFruitLeafless(), refuse).fileName, "qvr_ctb/CTB0001.dat");
    EXPECT_EQ(readFile(folder.path() / "QVRrunx.dat"), renderRunIndex({1, 9999, 0}));
}

TEST(RunIndex, folderAndWriteErrorsLeaveTheIndexAlone)
{
    TestFolder folder;
    ResultStore store(folder.path());
    store.startUp();
    // A plain file named qvr_nl keeps the family folder from being created, so the save fails with
    // FolderError and the counter stays 0.
    writeFile(folder.path() / "qvr_nl", "a file in the way");
    const SaveResult blocked = store.save(Family::Nl, nlPotato(), refuse);
    EXPECT_EQ(blocked.status, SaveStatus::FolderError);
    ASSERT_EQ(blocked.messages.size(), 1U);
    EXPECT_EQ(blocked.messages[0].text, "File could not be saved:\r\nrequired folder does not "
                                        "exist and could not be created.");
    EXPECT_EQ(store.counters()[1], 0);

    // The result file cannot be written: its name is taken by a folder.
    fs::create_directories(folder.path() / "qvr_fcs" / "FCS0001.dat" / "inside");
    const SaveResult failed =
        store.save(Family::Focus, focusPotatoesNozzles(), [](const std::string &) { return true; });
    EXPECT_EQ(failed.status, SaveStatus::WriteError);
    ASSERT_EQ(failed.messages.size(), 1U);
    EXPECT_EQ(failed.messages[0].text, "Drift results could not be written to file.");
    EXPECT_TRUE(fs::is_directory(folder.path() / "qvr_fcs" / "FCS0001.dat"));
    EXPECT_EQ(readFile(folder.path() / "QVRrunx.dat"), renderRunIndex({0, 0, 0}));

    // The index cannot be rewritten after a save: the result stays, the error is reported.
    fs::remove(folder.path() / "QVRrunx.dat");
    fs::create_directories(folder.path() / "QVRrunx.dat" / "inside");
    // The result file is still written and the status is Written, but indexWritten is false and a
    // second message reports the index failure.
    const SaveResult noIndex = store.save(Family::Ctb, ctbFruitLeafless(), refuse);
    EXPECT_EQ(noIndex.status, SaveStatus::Written);
    EXPECT_FALSE(noIndex.indexWritten);
    ASSERT_EQ(noIndex.messages.size(), 2U);
    EXPECT_EQ(noIndex.messages[1].text, "Run-index file could not be created");
    EXPECT_TRUE(fs::exists(folder.path() / "qvr_ctb" / "CTB0001.dat"));
    EXPECT_TRUE(fs::is_directory(folder.path() / "QVRrunx.dat"));
}

TEST(RunIndex, twoProgramsSavingInOneFolderNeverOverwriteEachOther)
{
    TestFolder folder;
    ResultStore first(folder.path());
    ResultStore second(folder.path());
    // Both stores read the zero index before either of them saves.
    first.startUp();
    second.startUp();
    bool asked = false;
    // Records whether any overwrite question was asked; it must never be.
    const auto ask = [&](const std::string &) {
        asked = true;
        return true;
    };
    EXPECT_EQ(first.saveWithLock(Family::Nl, nlPotato(), ask).fileName, "qvr_nl/NL0001.dat");
    // The second program read the index before the first saved: it takes the next number.
    const SaveResult next = second.saveWithLock(Family::Nl, nlPotato(), ask);
    EXPECT_EQ(next.status, SaveStatus::Written);
    EXPECT_EQ(next.fileName, "qvr_nl/NL0002.dat");
    EXPECT_FALSE(asked);
    EXPECT_EQ(readFile(folder.path() / "QVRrunx.dat"), renderRunIndex({0, 2, 0}));

    // While another program holds the lock nothing is saved.
    {
        // While this RunIndexLock is held in the scope, saving fails with WriteError and
        // indexLockedText, and no NL0003.dat appears.
        const RunIndexLock other(folder.path());
        ASSERT_TRUE(other.held());
        const SaveResult locked = first.saveWithLock(Family::Nl, nlPotato(), ask);
        EXPECT_EQ(locked.status, SaveStatus::WriteError);
        ASSERT_EQ(locked.messages.size(), 1U);
        EXPECT_EQ(locked.messages[0].text, indexLockedText);
        EXPECT_FALSE(fs::exists(folder.path() / "qvr_nl" / "NL0003.dat"));
    }
    // A lock left by a program that was killed does not block saving.
    writeFile(folder.path() / "QVRrunx.lck", "2147483000\n");
    EXPECT_EQ(first.saveWithLock(Family::Nl, nlPotato(), ask).status, SaveStatus::Written);
    EXPECT_FALSE(fs::exists(folder.path() / "QVRrunx.lck"));
}

TEST(RunIndex, unusableIndexTurnsSavingOff)
{
    {
        // An index that cannot be created is not reported as created.
        TestFolder folder;
        // The index would lie in a folder that does not exist, so it cannot be created: the state
        // is NotCreated and there are two messages, the second a beeping warning.
        ResultStore store(folder.path() / "no such folder");
        const Messages m = store.startUp();
        EXPECT_EQ(store.indexState(), IndexState::NotCreated);
        EXPECT_FALSE(store.savingPossible());
        ASSERT_EQ(m.size(), 2U);
        EXPECT_EQ(m[0].text, "Run-index file could not be created");
        EXPECT_EQ(m[1].severity, Severity::Warning);
        EXPECT_TRUE(m[1].beep);
        for (const Message &msg : m)
            EXPECT_EQ(msg.text.find("new file created"), std::string::npos);
        // With saving impossible, save returns SavingImpossible before creating any family folder.
        EXPECT_EQ(store.save(Family::Nl, nlPotato(), refuse).status, SaveStatus::SavingImpossible);
        EXPECT_FALSE(fs::exists(folder.path() / "qvr_nl"));
    }
    {
        // An index that cannot be opened.
        TestFolder folder;
        // A folder in place of the index file makes it Unreadable: one message without a beep,
        // then a beeping one saying saving is off.
        fs::create_directories(folder.path() / "QVRrunx.dat");
        ResultStore store(folder.path());
        const Messages m = store.startUp();
        EXPECT_EQ(store.indexState(), IndexState::Unreadable);
        EXPECT_FALSE(store.savingPossible());
        ASSERT_EQ(m.size(), 2U);
        EXPECT_EQ(m[0].text, "Run-index file could not be read");
        EXPECT_FALSE(m[0].beep);
        EXPECT_EQ(m[1].text,
                  "Run-index file could not be opened:\r\nsaving data files will not be possible.");
        EXPECT_TRUE(m[1].beep);
    }
    // Each malformed content, the empty file included, gives Malformed with two messages and turns
    // saving off, and the file is left exactly as written.
    for (const char *bad : {"a\r\nb\r\na b c\r\n", "a\r\nb\r\n1 2\r\n", "", "a\r\nb\r\n-1 0 0\r\n"}) {
        TestFolder folder;
        writeFile(folder.path() / "QVRrunx.dat", bad);
        ResultStore store(folder.path());
        const Messages m = store.startUp();
        EXPECT_EQ(store.indexState(), IndexState::Malformed) << bad;
        EXPECT_FALSE(store.savingPossible());
        EXPECT_EQ(m.size(), 2U);
        EXPECT_EQ(readFile(folder.path() / "QVRrunx.dat"), bad);
    }
}
