/*
 * Tests the application-scheme editor against the demo database that the run-browser fixture
 * provides. Each test builds the editor over the data module with the scripted prompter and a set
 * of tools, drives its widgets or public methods, and then checks both the widgets and the rows
 * through SQL. SetUp opens the runs of project 1 and stands on run 000000002, so the editor opens
 * on that run's scheme, ID 2. answerDialog registers a one-shot handler for the next modal, so it
 * must be called before the action that opens the code-and-name dialog. Messages the editor shows
 * collect in prompter.shown.
 */
#include "RunBrowserFixture.h"
#include "WidgetHelpers.h"
#include "app/editors/ApplicationSchemeEditor.h"
#include "app/editors/CodeNameDialog.h"
#include "app/editors/SprayDriftEvents.h"
#include "app/widgets/ErrorDisplay.h"
#include "core/database/DataSet.h"
#include "core/database/EditRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using keldar::Button;
using keldar::MessageKind;
using keldar::app::CodeNameDialog;
using keldar::app::NavButton;
using keldar::app::TfrmApplicationScheme;
using keldar::app::TfrmDrainage_Runoff;
using keldar::test::child;
using keldar::test::onNextModal;

namespace {

// Adds to the run-browser fixture the error hookup, the current run and the dialog answering
// shared by all tests in this file.
class ApplicationSchemes : public keldar::test::RunBrowserFixture
{
protected:
    void SetUp() override
    {
        RunBrowserFixture::SetUp();
        // Routes the editor's error messages to the scripted prompter. TearDown sets this back to
        // nullptr, so no later code is left pointing at this fixture's prompter.
        keldar::app::setErrorPrompterForTests(&prompter);
        keldar::db::DataSet &r = runs();
        dm->openRunsOfProject(r, 1);
        // The editor reads its scheme and its lateral-entry file from the current run, so the test
        // stops here if run 000000002 cannot be found.
        ASSERT_TRUE(r.locate(QStringLiteral("RunID"), QStringLiteral("000000002")));
        // Opens the simulation parameters without a filter, so the editor can show and write
        // LatEntryFile for the current run.
        dm->OpenUnfiltered(dm->dataSet(QStringLiteral("tblSimulationParameters")));
    }
    void TearDown() override
    {
        keldar::app::setErrorPrompterForTests(nullptr);
        RunBrowserFixture::TearDown();
    }

    // Builds the tools from the fixture's runner and the program folder. The focus callback only
    // counts its calls in focusWindows.
    keldar::app::SprayDriftTools tools()
    {
        return {runner, keldar::shell::Paths(path(QStringLiteral("program"))),
                [this](QWidget *) { ++focusWindows; }};
    }

    /// Fills in the code-and-name dialog when it opens and notes the code label it showed.
    void answerDialog(const QString &code, const QString &name, bool ok = true)
    {
        // Reads the proposed code and name before overwriting them, so a test can check what the
        // editor offered and also what it then does with the typed values.
        onNextModal<CodeNameDialog>([this, code, name, ok](CodeNameDialog &dialog) {
            proposedCode = dialog.findChild<QLineEdit *>(QStringLiteral("edtCode"))->text();
            proposedName = dialog.findChild<QLineEdit *>(QStringLiteral("edtName"))->text();
            codeLabel = dialog.findChild<QLabel *>(QStringLiteral("lblCode"))->text();
            dialog.findChild<QLineEdit *>(QStringLiteral("edtCode"))->setText(code);
            dialog.findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(name);
            // Reject is used by the cancelled case, which must write nothing and show no message.
            ok ? dialog.accept() : dialog.reject();
        });
    }

    // QVariant::toInt gives 0 for a NULL result, so an empty table counts as 0.
    int count(const QString &sql) { return scalar(sql).toInt(); }
    int schemes() { return count(QStringLiteral("SELECT COUNT(*) FROM ApplicationSchemes")); }
    int events() { return count(QStringLiteral("SELECT COUNT(*) FROM KeldarApplications")); }
    // The scheme data set whose current record the editor shows, and which tests use to read or
    // move that record.
    keldar::db::DataSet &table() { return dm->dataSet(QStringLiteral("tblApplicationSchemes")); }

    // Counted by the focus callback in tools(); the tests in this file do not check it.
    int focusWindows = 0;
    // Filled only when a code-and-name dialog has opened through answerDialog; they stay empty
    // until then.
    QString proposedCode, proposedName, codeLabel;
};

} // namespace

// Checks the editor's opening state on scheme 2 of run 000000002, with no errors shown.
TEST_F(ApplicationSchemes, openOnTheRunsSchemeWithItsFieldsAsTheSchemeSays)
{
    TfrmApplicationScheme editor(*dm, prompter, tools());
    editor.show();
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Keldar - Application scheme"));
    EXPECT_EQ(table().integer(QStringLiteral("ApplicationSchemeID")), 2);
    // The code, the fluxes and both positions are closed. The positions open only once the
    // whole-length box is checked, as the check-box test shows.
    EXPECT_FALSE(child<QLineEdit>(editor, QStringLiteral("dbeCode"))->isEnabled());
    EXPECT_FALSE(child<QWidget>(editor, QStringLiteral("rgrFluxes"))->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(editor, QStringLiteral("dbeStartPosition"))->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(editor, QStringLiteral("dbeEndPosition"))->isEnabled());
    auto *box = child<QCheckBox>(editor, QStringLiteral("cbxAffectingWholeWBLength"));
    EXPECT_EQ(box->text(),
              QStringLiteral("Spray drift and drainage or runof NOT over whole length of water body"));
    EXPECT_TRUE(box->isEnabled());
    EXPECT_FALSE(box->isChecked());
    // Copy and the Insert and Cancel navigator buttons are offered in an ordinary project. A Focus
    // project hides or disables them, as tested further down.
    EXPECT_TRUE(editor.copyButton().isEnabled());
    EXPECT_TRUE(editor.navigator().isButtonVisible(NavButton::Insert));
    EXPECT_TRUE(editor.navigator().isButtonVisible(NavButton::Cancel));
    // An unlocked run with a MACRO file drains; the runoff fields stay closed.
    auto *route = child<QComboBox>(editor, QStringLiteral("cbxDrainageOrRunoff"));
    EXPECT_EQ(route->currentText(), QStringLiteral("Drainage MACRO"));
    EXPECT_FALSE(child<QLineEdit>(editor, QStringLiteral("DBEdit7"))->isEnabled());
    EXPECT_EQ(child<QLineEdit>(editor, QStringLiteral("dedFileName"))->text(),
              QStringLiteral("demo_drainage.m2t"));
    // Opening the editor must raise no message.
    EXPECT_TRUE(prompter.shown.empty());
    keldar::test::saveScreenshot(editor, QStringLiteral("TfrmApplicationScheme"));
}

TEST_F(ApplicationSchemes, aRunoffRunWithoutFileShowsPrzmAndOpensTheRunoffFields)
{
    // The location type and the lateral-entry file are changed with plain SQL, so the data set
    // must be refreshed before the editor reads them.
    exec(QStringLiteral("UPDATE Locations SET LocationTypeCode = 'Runoff'"));
    exec(QStringLiteral("UPDATE SimulationParameters SET LatEntryFile = ''"));
    dm->dataSet(QStringLiteral("tblSimulationParameters")).refresh();
    TfrmApplicationScheme editor(*dm, prompter, tools());
    editor.show();
    EXPECT_EQ(child<QComboBox>(editor, QStringLiteral("cbxDrainageOrRunoff"))->currentText(),
              QStringLiteral("Runoff PRZM"));
    EXPECT_TRUE(child<QLineEdit>(editor, QStringLiteral("DBEdit7"))->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(editor, QStringLiteral("dbeThicknessSedEroAdded"))->isEnabled());
    // Choosing index 4 closes DBEdit7 again, so the runoff fields follow the combo box and not
    // only the value read at opening.
    child<QComboBox>(editor, QStringLiteral("cbxDrainageOrRunoff"))->setCurrentIndex(4);
    EXPECT_FALSE(child<QLineEdit>(editor, QStringLiteral("DBEdit7"))->isEnabled());
}

// With three schemes in the demo data, Insert proposes code 4 with the name "Appl. name". The test
// types 7 instead, and the new row takes the default thickness of 0.01.
TEST_F(ApplicationSchemes, insertProposesTheNextCodeAndWritesANewScheme)
{
    TfrmApplicationScheme editor(*dm, prompter, tools());
    editor.show();
    answerDialog(QStringLiteral("7"), QStringLiteral("New scheme"));
    EXPECT_TRUE(editor.navigator().press(NavButton::Insert));
    EXPECT_EQ(proposedCode, QStringLiteral("4"));
    EXPECT_EQ(proposedName, QStringLiteral("Appl. name"));
    EXPECT_EQ(codeLabel, QStringLiteral("Code (Int.) :"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Name || '|' || ThicknessSedEroAdded FROM "
                                    "ApplicationSchemes WHERE ApplicationSchemeID = 7")),
              QVariant(QStringLiteral("New scheme|0.01")));
    // The editor moves to the scheme it has just written.
    EXPECT_EQ(table().integer(QStringLiteral("ApplicationSchemeID")), 7);
    EXPECT_TRUE(prompter.shown.empty());
    // After a successful insert, the data module's guards are active again.
    EXPECT_TRUE(dm->state().guardsActive());
}

// Each refused or cancelled insert must leave the scheme count and scheme 2 unchanged, show at
// most one message, and leave no record being edited.
TEST_F(ApplicationSchemes, insertRefusalsChangeNothing)
{
    TfrmApplicationScheme editor(*dm, prompter, tools());
    editor.show();
    struct Case
    {
        const char *code;
        const char *name;
        bool ok;
        const char *message;
        MessageKind kind;
    };
    // Codes that are not integers give a Plain conversion message. A taken code or an empty code
    // or name gives an Error. Cancel shows nothing.
    const Case cases[] = {
        {"abc", "x", true, "ConversionError\r\n'abc' is not a valid integer value",
         MessageKind::Plain},
        {"4.5", "x", true, "ConversionError\r\n'4.5' is not a valid integer value",
         MessageKind::Plain},
        {"2", "twice", true, "Application scheme code already exists in Database\n\rPlease alter",
         MessageKind::Error},
        {"", "no code", true, "Application Code or Name cannot be zero length", MessageKind::Error},
        {"9", "", true, "Application Code or Name cannot be zero length", MessageKind::Error},
        {"9", "cancelled", false, "", MessageKind::Plain},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // Cleared for each case, so that only this case's messages are counted.
        prompter.shown.clear();
        const int before = schemes();
        answerDialog(QString::fromLatin1(c.code), QString::fromLatin1(c.name), c.ok);
        // Calls insertScheme directly instead of going through the navigator; the dialog is
        // answered by the handler registered just above.
        editor.insertScheme();
        EXPECT_EQ(schemes(), before);
        EXPECT_EQ(scalar(QStringLiteral("SELECT Name FROM ApplicationSchemes WHERE "
                                        "ApplicationSchemeID = 2")),
                  QVariant(QStringLiteral("Demo pond, 2 x 0.5 kg/ha")));
        // An empty expected message marks the cancelled case, which must show nothing at all.
        if (*c.message == '\0') {
            EXPECT_TRUE(prompter.shown.empty());
        } else {
            ASSERT_EQ(prompter.shown.size(), 1U);
            EXPECT_EQ(prompter.shown[0].text, QString::fromLatin1(c.message));
            EXPECT_EQ(prompter.shown[0].kind, c.kind);
        }
        // A refused insert must not leave a half-made record in edit mode.
        EXPECT_FALSE(table().isEditing());
        EXPECT_TRUE(dm->state().guardsActive());
    }
}

TEST_F(ApplicationSchemes, copyTakesTheEventsAlongUnderTheNewCode)
{
    // Gives scheme 1 a thickness other than the default and locks it, so the copy can show that
    // neither value is carried over: the copy has 0.01 and 0.
    exec(QStringLiteral("UPDATE ApplicationSchemes SET ThicknessSedEroAdded = 0.05, Locked = 1 "
                        "WHERE ApplicationSchemeID = 1"));
    // Adds a third event to scheme 1, which is why 3 events are expected under the new code.
    exec(QStringLiteral("INSERT INTO KeldarApplications (ApplicationNr, SchemeID, Rate, CAM, Depi, "
                        "Perc, DateOfApplication, Spraydrift, PercOfRate, DriftDeposition) VALUES "
                        "(3, 1, 0.25, 'x', 0, 2, '01-05-1992-10', 2, 2, 0.5)"));
    // Points the run at scheme 1, so the editor opens on the scheme to be copied.
    exec(QStringLiteral("UPDATE Runs SET ApplicationSchemeID = 1 WHERE RunID = '000000002'"));
    runs().refresh();
    // Opens the events data set, so its record count can be checked after the copy.
    dm->OpenUnfiltered(dm->dataSet(QStringLiteral("tblApplications")));
    TfrmApplicationScheme editor(*dm, prompter, tools());
    editor.show();
    ASSERT_EQ(table().integer(QStringLiteral("ApplicationSchemeID")), 1);
    // Joins a scheme's events into one string in ApplicationNr order. SchemeID is left out, so a
    // faithful copy under another code gives the same string.
    const QString oldEvents = QStringLiteral(
        "SELECT group_concat(ApplicationNr || ':' || Rate || ':' || DateOfApplication || ':' || "
        "PercOfRate || ':' || DriftDeposition, ';') FROM (SELECT * FROM KeldarApplications "
        "WHERE SchemeID = ? ORDER BY ApplicationNr)");
    const QVariant before = scalar(oldEvents, {1});

    // Accepts the proposed code 4 as it stands.
    answerDialog(QStringLiteral("4"), QStringLiteral("Copied scheme"));
    editor.copyScheme();
    EXPECT_EQ(proposedCode, QStringLiteral("4"));
    EXPECT_EQ(proposedName, QStringLiteral("Appl. name"));
    EXPECT_TRUE(prompter.shown.empty());
    // The copy takes the typed name with defaults for thickness, Locked and RatioUpstreamBound,
    // not the values of scheme 1.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Name || '|' || ThicknessSedEroAdded || '|' || Locked "
                                    "|| '|' || RatioUpstreamBound FROM ApplicationSchemes WHERE "
                                    "ApplicationSchemeID = 4")),
              QVariant(QStringLiteral("Copied scheme|0.01|0|0.2")));
    EXPECT_EQ(scalar(oldEvents, {4}), before);
    EXPECT_EQ(scalar(oldEvents, {1}), before) << "the copied scheme keeps its events";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KeldarApplications WHERE SchemeID = 4")),
              3);
    // After the copy, the editor stands on the new scheme, and the events data set shows its 3
    // events.
    EXPECT_EQ(table().integer(QStringLiteral("ApplicationSchemeID")), 4);
    EXPECT_EQ(dm->dataSet(QStringLiteral("tblApplications")).recordCount(), 3);

    // A copy under a code in use writes neither the scheme nor any event.
    const int allEvents = events();
    // Code 2 is taken, so this copy must be refused before anything is written.
    answerDialog(QStringLiteral("2"), QStringLiteral("Clash"));
    editor.copyScheme();
    EXPECT_EQ(prompter.texts(),
              std::vector<QString>{
                  QStringLiteral("Application scheme code already exists in Database\n\rPlease alter")});
    EXPECT_EQ(events(), allEvents);
    // Still the 3 demo schemes plus the one copy.
    EXPECT_EQ(schemes(), 4);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Name FROM ApplicationSchemes WHERE "
                                    "ApplicationSchemeID = 2")),
              QVariant(QStringLiteral("Demo pond, 2 x 0.5 kg/ha")));
}

// A click on the box writes the flag at once, without Post, and opens or closes the start and end
// positions to match.
TEST_F(ApplicationSchemes, theCheckBoxStoresItselfAndOpensThePositions)
{
    TfrmApplicationScheme editor(*dm, prompter, tools());
    editor.show();
    auto *box = child<QCheckBox>(editor, QStringLiteral("cbxAffectingWholeWBLength"));
    // The first click checks the box, so 1 is stored for scheme 2.
    box->click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT AffectingWholeWBLength FROM ApplicationSchemes WHERE "
                                    "ApplicationSchemeID = 2")),
              QVariant(1));
    EXPECT_TRUE(child<QLineEdit>(editor, QStringLiteral("dbeStartPosition"))->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(editor, QStringLiteral("dbeEndPosition"))->isEnabled());
    // The second click unchecks it: 0 is stored and the positions close again.
    box->click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT AffectingWholeWBLength FROM ApplicationSchemes WHERE "
                                    "ApplicationSchemeID = 2")),
              QVariant(0));
    EXPECT_FALSE(child<QLineEdit>(editor, QStringLiteral("dbeStartPosition"))->isEnabled());
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_TRUE(dm->state().guardsActive());

    // A locked scheme shows its setting and cannot change it.
    exec(QStringLiteral("UPDATE ApplicationSchemes SET Locked = 1, AffectingWholeWBLength = 1 "
                        "WHERE ApplicationSchemeID = 3"));
    // Refreshes after the SQL write and moves to scheme 3. The box follows the current record.
    table().refresh();
    ASSERT_TRUE(table().locate(QStringLiteral("ApplicationSchemeID"), 3));
    EXPECT_FALSE(box->isEnabled());
    EXPECT_TRUE(box->isChecked());
    // The box is closed because scheme 3 is locked, but the positions stay open because the stored
    // flag is 1.
    EXPECT_TRUE(child<QLineEdit>(editor, QStringLiteral("dbeStartPosition"))->isEnabled());
}

TEST_F(ApplicationSchemes, aFocusProjectOffersNoChanges)
{
    // Marks every row of KeldarMap as a Focus project, then refreshes the data set so the editor
    // reads the change.
    exec(QStringLiteral("UPDATE KeldarMap SET Focus = 1"));
    dm->dataSet(QStringLiteral("tblKeldarMap")).refresh();
    TfrmApplicationScheme editor(*dm, prompter, tools());
    editor.show();
    for (const char *name : {"cbxAffectingWholeWBLength", "cbxDrainageOrRunoff", "dedFileName",
                             "btnOpenDialog", "btnCopy"}) {
        EXPECT_FALSE(child<QWidget>(editor, QString::fromLatin1(name))->isEnabled()) << name;
    }
    EXPECT_FALSE(editor.navigator().isButtonVisible(NavButton::Insert));
    EXPECT_TRUE(editor.navigator().isButtonVisible(NavButton::Last));
    // Even a direct call of the click handler writes nothing here, so no scheme's flag becomes 1.
    editor.cbxAffectingWholeWBLengthClick();
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(AffectingWholeWBLength) FROM ApplicationSchemes")),
              QVariant(0));
}

TEST_F(ApplicationSchemes, theFileButtonStoresTheFullPathOfTheRun)
{
    TfrmApplicationScheme editor(*dm, prompter, tools());
    editor.show();
    QString startFolder;
    keldar::editors::LatEntryFilter offered;
    QString answer = path(QStringLiteral("lateral/field.p2t"));
    // Replaces the file dialog with a lambda that records the start folder and the filter. It
    // returns `answer` by reference, so changing `answer` later changes what the next click gets.
    editor.setFileChooser([&](QWidget *, const QString &start,
                              const keldar::editors::LatEntryFilter &filter) {
        startFolder = start;
        offered = filter;
        return answer;
    });
    child<QPushButton>(editor, QStringLiteral("btnOpenDialog"))->click();
    // The run opens on "Drainage MACRO", so the MACRO filter and suffix are offered.
    EXPECT_EQ(offered.filter, QStringLiteral("Macro (*.m2t)"));
    EXPECT_EQ(offered.defaultSuffix, QStringLiteral("m2t"));
    EXPECT_FALSE(startFolder.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT LatEntryFile FROM SimulationParameters WHERE RunID = "
                                    "'000000002'")),
              QVariant(answer));
    EXPECT_EQ(child<QLineEdit>(editor, QStringLiteral("dedFileName"))->text(), answer);
    // After the .p2t path is stored, the route combo shows Runoff PRZM.
    EXPECT_EQ(child<QComboBox>(editor, QStringLiteral("cbxDrainageOrRunoff"))->currentText(),
              QStringLiteral("Runoff PRZM"));
    EXPECT_TRUE(dm->state().guardsActive());

    // A path the column cannot hold whole is refused, not cut.
    answer = QStringLiteral("/") + QString(300, QLatin1Char('a')) + QStringLiteral(".m2t");
    child<QPushButton>(editor, QStringLiteral("btnOpenDialog"))->click();
    // One message is shown, and the path stored by the first click is kept unchanged.
    EXPECT_EQ(prompter.shown.size(), 1U);
    EXPECT_EQ(scalar(QStringLiteral("SELECT LatEntryFile FROM SimulationParameters WHERE RunID = "
                                    "'000000002'")),
              QVariant(path(QStringLiteral("lateral/field.p2t"))));
}

TEST_F(ApplicationSchemes, sprayDriftEditViewOpensTheEventsOfTheShownScheme)
{
    TfrmApplicationScheme editor(*dm, prompter, tools());
    editor.show();
    int shown = -1;
    // Reads how many events the dialog holds for scheme 2, then closes it.
    onNextModal<TfrmDrainage_Runoff>([&shown](TfrmDrainage_Runoff &events) {
        shown = events.events().recordCount();
        events.accept();
    });
    auto *button = child<QPushButton>(editor, QStringLiteral("btnDrainageRunOffSpraydrift"));
    EXPECT_EQ(button->text(), QStringLiteral("Spray drift Edit/View"));
    button->click();
    // Scheme 2 has two events in the demo data.
    EXPECT_EQ(shown, 2);
}

TEST_F(ApplicationSchemes, theRunBrowserOpensTheEditorFromItsMenuAndButton)
{
    // Both the menu entry and the button must open the editor as a modal with its own title.
    keldar::app::TfrmMain &browser = openWindow();
    for (const char *entry : {"mniApplicationSchemes", "btnApplicationSchemes"}) {
        SCOPED_TRACE(entry);
        QString title;
        onNextModal<TfrmApplicationScheme>([&title](TfrmApplicationScheme &editor) {
            title = editor.windowTitle();
            // Rejecting closes the modal, so the loop can go on to the next entry.
            editor.reject();
        });
        // Entries whose name starts with 'm' are menu actions; the others are push buttons.
        if (*entry == 'm') {
            auto *action = browser.findChild<QAction *>(QString::fromLatin1(entry));
            ASSERT_NE(action, nullptr);
            EXPECT_TRUE(action->isEnabled());
            action->trigger();
        } else {
            child<QPushButton>(browser, QString::fromLatin1(entry))->click();
        }
        EXPECT_EQ(title, QStringLiteral("Keldar - Application scheme"));
    }
    EXPECT_TRUE(prompter.shown.empty());
}
