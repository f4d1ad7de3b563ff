/*
 * Drives the Qt windows of the drift calculator: each fixture builds an AppContext on a fresh
 * TestFolder with a RecordingFeedback, so messages, beeps, confirmation questions and opened URLs
 * are recorded instead of shown. SetUp runs EntryWindow::firstActivation, so each fixture test
 * starts after the run-index check and the message it leaves. Helpers find child widgets by object
 * name, read the text of line edits or labels, and simulate combo choices and mouse clicks. Tests
 * check shown texts, enabled and hidden states, context->situation and files written into the
 * folder against fixtures. The last tests cover the work-folder choice and the GUI binary
 * answering --help and --version without a display, and main selects the offscreen platform.
 */
#include "TestFolder.h"

#include "driftcalc/model/ResultFiles.h"
#include "driftcalc/ui/AppContext.h"
#include "driftcalc/ui/CtbWindow.h"
#include "driftcalc/ui/EntryWindow.h"
#include "driftcalc/ui/Feedback.h"
#include "driftcalc/ui/ScenarioWindow.h"
#include "driftcalc/ui/TablesWindow.h"
#include "driftcalc/ui/ZoneDialog.h"
#include "manual/ContextHelp.h"
#include "manual/HelpWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <utility>

using namespace qvr;
using namespace qvr::ui;
using qvrtest::fixture;
using qvrtest::readFile;
using qvrtest::TestFolder;

namespace {

/// Records what the windows would show or sound.
class RecordingFeedback : public Feedback
{
public:
    void beep() override { ++beeps; }
    // beepsBefore records how many beeps came before each message, so a test can tell whether a
    // beep sounded ahead of a message (value 1 for the first message) or not at all.
    void show(QWidget *, const Message &message) override
    {
        shown.push_back(message);
        beepsBefore.push_back(beeps);
    }
    // Queued answers are used front first. With an empty queue every question is declined, so a
    // test that queues nothing never lets a window overwrite a file.
    bool confirm(QWidget *, const QString &text, ConfirmButtons buttons) override
    {
        questions.push_back(text);
        questionButtons.push_back(buttons);
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Records the URL and reports success, so a window never takes the failure path when opening
    // help.
    bool openUrl(const QUrl &url) override
    {
        urls.push_back(url);
        return true;
    }

    std::vector<std::string> texts() const
    {
        std::vector<std::string> list;
        for (const Message &m : shown)
            list.push_back(m.text);
        return list;
    }
    // Resets messages, beeps and questions but keeps questionButtons, answers and urls.
    // questionButtons[0] is therefore the first question asked since SetUp, not since the last
    // clear.
    void clear()
    {
        shown.clear();
        beepsBefore.clear();
        questions.clear();
        beeps = 0;
    }

    int beeps = 0;
    std::vector<Message> shown;
    std::vector<int> beepsBefore;
    std::vector<QString> questions;
    std::vector<ConfirmButtons> questionButtons;
    std::deque<bool> answers;
    std::vector<QUrl> urls;
};

class QvrWindows : public ::testing::Test
{
protected:
    // context needs folder and feedback, which are declared and built before it, and entry needs
    // context. firstActivation creates the run index in the empty folder and leaves its message in
    // feedback.
    void SetUp() override
    {
        context = std::make_unique<AppContext>(folder.path(), feedback);
        entry = std::make_unique<EntryWindow>(*context);
        entry->firstActivation();
    }

    // A missing widget is reported with its object name, and the caller gets nullptr.
    template <typename T> T *find(QWidget &window, const char *name)
    {
        T *w = window.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Looks for a line edit first, then a label, with that name. If neither exists, the test fails
    // and an empty string is returned.
    QString text(QWidget &window, const char *name)
    {
        if (auto *edit = window.findChild<QLineEdit *>(QString::fromLatin1(name)))
            return edit->text();
        if (auto *label = window.findChild<QLabel *>(QString::fromLatin1(name)))
            return label->text();
        ADD_FAILURE() << "no text control " << name;
        return {};
    }
    // QComboBox::setCurrentIndex does not emit activated, which Qt sends only for user choices.
    // The signal is emitted by hand so the window reacts as it would to a user selection.
    void activate(QWidget &window, const char *combo, int index)
    {
        QComboBox *box = find<QComboBox>(window, combo);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // Clicking a disabled button would silently do nothing, so the helper stops with a named
    // failure first.
    void click(QWidget &window, const char *name)
    {
        QAbstractButton *b = find<QAbstractButton>(window, name);
        ASSERT_TRUE(b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Members are destroyed in reverse order, so the windows go before the context, and the
    // feedback and folder outlive both.
    TestFolder folder;
    RecordingFeedback feedback;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<EntryWindow> entry;
};

} // namespace

// Creating the index shows one message with no beep. A second firstActivation adds no message, so
// the check runs only once per window. The "&" in the button text marks its keyboard mnemonic.
TEST_F(QvrWindows, firstActivationCreatesTheRunIndexWithoutBeep)
{
    ASSERT_EQ(feedback.texts(), std::vector<std::string>{"No run-index file found;\r\nnew file created."});
    EXPECT_EQ(feedback.beeps, 0);
    EXPECT_TRUE(context->store.savingPossible());
    entry->firstActivation();
    EXPECT_EQ(feedback.shown.size(), 1U);
    EXPECT_EQ(entry->findChild<QPushButton *>(QStringLiteral("btnUserDef"))->isVisible(), false);
    EXPECT_EQ(entry->findChild<QPushButton *>(QStringLiteral("btnInfo"))->text(),
              QStringLiteral("General &info"));
}

// The NL window opens on potato and its first technique. Drift fields carry a leading blank, the
// water body combo is disabled because NL uses a fixed water body, and crop items also begin with
// a blank.
TEST_F(QvrWindows, nlWindowShowsPotatoOnOpening)
{
    ScenarioWindow &nl = entry->prepareNl();
    EXPECT_EQ(nl.objectName(), QStringLiteral("frmNLdrift"));
    EXPECT_EQ(text(nl, "edtSWdrift"), QStringLiteral(" 2.2"));
    EXPECT_EQ(text(nl, "edtBTBdrift"), QStringLiteral(" 6.4"));
    EXPECT_EQ(text(nl, "lblSWrange"), QStringLiteral("[2.125 - 3.125 m]"));
    EXPECT_EQ(text(nl, "lblBTBrange"), QStringLiteral("[0.625 - 4.625 m]"));
    EXPECT_EQ(text(nl, "lblDisFrom"), QStringLiteral("distance from last nozzle"));
    EXPECT_FALSE(find<QComboBox>(nl, "cmbWBody")->isEnabled());
    EXPECT_TRUE(find<QComboBox>(nl, "cmbApplic")->isEnabled());
    EXPECT_EQ(find<QComboBox>(nl, "cmbApplic")->count(), 6);
    EXPECT_EQ(find<QComboBox>(nl, "cmbCrops")->itemText(1), QStringLiteral(" flower bulb"));
    EXPECT_EQ(text(nl, "lblE"), QStringLiteral("0.750"));
    EXPECT_EQ(text(nl, "lblW2"), QStringLiteral("fixed (0.4m)"));
    EXPECT_EQ(context->situation.DriftCase, caseNlRefined);
}

// Technique 1 raises drift to 4.3 and 11. Crop 4 hides the A and G labels, retitles B as sprayer
// to top of bank, switches the distance label and disables the technique combo. Going back to crop
// 0 shows A again.
TEST_F(QvrWindows, aSelectionChangesTheShownDrift)
{
    ScenarioWindow &nl = entry->prepareNl();
    activate(nl, "cmbApplic", 1);
    EXPECT_EQ(text(nl, "edtSWdrift"), QStringLiteral(" 4.3"));
    EXPECT_EQ(text(nl, "edtBTBdrift"), QStringLiteral(" 11"));

    activate(nl, "cmbCrops", 4);
    EXPECT_EQ(text(nl, "edtSWdrift"), QStringLiteral(" 6.8"));
    EXPECT_EQ(text(nl, "edtBTBdrift"), QStringLiteral(" 7.5"));
    EXPECT_TRUE(find<QLabel>(nl, "lblA")->isHidden());
    EXPECT_TRUE(find<QLabel>(nl, "lblG")->isHidden());
    EXPECT_EQ(text(nl, "lblB"), QStringLiteral("1.500"));
    EXPECT_EQ(find<QLabel>(nl, "lblB")->toolTip(), QStringLiteral("sprayer to top of bank"));
    EXPECT_EQ(text(nl, "lblDisFrom"), QStringLiteral("distance from last crop row"));
    EXPECT_FALSE(find<QComboBox>(nl, "cmbApplic")->isEnabled());
    activate(nl, "cmbCrops", 0);
    EXPECT_FALSE(find<QLabel>(nl, "lblA")->isHidden());

    // In the CTB window, crop 5 gives 7.0 in leaf and 17 leafless, and the stage is stored in the
    // situation. Crop 2 disables the leafless button and resets the stage to "undefined".
    CtbWindow &ctb = entry->prepareCtb();
    activate(ctb, "cmbCTBcrops", 5);
    EXPECT_EQ(text(ctb, "edtCTBdrift"), QStringLiteral(" 7.0"));
    click(ctb, "rbtLeafless");
    EXPECT_EQ(text(ctb, "edtCTBdrift"), QStringLiteral(" 17"));
    EXPECT_EQ(context->situation.Crop.CropStage, "leafless");
    activate(ctb, "cmbCTBcrops", 2);
    EXPECT_EQ(text(ctb, "edtCTBdrift"), QStringLiteral(" 0.80"));
    EXPECT_FALSE(find<QRadioButton>(ctb, "rbtLeafless")->isEnabled());
    EXPECT_EQ(context->situation.Crop.CropStage, "undefined");
}

// Opening focus names the best fitting crop with a beep ahead of the message. The window shows 28
// crops and an enabled water body combo, and it hides the bank-to-bank field and the A letter.
TEST_F(QvrWindows, focusWindowNamesTheBestFittingCrop)
{
    feedback.clear();
    ScenarioWindow &focus = entry->prepareFocus();
    EXPECT_EQ(focus.objectName(), QStringLiteral("frmFocus"));
    ASSERT_EQ(feedback.texts(), std::vector<std::string>{"Best fitting crop: cereals"});
    EXPECT_EQ(feedback.beeps, 1);
    EXPECT_EQ(feedback.beepsBefore[0], 1);
    EXPECT_EQ(context->situation.DriftCase, caseFocusStandard);
    EXPECT_EQ(find<QComboBox>(focus, "cmbCrops")->count(), 28);
    EXPECT_TRUE(find<QComboBox>(focus, "cmbWBody")->isEnabled());
    EXPECT_TRUE(find<QLineEdit>(focus, "edtBTBdrift")->isHidden());
    EXPECT_TRUE(find<QLabel>(focus, "lblLetterA")->isHidden());
    EXPECT_EQ(text(focus, "lblDisFrom"), QStringLiteral("distance from edge of crop"));
    EXPECT_EQ(text(focus, "lblSWrange"), QStringLiteral("[1.000 - 2.000 m]"));

    // Reopening with the check box ticked unticks it and names no crop.
    find<QCheckBox>(focus, "chkReduced")->setChecked(true);
    feedback.clear();
    entry->prepareFocus();
    EXPECT_FALSE(find<QCheckBox>(focus, "chkReduced")->isChecked());
    EXPECT_TRUE(feedback.shown.empty());
    EXPECT_EQ(text(focus, "edtSWdrift"), QStringLiteral(" 10"));
}

// Crop 8 has no best fitting crop, so the window shows one error with a beep. It puts "xxx" in
// both drift fields and in lblA, keeps the previous range label, and disables saving, zone
// calculation and bitmap until a computable crop (14 here) is chosen.
TEST_F(QvrWindows, cropWithoutEquivalentShowsNoDrift)
{
    ScenarioWindow &focus = entry->prepareFocus();
    const QString range = text(focus, "lblSWrange");
    feedback.clear();
    activate(focus, "cmbCrops", 8);
    ASSERT_EQ(feedback.shown.size(), 1U);
    EXPECT_EQ(feedback.shown[0].text,
              "No best fitting crop available.\r\nCrop is too high (>1m) to estimate spray drift.");
    EXPECT_EQ(feedback.shown[0].severity, Severity::Error);
    EXPECT_EQ(feedback.beeps, 1);
    EXPECT_EQ(text(focus, "edtSWdrift"), QStringLiteral(" xxx"));
    EXPECT_EQ(text(focus, "edtBTBdrift"), QStringLiteral(" xxx"));
    EXPECT_EQ(text(focus, "lblSWrange"), range);
    EXPECT_FALSE(find<QPushButton>(focus, "btnSave")->isEnabled());
    EXPECT_FALSE(find<QPushButton>(focus, "btnCalcZone")->isEnabled());
    EXPECT_FALSE(find<QPushButton>(focus, "btnBitmap")->isEnabled());
    EXPECT_EQ(find<QComboBox>(focus, "cmbApplic")->itemText(0), QStringLiteral(" (undef)"));
    EXPECT_EQ(text(focus, "lblA"), QStringLiteral("xxx"));
    EXPECT_EQ(text(focus, "lblH"), QStringLiteral("1.800"));

    // A water body change repeats no crop message.
    feedback.clear();
    activate(focus, "cmbWBody", 2);
    EXPECT_TRUE(feedback.shown.empty());
    activate(focus, "cmbCrops", 14);
    EXPECT_TRUE(find<QPushButton>(focus, "btnSave")->isEnabled());
}

// After crop 14 and the reduced-drift check box, the technique combo offers 6 entries. Choosing
// entry 4 switches to the extended case, stores the technique name in lower case and shows no
// message. A water body change keeps the technique and recomputes drift, and crop 1 leaves a
// single disabled entry.
TEST_F(QvrWindows, extendedTechniquesStaySelected)
{
    ScenarioWindow &focus = entry->prepareFocus();
    activate(focus, "cmbCrops", 14);
    click(focus, "chkReduced");
    QComboBox *applic = find<QComboBox>(focus, "cmbApplic");
    EXPECT_EQ(applic->count(), 6);
    EXPECT_TRUE(applic->isEnabled());
    feedback.clear();
    activate(focus, "cmbApplic", 4);
    EXPECT_EQ(applic->currentIndex(), 4);
    EXPECT_EQ(context->situation.DriftCase, caseFocusExtended);
    EXPECT_EQ(context->situation.Crop.ApplicationType, "+drift reducing nozzles");
    EXPECT_EQ(text(focus, "edtSWdrift"), QStringLiteral(" 1.1"));
    EXPECT_EQ(text(focus, "lblB"), QStringLiteral("1.500"));
    EXPECT_TRUE(feedback.shown.empty());
    // The water body changes; the technique stays.
    activate(focus, "cmbWBody", 1);
    EXPECT_EQ(applic->currentIndex(), 4);
    EXPECT_EQ(text(focus, "edtSWdrift"), QStringLiteral(" 0.81"));

    activate(focus, "cmbCrops", 1);
    EXPECT_EQ(applic->count(), 1);
    EXPECT_FALSE(applic->isEnabled());
}

// With sound off, the crop error and the zone dialog's three answers (invalid text, a far limit
// and a limit of 5) record four messages and no beep. Turning sound back on makes the next zone
// answer beep once. The zone dialog is prepared after the NL window, so it works on the NL
// situation.
TEST_F(QvrWindows, soundsOffSilencesEveryBeep)
{
    click(*entry, "bitSound");
    EXPECT_FALSE(context->messenger.soundsOn());
    feedback.clear();
    ScenarioWindow &focus = entry->prepareFocus();
    activate(focus, "cmbCrops", 8);
    ZoneDialog &zone = entry->zoneDialog();
    entry->prepareNl();
    zone.prepare();
    find<QLineEdit>(zone, "edtDrftLim")->setText(QStringLiteral("abc"));
    click(zone, "btnCalcCFzone");
    find<QLineEdit>(zone, "edtDrftLim")->setText(QStringLiteral("0.01"));
    click(zone, "btnCalcCFzone");
    find<QLineEdit>(zone, "edtDrftLim")->setText(QStringLiteral("5"));
    click(zone, "btnCalcCFzone");
    EXPECT_EQ(feedback.shown.size(), 4U);
    EXPECT_EQ(feedback.beeps, 0);

    click(*entry, "bitSound");
    EXPECT_TRUE(context->messenger.soundsOn());
    feedback.clear();
    click(zone, "btnCalcCFzone");
    EXPECT_EQ(feedback.beeps, 1);
}

// The dialog starts with a limit of " 1.0" and an empty result. An invalid limit beeps, shows the
// message and keeps the last result. Saving afterwards still writes the NL0001 fixture exactly, so
// zone calculation did not alter the situation, and the save message does not beep.
TEST_F(QvrWindows, zoneWindowLeavesTheSituationAlone)
{
    ScenarioWindow &nl = entry->prepareNl();
    ZoneDialog &zone = entry->zoneDialog();
    zone.prepare();
    EXPECT_EQ(text(zone, "edtDrftLim"), QStringLiteral(" 1.0"));
    EXPECT_EQ(text(zone, "edtFreeZone"), QString());
    click(zone, "btnCalcCFzone");
    EXPECT_EQ(text(zone, "edtFreeZone"), QStringLiteral(" 1.785"));

    feedback.clear();
    find<QLineEdit>(zone, "edtDrftLim")->setText(QStringLiteral("1.0abc"));
    click(zone, "btnCalcCFzone");
    ASSERT_EQ(feedback.shown.size(), 1U);
    EXPECT_EQ(feedback.shown[0].text, "Enter a valid drift value first\r\n(i.e. floating point value)");
    EXPECT_EQ(feedback.beeps, 1);
    EXPECT_EQ(text(zone, "edtFreeZone"), QStringLiteral(" 1.785"));

    feedback.clear();
    click(nl, "btnSave");
    EXPECT_EQ(feedback.texts(),
              std::vector<std::string>{"Drift results written to file: \"qvr_nl/NL0001.dat\""});
    EXPECT_EQ(feedback.beeps, 0);
    EXPECT_EQ(readFile(folder.path() / "qvr_nl" / "NL0001.dat"), readFile(fixture("NL0001.dat")));
}

// A folder named QVRrunx.dat makes the index unopenable. The second message is shown after one
// beep, and every save button of that context is disabled, while the fixture's own context still
// allows saving.
TEST_F(QvrWindows, savingImpossibleDisablesEverySaveButton)
{
    TestFolder other;
    std::filesystem::create_directories(other.path() / "QVRrunx.dat");
    RecordingFeedback otherFeedback;
    AppContext otherContext(other.path(), otherFeedback);
    EntryWindow otherEntry(otherContext);
    otherEntry.firstActivation();
    ASSERT_EQ(otherFeedback.shown.size(), 2U);
    EXPECT_EQ(otherFeedback.shown[1].text,
              "Run-index file could not be opened:\r\nsaving data files will not be possible.");
    EXPECT_EQ(otherFeedback.beepsBefore[1], 1);
    EXPECT_FALSE(find<QPushButton>(otherEntry.prepareCtb(), "btnSave")->isEnabled());
    EXPECT_FALSE(find<QPushButton>(otherEntry.prepareNl(), "btnSave")->isEnabled());
    EXPECT_FALSE(find<QPushButton>(otherEntry.prepareFocus(), "btnSave")->isEnabled());
    EXPECT_TRUE(find<QPushButton>(entry->prepareNl(), "btnSave")->isEnabled());
}

// An existing CTB file prompts an OK/Cancel question. Declining keeps "old", and confirming writes
// the fixture contents.
TEST_F(QvrWindows, ctbSaveAsksBeforeOverwriting)
{
    CtbWindow &ctb = entry->prepareCtb();
    activate(ctb, "cmbCTBcrops", 5);
    click(ctb, "rbtLeafless");
    std::filesystem::create_directories(folder.path() / "qvr_ctb");
    qvrtest::writeFile(folder.path() / "qvr_ctb" / "CTB0001.dat", "old");
    feedback.clear();
    feedback.answers = {false};
    click(ctb, "btnSave");
    ASSERT_EQ(feedback.questions.size(), 1U);
    EXPECT_EQ(feedback.questionButtons[0], ConfirmButtons::OkCancel);
    EXPECT_EQ(readFile(folder.path() / "qvr_ctb" / "CTB0001.dat"), "old");
    feedback.answers = {true};
    click(ctb, "btnSave");
    EXPECT_EQ(readFile(folder.path() / "qvr_ctb" / "CTB0001.dat"), readFile(fixture("CTB0001.dat")));
}

// The window is resized because it is never shown, giving the grab a size. The written file starts
// with the "BM" bitmap signature, and unlike a data save the message beeps. An existing bitmap
// prompts a Yes/No question, and declining keeps the file and shows no message.
TEST_F(QvrWindows, bitmapIsSavedAndReplacedOnlyWhenConfirmed)
{
    ScenarioWindow &nl = entry->prepareNl();
    nl.resize(900, 400);
    feedback.clear();
    click(nl, "btnBitmap");
    const auto bitmap = folder.path() / "qvr_nl" / "NLrefin.bmp";
    ASSERT_TRUE(std::filesystem::exists(bitmap));
    EXPECT_EQ(readFile(bitmap).substr(0, 2), "BM");
    ASSERT_EQ(feedback.shown.size(), 1U);
    EXPECT_EQ(feedback.shown[0].text,
              "Current window saved as bitmap in file: \"qvr_nl/NLrefin.bmp\"");
    EXPECT_EQ(feedback.beeps, 1);

    qvrtest::writeFile(bitmap, "old");
    feedback.clear();
    feedback.answers = {false};
    click(nl, "btnBitmap");
    ASSERT_EQ(feedback.questions.size(), 1U);
    EXPECT_EQ(feedback.questionButtons[0], ConfirmButtons::YesNo);
    EXPECT_EQ(readFile(bitmap), "old");
    EXPECT_TRUE(feedback.shown.empty());
}

// The second fill replaces the focus rows with the NL rows, 12 by 7. Non-empty cells start with a
// blank, and empty cells stay empty strings without one. All 48 by 9 focus crop cells are filled
// and blank-prefixed.
TEST_F(QvrWindows, tablesShowEveryRowWithALeadingBlank)
{
    TablesWindow &nlTables = entry->nlTables();
    entry->prepareNl();
    nlTables.fill(focusCropGrid(), waterGrid(PrepareWaterBodies(Family::Focus), Family::Focus));
    nlTables.fill(nlCropGrid(PrepareNLScenarios()),
                  waterGrid(PrepareWaterBodies(Family::Nl), Family::Nl));
    QTableWidget *crops = nlTables.cropGrid();
    EXPECT_EQ(crops->rowCount(), 12);
    EXPECT_EQ(crops->columnCount(), 7);
    EXPECT_EQ(crops->horizontalHeaderItem(0)->text(), QStringLiteral(" Crop type"));
    EXPECT_EQ(crops->item(6, 2)->text(), QStringLiteral(" -0.250"));
    EXPECT_EQ(crops->item(0, 2)->toolTip(),
              QStringLiteral("distance from last nozzle\nto edge of crop"));
    QTableWidget *water = nlTables.waterGrid();
    EXPECT_EQ(water->rowCount(), 4);
    EXPECT_EQ(water->item(0, 0)->text(), QStringLiteral(" ditch (Dutch std.)"));
    EXPECT_EQ(water->item(1, 0)->text(), QString());
    EXPECT_EQ(water->item(2, 3)->text(), QString());

    TablesWindow &focusTables = entry->focusTables();
    focusTables.fill(focusCropGrid(), waterGrid(PrepareWaterBodies(Family::Focus), Family::Focus));
    EXPECT_EQ(focusTables.cropGrid()->rowCount(), 48);
    for (int r = 0; r < 48; ++r) {
        for (int c = 0; c < 9; ++c)
            EXPECT_TRUE(focusTables.cropGrid()->item(r, c)->text().startsWith(QLatin1Char(' ')));
    }
    EXPECT_EQ(focusTables.waterGrid()->item(2, 3)->text(), QStringLiteral(" (var)"));
    EXPECT_EQ(focusTables.objectName(), QStringLiteral("frmTabFCS"));
}

// page returns an empty string until a help window exists. The Help button and the Info button
// each open their window's page without a failure message. F1 pressed on a child combo opens the
// page of its window, which must be shown for the key to be delivered.
TEST_F(QvrWindows, helpButtonsAndF1OpenTheManualOnThePageOfTheWindow)
{
    manual::ContextHelp f1(helpPagesOfWindows());
    const auto page = [] {
        return manual::HelpWindow::instance() ? manual::HelpWindow::instance()->currentPage()
                                              : QString();
    };
    ScenarioWindow &nl = entry->prepareNl();
    const std::size_t messagesBefore = feedback.shown.size();
    click(nl, "btnHelp");
    EXPECT_EQ(page(), QStringLiteral("qvr-nl.md"));
    click(*entry, "btnInfo");
    EXPECT_EQ(page(), QStringLiteral("qvr.md"));
    EXPECT_EQ(feedback.shown.size(), messagesBefore); // no "Help could not be opened."

    ScenarioWindow &focus = entry->prepareFocus();
    focus.show();
    QTest::keyClick(focus.findChild<QComboBox *>(QStringLiteral("cmbCrops")), Qt::Key_F1);
    EXPECT_EQ(page(), QStringLiteral("qvr-focus.md"));
    // Removes any parent from the shared help window so it no longer belongs to a window this
    // fixture destroys.
    manual::HelpWindow::instance()->setParent(nullptr, Qt::Window);
    manual::HelpWindow::instance()->hide();
}

// The --workdir option wins in both its separate and "=" forms, then QVR_HOME, and otherwise a
// default path ending in "QVR". The variable is restored only if it was non-empty, so a set but
// empty value is left unset.
TEST(WorkFolder, optionThenEnvironmentThenHome)
{
    EXPECT_EQ(chooseWorkFolder({QStringLiteral("QVR"), QStringLiteral("--workdir"),
                                QStringLiteral("/tmp/a")}),
              std::filesystem::path("/tmp/a"));
    EXPECT_EQ(chooseWorkFolder({QStringLiteral("QVR"), QStringLiteral("--workdir=/tmp/b")}),
              std::filesystem::path("/tmp/b"));
    const QByteArray saved = qgetenv("QVR_HOME");
    qputenv("QVR_HOME", "/tmp/c");
    EXPECT_EQ(chooseWorkFolder({QStringLiteral("QVR")}), std::filesystem::path("/tmp/c"));
    qunsetenv("QVR_HOME");
    EXPECT_EQ(chooseWorkFolder({QStringLiteral("QVR")}).filename(), std::filesystem::path("QVR"));
    if (!saved.isEmpty())
        qputenv("QVR_HOME", saved);
}

// Removes every display-related variable, then requires --help and --version to finish within 10 s
// with exit code 0, the expected start on stdout and nothing on stderr.
TEST(QvrProgram, answersHelpAndVersionWithoutADisplay)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const std::pair<const char *, QByteArray> cases[] = {
        {"--version", "QVR 1.1 (ULMO Drift Calculator v1.1)\n"},
        {"--help", "Usage: QVR [--workdir FOLDER]\n"},
    };
    for (const auto &[argument, start] : cases) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(KELDAR_BIN_DIR "/QVR"), {QString::fromLatin1(argument)});
        ASSERT_TRUE(process.waitForFinished(10000)) << argument;
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << argument;
        EXPECT_EQ(process.exitCode(), 0) << argument;
        EXPECT_TRUE(process.readAllStandardOutput().startsWith(start)) << argument;
        EXPECT_EQ(process.readAllStandardError(), QByteArray()) << argument;
    }
}

// The platform must be chosen before QApplication is constructed, and the offscreen platform lets
// widgets run with no display unless the caller set one. QApplication must exist before any widget
// or QTest call.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
