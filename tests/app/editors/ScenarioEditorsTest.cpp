/*
 * Tests the scenario editors in two layers: pure helpers for segment counts, hydrology control
 * states, hydrology choice and water body pictures, then fixture tests that drive LocationEditor,
 * WaterBodyEditor, SegmentsDialog, HydrologyWindow and the main browser against the fixture's
 * database. Tests change rows with exec and then refresh the affected data set, because the
 * editors read through those sets and not straight from the tables. Each modal dialog is answered
 * by an onNextModal callback that is registered before the click or call that opens it.
 * prompter.script queues message-box answers in order, and prompter.shown records every message so
 * the tests can compare them.
 */
#include "editors/EditorFixture.h"
#include "WidgetHelpers.h"
#include "app/editors/CodeNameDialog.h"
#include "app/editors/HydrologyWindows.h"
#include "app/editors/LocationEditor.h"
#include "app/editors/WaterBodyEditor.h"
#include "app/widgets/ErrorDisplay.h"
#include "core/database/DataSet.h"
#include "core/database/EditRules.h"
#include "core/editors/Segments.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>

using keldar::Button;
using keldar::app::CodeNameDialog;
using keldar::app::HydrologyChoice;
using keldar::app::HydrologyWindow;
using keldar::app::LocationEditor;
using keldar::app::NavButton;
using keldar::app::SegmentsDialog;
using keldar::app::WaterBodyEditor;
using keldar::test::child;
using keldar::test::onNextModal;

namespace {

// Adds two query helpers to the editor fixture so that tests can check where the views stand and
// what the database holds after an action.
class ScenarioEditors : public keldar::test::EditorFixture
{
protected:
    // Reads LocationCode at the current row of qryLocationWaterBody, which shows which location
    // the joined view is on after an insert, copy or delete.
    QString join()
    {
        return dm->dataSet(QStringLiteral("qryLocationWaterBody"))
            .text(QStringLiteral("LocationCode"));
    }
    // The table name is pasted into the SQL text, so callers pass only fixed table names.
    int count(const QString &table)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
};

} // namespace

TEST(SegmentArithmetic, followsTheLengthsAndRoundsHalvesToEven)
{
    using namespace keldar::editors;
    // 100 / 1 gives 100 segments.
    EXPECT_EQ(segmentsOnOpen(100, 1), 100);
    // A stored segment length of 0 gives one segment when the dialog opens, not a division by
    // zero.
    EXPECT_EQ(segmentsOnOpen(50, 0), 1);
    // 100 / 40 = 2.5, and a half goes to the even neighbour, so the result is 2, not 3.
    EXPECT_EQ(segmentsOnOpen(100, 40), 2); // 2.5 goes to the even 2
    // A segment longer than the water body (100 / 1000 = 0.1) still gives one segment.
    EXPECT_EQ(segmentsOnOpen(100, 1000), 1);
    EXPECT_EQ(segmentsOnOpen(1000, 1), 1000) << "opening never clamps what is stored";
    // 100 / 3 = 33.33… gives 33 segments.
    EXPECT_EQ(segmentsForLength(100, 3), 33);
    // 100 / 0.5 = 200 segments, and the test expects maxSegments here, while segmentsOnOpen above
    // keeps 1000 unchanged.
    EXPECT_EQ(segmentsForLength(100, 0.5), maxSegments);
    // A typed length of 0 gives 0 segments.
    EXPECT_EQ(segmentsForLength(100, 0), 0);
    // The length comes back as the exact quotient 100.0 / 33, so EXPECT_EQ on doubles holds only
    // if the same division is made.
    EXPECT_EQ(segmentLength(100, 33), 100.0 / 33);
}

// An unlocked pond enables its check box and edits and hides the placeholders; a locked pond
// reverses all three. The watercourse check box is disabled even when unlocked, and only the edits
// and placeholders follow its lock.
TEST(HydrologyControls, followTheLockOfThePondOrTheRun)
{
    using keldar::app::pondControls;
    using keldar::app::watercourseControls;
    EXPECT_TRUE(pondControls(false).checkBoxEnabled);
    EXPECT_TRUE(pondControls(false).edits);
    EXPECT_FALSE(pondControls(false).placeholders);
    EXPECT_FALSE(pondControls(true).checkBoxEnabled);
    EXPECT_TRUE(pondControls(true).placeholders);
    EXPECT_FALSE(pondControls(true).edits);
    EXPECT_FALSE(watercourseControls(false).checkBoxEnabled);
    EXPECT_TRUE(watercourseControls(false).edits);
    EXPECT_FALSE(watercourseControls(true).edits);
    EXPECT_TRUE(watercourseControls(true).placeholders);
}

TEST(HydrologyChoice, looksAtWatercoursesFirstSoAPondCodeWins)
{
    // Matching ignores case: "p" finds "P", and "Both" finds "BOTH" in the ponds and "both" in the
    // courses. A code found in both lists ends as Pond, and a code found in neither gives None.
    const QStringList ponds{QStringLiteral("P"), QStringLiteral("BOTH")};
    const QStringList courses{QStringLiteral("W"), QStringLiteral("both")};
    EXPECT_EQ(keldar::app::hydrologyChoiceFor(QStringLiteral("W"), ponds, courses),
              HydrologyChoice::Watercourse);
    EXPECT_EQ(keldar::app::hydrologyChoiceFor(QStringLiteral("p"), ponds, courses),
              HydrologyChoice::Pond);
    EXPECT_EQ(keldar::app::hydrologyChoiceFor(QStringLiteral("Both"), ponds, courses),
              HydrologyChoice::Pond);
    EXPECT_EQ(keldar::app::hydrologyChoiceFor(QStringLiteral("X"), ponds, courses),
              HydrologyChoice::None);
}

TEST(WaterBodyPicture, isChosenByTheCodeInUpperCase)
{
    // Lower- and mixed-case FOCUS codes pick the FOCUS files, which shows that the lookup
    // upper-cases the code first.
    EXPECT_EQ(keldar::app::pictureFor(QStringLiteral("focus_ditch")).file,
              QStringLiteral("Focus ditch scenario.svg"));
    EXPECT_EQ(keldar::app::pictureFor(QStringLiteral("FOCUS_POND")).bigFile,
              QStringLiteral("Focus pond PPT.svg"));
    EXPECT_TRUE(keldar::app::pictureFor(QStringLiteral("Focus_Stream")).magnify);
    // Any code that is not one of the FOCUS codes falls back to the generic ditch picture, with no
    // magnify button.
    EXPECT_EQ(keldar::app::pictureFor(QStringLiteral("MyDitch")).file,
              QStringLiteral("Picture of ditch.svg"));
    EXPECT_FALSE(keldar::app::pictureFor(QStringLiteral("MyDitch")).magnify);
    // Every picture the lookup can return must exist in picturesFolder, so a renamed or missing
    // asset fails here by code.
    for (const char *code : {"FOCUS_POND", "FOCUS_DITCH", "FOCUS_STREAM", "other"}) {
        const auto picture = keldar::app::pictureFor(QString::fromLatin1(code));
        EXPECT_TRUE(
            QFileInfo::exists(keldar::app::picturesFolder() + QLatin1Char('/') + picture.file))
            << code;
    }
}

TEST_F(ScenarioEditors, theLocationEditorOpensOnTheRunsLocationAndWaterBody)
{
    // Points the first run at FOCUS_POND. Runs is refreshed so that the editor sees the change and
    // opens on that run's link.
    exec(QStringLiteral("UPDATE Runs SET WaterbodyCode = 'FOCUS_POND' WHERE RunID = '000000001'"));
    runs().refresh();
    LocationEditor editor(*dm, prompter);
    editor.show();
    keldar::db::DataSet &links = dm->dataSet(QStringLiteral("tblLocationxWaterBody"));
    EXPECT_EQ(links.text(QStringLiteral("WaterBodyCode")), QStringLiteral("FOCUS_POND"));
    EXPECT_TRUE(child<QRadioButton>(editor, QStringLiteral("rbPond"))->isChecked());
    auto *hydrology = child<QComboBox>(editor, QStringLiteral("dlcHydrology"));
    EXPECT_EQ(hydrology->currentText(), QStringLiteral("DEMO_HYD_POND"));
    // The hydrology list holds only ponds because the chosen water body is a pond.
    EXPECT_EQ(hydrology->count(), 2) << "the ponds are listed: the demo's and the FOCUS pond";
    EXPECT_TRUE(child<QPushButton>(editor, QStringLiteral("btnCopy"))->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(editor, QStringLiteral("edtCode"))->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(editor, QStringLiteral("dedSeepage"))->isEnabled());

    // A locked location cannot change its hydrology choice.
    exec(QStringLiteral("UPDATE Locations SET Locked = 1"));
    dm->dataSet(QStringLiteral("tblLocations")).refresh();
    editor.resynchronise();
    EXPECT_FALSE(child<QWidget>(editor, QStringLiteral("rgrHydrology"))->isEnabled());
}

TEST_F(ScenarioEditors, insertingALocationWritesItWithItsLinkInOneGo)
{
    LocationEditor editor(*dm, prompter);
    editor.show();
    // Queues the code and name that the CodeNameDialog will return when Insert opens it.
    answerDialog(QStringLiteral("L9"), QStringLiteral("Loc nine"));
    EXPECT_TRUE(editor.navigator().press(NavButton::Insert));
    // The new location gets the defaults DRAINAGE, DEMO_MET and DEMO_SED. Country is null, and
    // COALESCE turns it into the empty text between the two bars.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT LocationTypeCode || '|' || COALESCE(Country, '') || '|' || "
                              "MeteoStationCode || '|' || SedimentCode FROM Locations "
                              "WHERE LocationCode = 'L9'")),
        QVariant(QStringLiteral("DRAINAGE||DEMO_MET|DEMO_SED")));
    // The link is written together with the location: its code is "New_" plus the location code,
    // with water body focus_ditch and hydrology DEMO_HYD_DITCH.
    EXPECT_EQ(scalar(QStringLiteral("SELECT LocationWBCode || '|' || WaterBodyCode || '|' || "
                                    "HydrologyCode FROM LocationxWaterBody "
                                    "WHERE LocationCode = 'L9'")),
              QVariant(QStringLiteral("New_L9|focus_ditch|DEMO_HYD_DITCH")));
    EXPECT_EQ(join(), QStringLiteral("L9"));
    EXPECT_TRUE(prompter.shown.empty());
    // After a successful insert the data module's guards are active again.
    EXPECT_TRUE(dm->state().guardsActive());

    // The same code again: the database's error, then the editor's message; nothing written.
    const int links = count(QStringLiteral("LocationxWaterBody"));
    answerDialog(QStringLiteral("L9"), QStringLiteral("again"));
    editor.insertLocation();
    // Two messages: the database's error comes first, and the editor's message is the second.
    ASSERT_EQ(prompter.shown.size(), 2U);
    EXPECT_EQ(prompter.shown[1].text,
              QStringLiteral("Location code already exists in Database\n\rPlease alter"));
    EXPECT_EQ(count(QStringLiteral("LocationxWaterBody")), links);
    // Two locations: the demo location and L9.
    EXPECT_EQ(count(QStringLiteral("Locations")), 2);

    prompter.shown.clear();
    // An empty code is refused with one message before anything reaches the database.
    answerDialog(QString(), QStringLiteral("no code"));
    editor.insertLocation();
    EXPECT_EQ(prompter.texts(),
              std::vector<QString>{QStringLiteral("Location code or Name cannot be zero length")});
    EXPECT_EQ(count(QStringLiteral("Locations")), 2);
}

TEST_F(ScenarioEditors, copyingALocationCopiesItsLinkAndUnlocksIt)
{
    // All locations are locked first, so the check below shows that the copy is written unlocked.
    exec(QStringLiteral("UPDATE Locations SET Locked = 1"));
    exec(QStringLiteral("UPDATE Runs SET WaterbodyCode = 'FOCUS_POND' WHERE RunID = '000000001'"));
    runs().refresh();
    LocationEditor editor(*dm, prompter);
    editor.show();
    onNextModal<CodeNameDialog>([](CodeNameDialog &dialog) {
        // The suggested code is "c_" plus a counter plus the source code, and the name is "copy of
        // " plus the source name.
        EXPECT_EQ(dialog.code(), QStringLiteral("c_1_DEMO_LOC"));
        EXPECT_EQ(dialog.name(), QStringLiteral("copy of Demo polder"));
        dialog.accept();
    });
    child<QPushButton>(editor, QStringLiteral("btnCopy"))->click();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT Locked FROM Locations WHERE LocationCode = 'c_1_DEMO_LOC'")),
        QVariant(0));
    // The copy's link keeps the source link's water body and hydrology, under the code shown.
    EXPECT_EQ(scalar(QStringLiteral("SELECT LocationWBCode || '|' || WaterBodyCode || '|' || "
                                    "HydrologyCode FROM LocationxWaterBody "
                                    "WHERE LocationCode = 'c_1_DEMO_LOC'")),
              QVariant(QStringLiteral("1DEMO_LOC_P|FOCUS_POND|DEMO_HYD_POND")));
    EXPECT_EQ(join(), QStringLiteral("c_1_DEMO_LOC"));
    // Moves back to DEMO_LOC so the next copy of it suggests counter 2.
    ASSERT_TRUE(dm->dataSet(QStringLiteral("qryLocationWaterBody"))
                    .locate(QStringLiteral("LocationCode"), QStringLiteral("DEMO_LOC")));
    // Rejecting the dialog writes nothing, so only DEMO_LOC and c_1_DEMO_LOC remain.
    onNextModal<CodeNameDialog>([](CodeNameDialog &dialog) {
        EXPECT_EQ(dialog.code(), QStringLiteral("c_2_DEMO_LOC"));
        dialog.reject();
    });
    editor.copyLocation();
    EXPECT_EQ(count(QStringLiteral("Locations")), 2);
}

TEST_F(ScenarioEditors, deletingALocationFollowsTheRulesAndTakesItsLinks)
{
    // FREE has two links and is used by no run, so deleting it is allowed.
    exec(QStringLiteral("INSERT INTO Locations (LocationCode, Name) VALUES ('FREE', 'Free')"));
    exec(
        QStringLiteral("INSERT INTO LocationxWaterBody VALUES ('F1', 'FREE', 'FOCUS_DITCH', 'X')"));
    exec(QStringLiteral("INSERT INTO LocationxWaterBody VALUES ('F2', 'FREE', 'FOCUS_POND', 'Y')"));
    LocationEditor editor(*dm, prompter);
    editor.show();
    const int links = count(QStringLiteral("LocationxWaterBody"));
    // In use by a run: asked, refused, nothing gone.
    prompter.script({Button::Yes});
    // Passes when the press reports failure or the location count did not drop below two.
    EXPECT_FALSE(editor.navigator().press(NavButton::Delete) &&
                 count(QStringLiteral("Locations")) < 2);
    EXPECT_EQ(prompter.texts().back(), keldar::db::messages::locationInUse);
    EXPECT_EQ(count(QStringLiteral("LocationxWaterBody")), links);
    EXPECT_EQ(join(), QStringLiteral("DEMO_LOC"));

    // Moves to FREE, which no run uses.
    ASSERT_TRUE(dm->dataSet(QStringLiteral("qryLocationWaterBody"))
                    .locate(QStringLiteral("LocationCode"), QStringLiteral("FREE")));
    prompter.shown.clear();
    prompter.script({Button::Yes});
    editor.deleteLocation();
    // Only the delete question is shown, with no refusal.
    EXPECT_EQ(prompter.texts(), std::vector<QString>{keldar::db::messages::deleteQuestion});
    EXPECT_EQ(count(QStringLiteral("Locations")), 1);
    // Both of FREE's links go with it.
    EXPECT_EQ(count(QStringLiteral("LocationxWaterBody")), links - 2);
}

TEST_F(ScenarioEditors, aFocusProjectOffersNoCopyAndOnlyFirstAndLast)
{
    // Setting the Focus flag and refreshing tblKeldarMap makes the next editor open in focus mode.
    exec(QStringLiteral("UPDATE KeldarMap SET Focus = 1"));
    dm->dataSet(QStringLiteral("tblKeldarMap")).refresh();
    LocationEditor editor(*dm, prompter);
    editor.show();
    EXPECT_FALSE(child<QPushButton>(editor, QStringLiteral("btnCopy"))->isEnabled());
    EXPECT_FALSE(editor.navigator().isButtonVisible(NavButton::Insert));
    EXPECT_FALSE(editor.navigator().isButtonVisible(NavButton::Delete));
    EXPECT_TRUE(editor.navigator().isButtonVisible(NavButton::Last));
}

TEST_F(ScenarioEditors, theSegmentsDialogComputesAndCommitsOnlyOnOk)
{
    // With segment length 1, FOCUS_DITCH opens with 100 segments, which matches the total length
    // of 100 used in the numbers below.
    exec(QStringLiteral(
        "UPDATE WaterBodies SET SegmentLength = 1 WHERE WaterBodyCode = 'FOCUS_DITCH'"));
    WaterBodyEditor editor(*dm, prompter);
    editor.show();
    ASSERT_TRUE(editor.locateCode(QStringLiteral("FOCUS_DITCH")));
    onNextModal<SegmentsDialog>([](SegmentsDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Segments of : Ditch"));
        auto *spin = dialog.findChild<QSpinBox *>(QStringLiteral("speSegments"));
        auto *length = dialog.findChild<QLineEdit *>(QStringLiteral("edtSegmentLength"));
        EXPECT_EQ(spin->value(), 100);
        EXPECT_EQ(length->text(), QStringLiteral("1.00"));
        // Typing 3 gives 100 / 3 → 33 segments, and the field is rewritten from the count as 100 /
        // 33 = 3.0303, shown as 3.03.
        length->setText(QStringLiteral("3"));
        emit length->editingFinished();
        EXPECT_EQ(spin->value(), 33);
        EXPECT_EQ(length->text(), QStringLiteral("3.03"));
        dialog.accept();
    });
    child<QPushButton>(editor, QStringLiteral("btnSegments"))->click();
    // The stored length is 100 / 33 worked out from the segment count, not the typed 3.
    EXPECT_EQ(
        scalar(QStringLiteral(
                   "SELECT SegmentLength FROM WaterBodies WHERE WaterBodyCode = 'FOCUS_DITCH'"))
            .toDouble(),
        100.0 / 33);
    EXPECT_TRUE(prompter.shown.empty()) << "OK asks no save question";

    onNextModal<SegmentsDialog>([](SegmentsDialog &dialog) {
        // Seven segments give 100 / 7 = 14.2857, shown with two decimals as 14.29.
        dialog.findChild<QSpinBox *>(QStringLiteral("speSegments"))->setValue(7);
        EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("edtSegmentLength"))->text(),
                  QStringLiteral("14.29"));
        dialog.reject();
    });
    child<QPushButton>(editor, QStringLiteral("btnSegments"))->click();
    EXPECT_EQ(
        scalar(QStringLiteral(
                   "SELECT SegmentLength FROM WaterBodies WHERE WaterBodyCode = 'FOCUS_DITCH'"))
            .toDouble(),
        100.0 / 33)
        << "Cancel keeps the old length";

    // A water body without length has no segments dialog.
    exec(QStringLiteral(
        "UPDATE WaterBodies SET TotalLength = 0 WHERE WaterBodyCode = 'FOCUS_POND'"));
    editor.dataSet().refresh();
    ASSERT_TRUE(editor.locateCode(QStringLiteral("FOCUS_POND")));
    // Called directly: only the message is shown, and no dialog opens.
    editor.editSegments();
    EXPECT_EQ(prompter.texts(),
              std::vector<QString>{QStringLiteral("Length water body should be larger then 0")});
}

TEST_F(ScenarioEditors, aLockedWaterBodysSegmentsCannotChange)
{
    // A locked ditch: the dialog opens with its controls disabled.
    exec(QStringLiteral("UPDATE WaterBodies SET SegmentLength = 1, Locked = 1 WHERE WaterBodyCode "
                        "= 'FOCUS_DITCH'"));
    WaterBodyEditor editor(*dm, prompter);
    editor.show();
    ASSERT_TRUE(editor.locateCode(QStringLiteral("FOCUS_DITCH")));
    onNextModal<SegmentsDialog>([](SegmentsDialog &dialog) {
        EXPECT_FALSE(dialog.findChild<QSpinBox *>(QStringLiteral("speSegments"))->isEnabled());
        EXPECT_FALSE(
            dialog.findChild<QLineEdit *>(QStringLiteral("edtSegmentLength"))->isEnabled());
        dialog.accept();
    });
    editor.editSegments();
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT SegmentLength FROM WaterBodies WHERE WaterBodyCode = 'FOCUS_DITCH'")),
              QVariant(1.0));
    // Accepting a locked dialog writes nothing and leaves the data set out of edit mode.
    EXPECT_FALSE(editor.dataSet().isEditing());
}

TEST_F(ScenarioEditors, theWaterBodyPictureFollowsTheCodeAndTellsWhenMissing)
{
    WaterBodyEditor editor(*dm, prompter);
    editor.show();
    // FOCUS_STREAM has a picture and can be magnified.
    ASSERT_TRUE(editor.locateCode(QStringLiteral("FOCUS_STREAM")));
    auto *image = child<QLabel>(editor, QStringLiteral("imgWaterBody"));
    EXPECT_FALSE(image->pixmap().isNull());
    EXPECT_TRUE(child<QPushButton>(editor, QStringLiteral("BtnMagnify"))->isEnabled());
    // Magnify opens a modal dialog, which the callback checks by object name and title.
    onNextModal<QDialog>([](QDialog &big) {
        EXPECT_EQ(big.objectName(), QStringLiteral("TfrmBigPicture"));
        EXPECT_EQ(big.windowTitle(), QStringLiteral("Keldar"));
        big.accept();
    });
    editor.magnify();

    // Pointing the editor at a folder that does not exist clears the picture. The label then shows
    // the missing path, and magnify is disabled.
    editor.setPicturesFolder(path(QStringLiteral("nowhere")));
    EXPECT_TRUE(image->pixmap().isNull());
    EXPECT_EQ(image->text(), QStringLiteral("No picture available : \r\n") +
                                 path(QStringLiteral("nowhere")) +
                                 QStringLiteral("/Focus stream scenario.svg"));
    EXPECT_FALSE(child<QPushButton>(editor, QStringLiteral("BtnMagnify"))->isEnabled());
}

TEST_F(ScenarioEditors, theHydrologyWindowsAreBrowseOnly)
{
    // Both kinds open browse-only: no copy, insert or delete, and the constant flow group
    // disabled.
    for (const auto kind : {HydrologyWindow::Kind::Pond, HydrologyWindow::Kind::Watercourse}) {
        HydrologyWindow hydrologyWindow(kind, *dm, prompter);
        hydrologyWindow.show();
        EXPECT_FALSE(hydrologyWindow.copyButton().isEnabled());
        EXPECT_FALSE(hydrologyWindow.navigator().isButtonVisible(NavButton::Insert));
        EXPECT_FALSE(hydrologyWindow.navigator().isButtonVisible(NavButton::Delete));
        EXPECT_TRUE(hydrologyWindow.navigator().isButtonVisible(NavButton::First));
        EXPECT_FALSE(
            child<QWidget>(hydrologyWindow, QStringLiteral("grpConstantFlow"))->isEnabled());
    }
}

TEST_F(ScenarioEditors, thePondWindowSwitchesBetweenItsGroupsAndWritesNoWatercourse)
{
    HydrologyWindow hydrologyWindow(HydrologyWindow::Kind::Pond, *dm, prompter);
    hydrologyWindow.show();
    // An unlocked pond with constant hydrology off: the check box is enabled and the real velocity
    // edit is shown.
    ASSERT_TRUE(hydrologyWindow.locateCode(QStringLiteral("DEMO_HYD_POND")));
    auto *constant = child<QCheckBox>(hydrologyWindow, QStringLiteral("chbConstantHydrology"));
    EXPECT_TRUE(constant->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(hydrologyWindow, QStringLiteral("dedFlowVelocity"))->isVisible());
    EXPECT_FALSE(
        child<QLabel>(hydrologyWindow, QStringLiteral("dedFlowVelocityPlaceholder"))->isVisible());
    // Turning on constant hydrology disables the pond group and enables the constant flow group.
    constant->click();
    EXPECT_FALSE(child<QWidget>(hydrologyWindow, QStringLiteral("grpPond"))->isEnabled());
    EXPECT_TRUE(child<QWidget>(hydrologyWindow, QStringLiteral("grpConstantFlow"))->isEnabled());
    auto *velocity = child<QLineEdit>(hydrologyWindow, QStringLiteral("dedFlowVelocity"));
    EXPECT_TRUE(velocity->isReadOnly());
    // Sums BaseflowWC before and after the edit, so the test proves that the pond window writes
    // nothing to HydrologyWatercourse.
    const QVariant before =
        scalar(QStringLiteral("SELECT SUM(BaseflowWC) FROM HydrologyWatercourse"));
    velocity->setText(QStringLiteral("5"));
    emit velocity->editingFinished();
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(BaseflowWC) FROM HydrologyWatercourse")), before);

    // Locking the pond and refreshing the window's set disables the check box and swaps the
    // velocity edit for its placeholder.
    exec(QStringLiteral("UPDATE HydrologyPond SET Locked = 1"));
    hydrologyWindow.dataSet().refresh();
    EXPECT_FALSE(constant->isEnabled());
    EXPECT_TRUE(
        child<QLabel>(hydrologyWindow, QStringLiteral("dedFlowVelocityPlaceholder"))->isVisible());
    EXPECT_FALSE(velocity->isVisible());
}

TEST_F(ScenarioEditors, theWatercourseWindowShowsPlaceholdersForALockedRun)
{
    // A locked first run is enough to put the watercourse window into placeholders.
    exec(QStringLiteral("UPDATE Runs SET Locked = 1 WHERE RunID = '000000001'"));
    runs().refresh();
    HydrologyWindow hydrologyWindow(HydrologyWindow::Kind::Watercourse, *dm, prompter);
    hydrologyWindow.show();
    EXPECT_FALSE(
        child<QCheckBox>(hydrologyWindow, QStringLiteral("chbConstantHydrology"))->isEnabled());
    EXPECT_TRUE(
        child<QLabel>(hydrologyWindow, QStringLiteral("dedFlowVelocityPlaceholder"))->isVisible());
    EXPECT_FALSE(child<QLineEdit>(hydrologyWindow, QStringLiteral("dedFlowVelocity"))->isVisible());
    // The representative channel dialog opens with its group disabled for the locked run.
    onNextModal<QDialog>([](QDialog &channel) {
        EXPECT_EQ(channel.windowTitle(), QStringLiteral("Representative channel "));
        EXPECT_FALSE(
            channel.findChild<QWidget *>(QStringLiteral("grpRepresentativeChannel"))->isEnabled());
        channel.accept();
    });
    child<QPushButton>(hydrologyWindow, QStringLiteral("btnRepresentativeChannel"))->click();
}

TEST_F(ScenarioEditors, theRunBrowserShowsTheLocationsAgainAfterTheEditor)
{
    runs().close();
    keldar::app::TfrmMain &browser = openWindow();
    prompter.shown.clear();
    // Renames the location while the editor is open, then closes the editor with reject.
    onNextModal<LocationEditor>([this](LocationEditor &editor) {
        exec(QStringLiteral("UPDATE Locations SET Name = 'Renamed polder'"));
        editor.reject();
    });
    child<QPushButton>(browser, QStringLiteral("btnLocations"))->click();
    auto *locations = child<QComboBox>(browser, QStringLiteral("cbLocations"));
    // After the editor closes, the browser reloads its location list even though the editor saved
    // nothing.
    EXPECT_NE(locations->findText(QStringLiteral("Renamed polder")), -1);
    // The browser stays on the same run.
    EXPECT_EQ(runs().text(QStringLiteral("RunID")), QStringLiteral("000000001"));
}

namespace {

/// Selects a row of a grid as a click on it does.
void selectRow(QTableView &grid, int row)
{
    // ClearAndSelect with Rows moves both the current index and the row selection, as a click
    // does. processEvents lets the queued handlers run before the caller checks.
    grid.selectionModel()->setCurrentIndex(grid.model()->index(row, 0),
                                           QItemSelectionModel::ClearAndSelect |
                                               QItemSelectionModel::Rows);
    QCoreApplication::processEvents();
}

} // namespace

TEST_F(ScenarioEditors, aLinksNewWaterBodyMovesItsRunsOnlyWhenTheUserSaysSo)
{
    // A second ditch, so the link can move to a water body that the location does not have yet.
    exec(QStringLiteral("INSERT INTO WaterBodies (WaterBodyCode, Waterbody, Width, SegmentLength, "
                        "TotalLength, Depth, DistanceBankWater) VALUES ('WIDE_DITCH', 'Wide "
                        "ditch', 2, 10, 100, 0.5, 0.5)"));
    // Lists the runs' water body codes in RunID order, so the test can check which run moved.
    const auto waterBodies = [this] {
        return scalar(QStringLiteral("SELECT group_concat(WaterbodyCode, ',') FROM (SELECT "
                                     "WaterbodyCode FROM Runs ORDER BY RunID)"))
            .toString();
    };
    const QString unchanged = QStringLiteral("FOCUS_DITCH,FOCUS_POND,FOCUS_STREAM");
    // The question for moving one run of DEMO_LOC from FOCUS_DITCH to WIDE_DITCH.
    const QString question = keldar::db::messages::moveRunsQuestion(
        1, QStringLiteral("DEMO_LOC"), QStringLiteral("FOCUS_DITCH"), QStringLiteral("WIDE_DITCH"));
    // One scenario: a label for the trace, the queued answers, the messages expected, the run
    // codes expected afterwards, and whether the grid stays on row 0.
    struct Case
    {
        const char *what;
        std::initializer_list<Button> answers;
        std::vector<QString> asked;
        QString runs;
        bool staysOnTheLink;
    };
    // No to saving keeps everything and lets the grid move. Yes then No leaves the link and runs
    // as they were and keeps the grid on row 0. Yes then Yes moves both the link and the first run
    // to WIDE_DITCH and lets the grid move.
    const Case cases[] = {
        {"not saved", {Button::No}, {keldar::db::messages::saveQuestion}, unchanged, false},
        {"saved, the run stays",
         {Button::Yes, Button::No},
         {keldar::db::messages::saveQuestion, question},
         unchanged,
         true},
        {"saved, the run follows",
         {Button::Yes, Button::Yes},
         {keldar::db::messages::saveQuestion, question},
         QStringLiteral("WIDE_DITCH,FOCUS_POND,FOCUS_STREAM"),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Resets the link and the first run to FOCUS_DITCH, so each case starts from the same data
        // whatever the previous case stored.
        exec(QStringLiteral("UPDATE LocationxWaterBody SET WaterBodyCode = 'FOCUS_DITCH' WHERE "
                            "LocationWBCode = 'DEMO_LOC_D'"));
        exec(QStringLiteral("UPDATE Runs SET WaterbodyCode = 'FOCUS_DITCH' WHERE RunID = "
                            "'000000001'"));
        runs().refresh();
        LocationEditor editor(*dm, prompter);
        editor.show();
        auto *grid = child<QTableView>(editor, QStringLiteral("grdLocations"));
        auto *combo = child<QComboBox>(editor, QStringLiteral("dlcWaterBody"));
        prompter.shown.clear();

        // A water body the location has already is refused at once.
        combo->setCurrentIndex(combo->findData(QStringLiteral("FOCUS_POND")));
        emit combo->activated(combo->currentIndex());
        EXPECT_EQ(prompter.texts(),
                  std::vector<QString>{keldar::db::messages::waterBodyAlreadyLinked(
                      QStringLiteral("DEMO_LOC"), QStringLiteral("FOCUS_POND"))});
        // After the refusal the combo returns to the link's stored water body.
        EXPECT_EQ(combo->currentData().toString(), QStringLiteral("FOCUS_DITCH"));

        prompter.shown.clear();
        combo->setCurrentIndex(combo->findData(QStringLiteral("WIDE_DITCH")));
        emit combo->activated(combo->currentIndex());
        EXPECT_TRUE(prompter.shown.empty()) << "nothing is stored while choosing";
        // Queues the answers before the row change, because leaving the edited row is what asks
        // them.
        prompter.script(c.answers);
        selectRow(*grid, 1);
        EXPECT_EQ(prompter.texts(), c.asked);
        EXPECT_EQ(waterBodies(), c.runs);
        EXPECT_EQ(grid->currentIndex().row(), c.staysOnTheLink ? 0 : 1);
        // The grid and the database show the same water body for the link.
        const QString stored =
            scalar(QStringLiteral("SELECT WaterBodyCode FROM LocationxWaterBody WHERE "
                                  "LocationWBCode = 'DEMO_LOC_D'"))
                .toString();
        // The link in the database changes only in the case where the runs changed too.
        EXPECT_EQ(stored, c.runs == unchanged ? QStringLiteral("FOCUS_DITCH")
                                              : QStringLiteral("WIDE_DITCH"));
        // Column 1 of row 0 is the link's water body, and it must equal what is stored.
        EXPECT_EQ(grid->model()->index(0, 1).data().toString(), stored);
        // Answers No to any save question the editor asks on closing, so nothing leaks into the
        // next case.
        prompter.script({Button::No});
        editor.reject();
    }
}
