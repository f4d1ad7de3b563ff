/*
 * Tests the sediment editor, the building block editor and the path from the location editor to
 * them, against the fixture's demo data: sediment DEMO_SED with three layers, blocks DEMO_TOP and
 * DEMO_SUB, and run values in SimulationParameters. Each test builds an editor on the fixture's
 * data manager and scripted prompter, drives widgets found by object name, and checks both widget
 * state and the rows read back with SQL. The prompter both answers questions from a queued script
 * and records every message, so tests can assert on exact texts. The helpers at the top encode
 * layers as text, find buddy labels, switch to a focus project and check navigator buttons.
 */
#include "app/editors/SedimentEditor.h"

#include "app/editors/LocationEditor.h"
#include "core/database/DataSet.h"
#include "core/database/EditRules.h"
#include "editors/EditorFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <functional>

using keldar::Button;
using keldar::app::BuildingBlockEditor;
using keldar::app::CodeNameDialog;
using keldar::app::NavButton;
using keldar::app::SedimentEditor;
using keldar::test::child;
using keldar::test::onNextModal;

namespace {

// Fixture shared by every test; adds SQL readers and a focus-project switch on top of the editor
// fixture.
class SedimentEditors : public keldar::test::EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // The run parameters data set is opened after the base setup, so each editor starts with
        // the run values loaded and the dispersion and top-layer fields have a record to show.
        dm->dataSet(QStringLiteral("tblSimulationParameters")).open();
    }
    int count(const QString &sql) { return scalar(sql).toInt(); }
    // Encodes a sediment's layers as "LayerID:BlockID:Thickness:Segments" joined by ';' in rowid
    // order, so a whole layer stack compares as one string. A missing block becomes empty: a fresh
    // layer reads "1::0.001:1". With no layers, group_concat yields NULL and the result is an
    // empty string.
    QString layersOf(const QString &code)
    {
        return scalar(QStringLiteral("SELECT group_concat(x, ';') FROM (SELECT LayerID || ':' || "
                                     "IFNULL(BuildingBlockID, '') || ':' || Thickness || ':' || "
                                     "NumberOfSegments AS x FROM SedimentxBuildingBlock WHERE "
                                     "SedimentCode = ? ORDER BY rowid)"),
                      {code})
            .toString();
    }
    // The layer data set that the editor's grid and layer navigator act on; tests read its state
    // to prove nothing is left half-edited.
    keldar::db::DataSet &layers()
    {
        return dm->dataSet(QStringLiteral("tblSedimentxBuildingBlock"));
    }
    // Finds the label whose buddy is the control. If none exists it records a non-fatal failure
    // and returns nullptr.
    static QLabel *labelOf(QWidget &window, QWidget *control)
    {
        for (QLabel *label : window.findChildren<QLabel *>()) {
            if (label->buddy() == control) {
                return label;
            }
        }
        ADD_FAILURE() << "no label for " << control->objectName().toStdString();
        return nullptr;
    }
    // Marks every map row as focus and refreshes its data set, so an editor created afterwards
    // reads the focus flag and drops to read-only mode.
    void setFocusProject()
    {
        exec(QStringLiteral("UPDATE KeldarMap SET Focus = 1"));
        dm->dataSet(QStringLiteral("tblKeldarMap")).refresh();
    }
};

// Buttons a navigator shows when editing is allowed; Prior and Next are left out.
const std::set<NavButton> editingButtons{NavButton::First,  NavButton::Last, NavButton::Insert,
                                         NavButton::Delete, NavButton::Post, NavButton::Cancel};

// Checks all eight buttons: each must be visible exactly when it is in the set, so an extra button
// fails as well as a missing one.
void expectButtons(keldar::app::NavigatorBar &navigator, const std::set<NavButton> &visible)
{
    for (const NavButton button :
         {NavButton::First, NavButton::Prior, NavButton::Next, NavButton::Last, NavButton::Insert,
          NavButton::Delete, NavButton::Post, NavButton::Cancel}) {
        EXPECT_EQ(navigator.isButtonVisible(button), visible.count(button) == 1)
            << navigator.objectName().toStdString() << " "
            << keldar::app::navButtonName(button).toStdString();
    }
}

} // namespace

// Normal, non-focus case: grid headers, the read-only code field, the run values and the full
// editing navigators.
TEST_F(SedimentEditors, theSedimentEditorShowsTheLayersAndTheRunsValues)
{
    SedimentEditor editor(*dm, prompter);
    editor.show();
    EXPECT_EQ(editor.objectName(), QStringLiteral("TfrmSediment"));
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Keldar - Sediment"));
    ASSERT_TRUE(editor.locateCode(QStringLiteral("DEMO_SED")));
    auto *grid = child<QTableView>(editor, QStringLiteral("grdSedimentLayers"));
    // DEMO_SED holds three layers; the later tests depend on this same stack.
    ASSERT_EQ(grid->model()->rowCount(), 3);
    QStringList titles;
    for (int column = 0; column < grid->model()->columnCount(); ++column) {
        titles << grid->model()->headerData(column, Qt::Horizontal).toString();
    }
    EXPECT_EQ(
        titles,
        (QStringList{QStringLiteral("Layer no."), QStringLiteral("Building Block code"),
                     QStringLiteral("Thickness of layer (m)"), QStringLiteral("No. of segments")}));
    EXPECT_FALSE(child<QLineEdit>(editor, QStringLiteral("dbeSedimentCode"))->isEnabled());
    // The block combo follows the current layer, which is layer 1 using DEMO_TOP.
    EXPECT_EQ(child<QComboBox>(editor, QStringLiteral("dlcBuildingBlockID"))->currentText(),
              QStringLiteral("DEMO_TOP"));
    auto *dispersion = child<QLineEdit>(editor, QStringLiteral("dedDispLength"));
    auto *topLayer = child<QLineEdit>(editor, QStringLiteral("dedThicknessTopLayer"));
    EXPECT_TRUE(dispersion->isEnabled());
    EXPECT_TRUE(topLayer->isEnabled());
    // Run values come from the single run row, not from the sediment, so they show the same
    // whatever sediment is current.
    EXPECT_EQ(dispersion->text().toDouble(), 0.015);
    EXPECT_EQ(topLayer->text().toDouble(), 0.05);
    EXPECT_EQ(labelOf(editor, dispersion)->text(), QStringLiteral("Dispersion length (m) :"));
    // An empty tooltip marks the normal case; the focus test expects a tooltip on the same label.
    EXPECT_TRUE(labelOf(editor, dispersion)->toolTip().isEmpty());
    expectButtons(editor.navigator(), editingButtons);
    expectButtons(editor.layerNavigator(), editingButtons);
    EXPECT_TRUE(editor.copyButton().isEnabled());
    EXPECT_FALSE(child<QPushButton>(editor, QStringLiteral("btnComments"))->isVisible());
}

// With a focus project both run fields lock and explain why through their labels' tooltips, and
// both navigators and the copy button lose their editing actions.
TEST_F(SedimentEditors, aFocusProjectKeepsTheRunsValuesAndOffersOnlyFirstAndLast)
{
    setFocusProject();
    SedimentEditor editor(*dm, prompter);
    editor.show();
    for (const char *name : {"dedDispLength", "dedThicknessTopLayer"}) {
        auto *edit = child<QLineEdit>(editor, QString::fromLatin1(name));
        EXPECT_FALSE(edit->isEnabled()) << name;
        EXPECT_EQ(labelOf(editor, edit)->toolTip(), QStringLiteral("Disabled, Focus run")) << name;
    }
    expectButtons(editor.navigator(), {NavButton::First, NavButton::Last});
    expectButtons(editor.layerNavigator(), {NavButton::First, NavButton::Last});
    EXPECT_FALSE(editor.copyButton().isEnabled());
}

// Out-of-range input is refused at once, and a pending change is saved or dropped only through the
// close question.
TEST_F(SedimentEditors, theRunsValuesAreKeptOnCloseAndHeldToTheirRange)
{
    // Narrowing DispersionLength to 0..1 makes the typed 5 fail.
    dm->setRange(QStringLiteral("SimulationParameters"), QStringLiteral("DispersionLength"), 0, 1);
    const auto stored = [this] {
        return scalar(QStringLiteral("SELECT DispersionLength FROM SimulationParameters WHERE "
                                     "RunID = '000000001'"))
            .toDouble();
    };
    SedimentEditor editor(*dm, prompter);
    editor.show();
    auto *dispersion = child<QLineEdit>(editor, QStringLiteral("dedDispLength"));
    type(editor, QStringLiteral("dedDispLength"), QStringLiteral("5"));
    EXPECT_EQ(prompter.texts(), std::vector<QString>{QStringLiteral(
                                    "5 is not a valid value for field "
                                    "'DispersionLength'. The allowed range is 0 to 1")});
    // The refused value is put back to the stored 0.015 and the run data set is not left in edit
    // mode.
    EXPECT_EQ(dispersion->text().toDouble(), 0.015);
    EXPECT_FALSE(dm->dataSet(QStringLiteral("tblSimulationParameters")).isEditing());

    // Closing asks to save; Cancel keeps the window open with the value typed.
    prompter.shown.clear();
    type(editor, QStringLiteral("dedDispLength"), QStringLiteral("0.02"));
    prompter.script({Button::Cancel});
    // reject() is the close path. Cancel at the save question keeps the window open and the
    // database unchanged.
    editor.reject();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(stored(), 0.015);
    prompter.script({Button::Yes});
    editor.reject();
    EXPECT_FALSE(editor.isVisible());
    // Two closes ask the same save question; the second, answered Yes, writes 0.02 and closes.
    EXPECT_EQ(prompter.texts(), std::vector<QString>(2, keldar::db::messages::saveQuestion));
    EXPECT_EQ(stored(), 0.02);
    EXPECT_FALSE(runs().isEditing()) << "the run is not left waiting in edit mode";

    // "No" drops the value and closes.
    SedimentEditor again(*dm, prompter);
    // A second editor checks the No answer: it closes without writing, so the stored 0.02 stays.
    again.show();
    type(again, QStringLiteral("dedDispLength"), QStringLiteral("0.5"));
    prompter.script({Button::No});
    again.reject();
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(stored(), 0.02);
    EXPECT_FALSE(runs().isEditing());
    EXPECT_FALSE(dm->dataSet(QStringLiteral("tblSimulationParameters")).isEditing());
}

// Inserting a sediment writes its row at once, unlocked, and opens one layer already in insert
// state with defaults: layer 1, thickness 0.001, one segment and no block.
TEST_F(SedimentEditors, aNewSedimentStartsWithOneLayer)
{
    SedimentEditor editor(*dm, prompter);
    editor.show();
    // Supplies code S9 and name "Sediment nine" for the insert's code/name dialog.
    answerDialog(QStringLiteral("S9"), QStringLiteral("Sediment nine"));
    ASSERT_TRUE(editor.navigator().press(NavButton::Insert));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Name || '|' || Locked FROM Sediment WHERE "
                                    "SedimentCode = 'S9'")),
              QVariant(QStringLiteral("Sediment nine|0")));
    EXPECT_EQ(editor.dataSet().text(QStringLiteral("SedimentCode")), QStringLiteral("S9"));
    ASSERT_EQ(layers().state(), keldar::db::DataSetState::Insert);
    EXPECT_EQ(layers().text(QStringLiteral("SedimentCode")), QStringLiteral("S9"));
    EXPECT_EQ(layers().integer(QStringLiteral("LayerID")), 1);
    EXPECT_EQ(layers().number(QStringLiteral("Thickness")), 0.001);
    EXPECT_EQ(layers().integer(QStringLiteral("NumberOfSegments")), 1);
    EXPECT_EQ(child<QTableView>(editor, QStringLiteral("grdSedimentLayers"))->model()->rowCount(),
              1);
    // No warning or question appears during the insert itself.
    EXPECT_TRUE(prompter.shown.empty());

    // The layer is the user's to complete; closing keeps it.
    prompter.script({Button::Yes});
    editor.reject();
    // Answering Yes on close posts the pending layer even though it has no block.
    EXPECT_EQ(layersOf(QStringLiteral("S9")), QStringLiteral("1::0.001:1"));
}

// Each refused insert must leave the sediment count, the layer data set and the current record as
// they were.
TEST_F(SedimentEditors, aRefusedSedimentInsertLeavesEverythingAsItWas)
{
    struct Case
    {
        const char *code;
        const char *name;
        bool ok;
        std::vector<QString> messages;
    };
    // The same message covers an empty code and an empty name.
    const QString empty = QStringLiteral("Sediment Code or Name cannot be zero length");
    // The third case has ok false, meaning the dialog is cancelled: no message is expected and
    // nothing is written.
    const std::vector<Case> cases{
        {"", "no code", true, {empty}},
        {"S10", "", true, {empty}},
        {"S10", "cancelled", false, {}},
    };
    SedimentEditor editor(*dm, prompter);
    editor.show();
    // Counts and the current code are taken once; every case must return to them.
    const int sediments = count(QStringLiteral("SELECT COUNT(*) FROM Sediment"));
    const int layerRows = count(QStringLiteral("SELECT COUNT(*) FROM SedimentxBuildingBlock"));
    const QString current = editor.dataSet().text(QStringLiteral("SedimentCode"));
    for (const Case &c : cases) {
        prompter.shown.clear();
        answerDialog(QString::fromLatin1(c.code), QString::fromLatin1(c.name), c.ok);
        editor.navigator().press(NavButton::Insert);
        EXPECT_EQ(prompter.texts(), c.messages) << c.code << "/" << c.name;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Sediment")), sediments);
        EXPECT_FALSE(layers().isEditing());
        EXPECT_EQ(editor.dataSet().text(QStringLiteral("SedimentCode")), current);
    }
    // A code in use: the editor's own message, never the database's text.
    prompter.shown.clear();
    // Lower-case "demo_sed" counts as a duplicate of DEMO_SED, and the user sees the editor's own
    // wording.
    answerDialog(QStringLiteral("demo_sed"), QStringLiteral("again"));
    editor.navigator().press(NavButton::Insert);
    ASSERT_EQ(prompter.shown.size(), 1U);
    EXPECT_EQ(prompter.shown[0].text,
              QStringLiteral("Sediment code already exists in Database\n\rPlease alter"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Sediment")), sediments);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SedimentxBuildingBlock")), layerRows);
    EXPECT_FALSE(layers().isEditing());
    // The data manager's guards must still be active after the refused insert.
    EXPECT_TRUE(dm->state().guardsActive());
}

// A copy duplicates the sediment with all its layers, or writes nothing when any layer fails.
TEST_F(SedimentEditors, aCopyTakesTheLayersAlongOrNothingAtAll)
{
    // OTHER adds a layer under a different code, so a copy that picked up other sediments' layers
    // would not match the original.
    exec(QStringLiteral(
        "INSERT INTO Sediment (SedimentCode, Name, Locked) VALUES ('OTHER', 'o', 0)"));
    exec(QStringLiteral("INSERT INTO SedimentxBuildingBlock (SedimentCode, LayerID, "
                        "NumberOfSegments, BuildingBlockID, Thickness) VALUES ('OTHER', 1, 2, "
                        "'DEMO_SUB', 0.2)"));
    // The source is locked, yet the copy must come out unlocked (Locked 0).
    exec(QStringLiteral("UPDATE Sediment SET Locked = 1 WHERE SedimentCode = 'DEMO_SED'"));
    const QString original = layersOf(QStringLiteral("DEMO_SED"));
    ASSERT_EQ(original, QStringLiteral("1:DEMO_TOP:0.01:5;2:DEMO_TOP:0.03:4;3:DEMO_SUB:0.06:4"));
    SedimentEditor editor(*dm, prompter);
    editor.show();
    ASSERT_TRUE(editor.locateCode(QStringLiteral("DEMO_SED")));
    // The copy dialog is prefilled: the code as "c_1_" plus the source code and the name as
    // "copy_" plus the source name. Accepting keeps both.
    onNextModal<CodeNameDialog>([](CodeNameDialog &dialog) {
        EXPECT_EQ(dialog.code(), QStringLiteral("c_1_DEMO_SED"));
        EXPECT_EQ(dialog.name(), QStringLiteral("copy_Demo sediment, 10 cm"));
        dialog.accept();
    });
    editor.copyButton().click();
    EXPECT_TRUE(prompter.shown.empty());
    // The copy has the same three layers with the same blocks, thicknesses and segment counts, and
    // the source is unchanged.
    EXPECT_EQ(layersOf(QStringLiteral("c_1_DEMO_SED")), original);
    EXPECT_EQ(layersOf(QStringLiteral("DEMO_SED")), original);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT Locked FROM Sediment WHERE SedimentCode = 'c_1_DEMO_SED'")),
        QVariant(0));
    // After copying, the editor moves to the new sediment and its grid shows the copied layers.
    EXPECT_EQ(editor.dataSet().text(QStringLiteral("SedimentCode")),
              QStringLiteral("c_1_DEMO_SED"));
    EXPECT_EQ(child<QTableView>(editor, QStringLiteral("grdSedimentLayers"))->model()->rowCount(),
              3);

    // A layer that cannot be written takes the sediment back with it.
    exec(QStringLiteral("CREATE TRIGGER noLayer BEFORE INSERT ON SedimentxBuildingBlock WHEN "
                        "NEW.SedimentCode = 'c_2_DEMO_SED' BEGIN SELECT RAISE(ABORT, 'disk "
                        "full'); END"));
    // The trigger added just above aborts any layer insert for c_2_DEMO_SED. The sediment row
    // written before the layers must be undone with it.
    ASSERT_TRUE(editor.locateCode(QStringLiteral("DEMO_SED")));
    const int sediments = count(QStringLiteral("SELECT COUNT(*) FROM Sediment"));
    const int layerRows = count(QStringLiteral("SELECT COUNT(*) FROM SedimentxBuildingBlock"));
    answerDialog(QStringLiteral("c_2_DEMO_SED"), QStringLiteral("copy"));
    editor.copyRecord();
    ASSERT_FALSE(prompter.shown.empty());
    // The database's abort text reaches the user, so the first message contains "disk full".
    EXPECT_TRUE(prompter.shown.front().text.contains(QStringLiteral("disk full")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Sediment")), sediments);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SedimentxBuildingBlock")), layerRows);
    // After the failure the editor returns to the source sediment.
    EXPECT_EQ(editor.dataSet().text(QStringLiteral("SedimentCode")), QStringLiteral("DEMO_SED"));

    // Cancel copies nothing.
    prompter.shown.clear();
    // A cancelled dialog copies nothing and shows no message.
    answerDialog(QStringLiteral("c_3_DEMO_SED"), QStringLiteral("copy"), false);
    editor.copyRecord();
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Sediment")), sediments);
}

// The segment check uses the sum over all layers of a sediment, not the single field, against the
// range maximum.
TEST_F(SedimentEditors, theSegmentTotalOfASedimentIsHeldToItsMaximum)
{
    dm->setRange(QStringLiteral("SedimentxBuildingBlock"), QStringLiteral("NumberOfSegments"), 1,
                 20);
    SedimentEditor editor(*dm, prompter);
    editor.show();
    ASSERT_TRUE(editor.locateCode(QStringLiteral("DEMO_SED")));
    ASSERT_TRUE(layers().locate(QStringLiteral("LayerID"), 1));
    // The other layers hold 8: 13 more is too many, 12 fits.
    type(editor, QStringLiteral("dedNrOfSegments"), QStringLiteral("13"));
    // Layers 2 and 3 hold 4 + 4 = 8. Typing 13 gives 21, over the 20 maximum, so the value is
    // refused and the message ends with the maximum.
    EXPECT_EQ(prompter.texts(),
              std::vector<QString>{keldar::db::messages::tooManySegments + QStringLiteral("20")});
    EXPECT_EQ(child<QLineEdit>(editor, QStringLiteral("dedNrOfSegments"))->text(),
              QStringLiteral("5"));
    // The refused entry restores 5 and leaves the layer data set out of edit mode.
    EXPECT_FALSE(layers().isEditing());
    prompter.shown.clear();
    type(editor, QStringLiteral("dedNrOfSegments"), QStringLiteral("12"));
    // 12 + 8 = 20 equals the maximum and is accepted without a message.
    EXPECT_TRUE(prompter.shown.empty());
    prompter.script({Button::Yes});
    editor.reject();
    EXPECT_EQ(layersOf(QStringLiteral("DEMO_SED")),
              QStringLiteral("1:DEMO_TOP:0.01:12;2:DEMO_TOP:0.03:4;3:DEMO_SUB:0.06:4"));
}

// Block inserts need no dialog and take default values, copies need no confirmation, and a block
// used by a layer cannot be deleted.
TEST_F(SedimentEditors, buildingBlocksGetTheirDefaultsAndSilentCopies)
{
    BuildingBlockEditor editor(*dm, prompter);
    editor.show();
    EXPECT_EQ(editor.objectName(), QStringLiteral("TfrmBuildingBloks"));
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Keldar - Sediment Building bloks"));
    auto *code = child<QLineEdit>(editor, QStringLiteral("dbeBuildingBlockID"));
    // DEMO_TOP, the first block shown, is used by DEMO_SED's layers, so its code field is
    // read-only.
    EXPECT_FALSE(code->isEnabled()) << "a block in use by layers keeps its code";
    expectButtons(editor.navigator(), editingButtons);

    ASSERT_TRUE(editor.navigator().press(NavButton::Insert));
    EXPECT_TRUE(prompter.shown.empty()) << "no dialog, no question";
    EXPECT_TRUE(code->isEnabled());
    // The new record shows the default bulk density 800 before anything is typed.
    EXPECT_EQ(child<QLineEdit>(editor, QStringLiteral("dbeBulkDensity"))->text().toDouble(), 800);
    type(editor, QStringLiteral("dbeBuildingBlockID"), QStringLiteral("B9"));
    prompter.script({Button::Yes});
    ASSERT_TRUE(editor.navigator().press(NavButton::Post));
    // Posting stores the defaults for bulk density, porosity, tortuosity and organic matter ratio
    // along with the typed code.
    EXPECT_EQ(scalar(QStringLiteral("SELECT BulkDensity || '|' || Porosity || '|' || Tortuosity || "
                                    "'|' || RatioOrganicMatter FROM BuildingBlocks WHERE "
                                    "BuildingBlockID = 'B9'")),
              QVariant(QStringLiteral("800.0|0.6|0.6|0.09")));
    // Once posted, the block's code is read-only again.
    EXPECT_FALSE(code->isEnabled());

    // Two silent copies.
    prompter.shown.clear();
    // Each copy starts from DEMO_TOP, so the second one numbers as c_2. The editor then stays on
    // the newest copy.
    ASSERT_TRUE(editor.locateCode(QStringLiteral("DEMO_TOP")));
    editor.copyButton().click();
    ASSERT_TRUE(editor.locateCode(QStringLiteral("DEMO_TOP")));
    editor.copyButton().click();
    // Copies run silently: no dialog answer is scripted and no message appears.
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(BuildingBlockID || ':' || BulkDensity, "
                                    "';') FROM BuildingBlocks WHERE BuildingBlockID LIKE 'c_%'")),
              QVariant(QStringLiteral("c_1_DEMO_TOP:800.0;c_2_DEMO_TOP:800.0")));
    EXPECT_EQ(editor.dataSet().text(QStringLiteral("BuildingBlockID")),
              QStringLiteral("c_2_DEMO_TOP"));

    // A block a layer uses is not deleted.
    ASSERT_TRUE(editor.locateCode(QStringLiteral("DEMO_TOP")));
    // The delete question is answered Yes, so the refusal comes from the in-use check, shown as
    // the last message.
    prompter.script({Button::Yes});
    editor.navigator().press(NavButton::Delete);
    EXPECT_EQ(prompter.texts().back(), keldar::db::messages::buildingBlockInUse);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BuildingBlocks WHERE BuildingBlockID = "
                                   "'DEMO_TOP'")),
              1);
}

// With a focus project, the block editor's copy button is disabled and a direct copyRecord() call
// adds no row either.
TEST_F(SedimentEditors, buildingBlocksOfAFocusProjectCannotBeCopied)
{
    setFocusProject();
    BuildingBlockEditor editor(*dm, prompter);
    editor.show();
    EXPECT_FALSE(editor.copyButton().isEnabled());
    expectButtons(editor.navigator(), {NavButton::First, NavButton::Last});
    const int blocks = count(QStringLiteral("SELECT COUNT(*) FROM BuildingBlocks"));
    editor.copyRecord();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BuildingBlocks")), blocks);
}

// Nested modals: the location editor opens the sediment editor, which opens the block editor. A
// block added there must show at once in the sediment editor's block combo.
TEST_F(SedimentEditors, theLocationEditorOpensTheSedimentsAndTheyTheBuildingBlocks)
{
    keldar::app::LocationEditor locations(*dm, prompter);
    locations.show();
    auto *button = child<QPushButton>(locations, QStringLiteral("btnSediment"));
    ASSERT_TRUE(button->isEnabled());
    bool blocksShown = false;
    // Each handler must be registered before the click that opens its modal, because the click
    // does not return until that modal closes.
    onNextModal<SedimentEditor>([this, &blocksShown](SedimentEditor &sediments) {
        onNextModal<BuildingBlockEditor>([this, &blocksShown](BuildingBlockEditor &blocks) {
            blocksShown = true;
            blocks.navigator().press(NavButton::Insert);
            auto *code = blocks.findChild<QLineEdit *>(QStringLiteral("dbeBuildingBlockID"));
            code->setText(QStringLiteral("NEWBLOCK"));
            // Setting the text alone is not enough; editingFinished is the signal the editor acts
            // on to take the typed code.
            emit code->editingFinished();
            prompter.script({Button::Yes});
            blocks.navigator().press(NavButton::Post);
            blocks.reject();
        });
        // The click returns once the block editor closes, so the check below sees the combo after
        // the new block was posted.
        sediments.findChild<QPushButton *>(QStringLiteral("btnBuildingBlocks"))->click();
        EXPECT_NE(sediments.findChild<QComboBox *>(QStringLiteral("dlcBuildingBlockID"))
                      ->findText(QStringLiteral("NEWBLOCK")),
                  -1);
        // Closing the sediment editor returns control to the location editor's click; that window
        // must stay open.
        sediments.reject();
    });
    button->click();
    EXPECT_TRUE(blocksShown);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BuildingBlocks WHERE BuildingBlockID = "
                                   "'NEWBLOCK'")),
              1);
    EXPECT_TRUE(locations.isVisible());
}

// A locked sediment refuses every layer change, and a sediment that a location uses cannot be
// deleted.
TEST_F(SedimentEditors, theLayersOfALockedSedimentAndASedimentInUseStayAsTheyAre)
{
    exec(QStringLiteral("UPDATE Sediment SET Locked = 1 WHERE SedimentCode = 'DEMO_SED'"));
    SedimentEditor editor(*dm, prompter);
    editor.show();
    ASSERT_TRUE(editor.locateCode(QStringLiteral("DEMO_SED")));
    const QString layersBefore = layersOf(QStringLiteral("DEMO_SED"));
    // Insert, edit and delete are each tried on the locked layer stack. The delete answers its
    // question Yes, so the refusal comes from the lock.
    const auto layerRefusals = std::vector<std::pair<const char *, std::function<void()>>>{
        {"insert", [&] { editor.layerNavigator().press(NavButton::Insert); }},
        {"edit",
         [&] { type(editor, QStringLiteral("dedThicknessOfLayer"), QStringLiteral("0.5")); }},
        {"delete",
         [&] {
             prompter.script({Button::Yes});
             editor.layerNavigator().press(NavButton::Delete);
         }},
    };
    for (const auto &[what, action] : layerRefusals) {
        prompter.shown.clear();
        action();
        // Each refusal ends with the locked message and leaves the layers unchanged and the layer
        // data set out of edit mode.
        EXPECT_EQ(prompter.texts().back(), keldar::db::messages::locked) << what;
        EXPECT_EQ(layersOf(QStringLiteral("DEMO_SED")), layersBefore) << what;
        EXPECT_FALSE(layers().isEditing()) << what;
    }

    // The location's sediment is not deleted.
    exec(QStringLiteral("UPDATE Sediment SET Locked = 0"));
    // The unlock is done in SQL, so the data set is refreshed before the editor can see it.
    editor.dataSet().refresh();
    ASSERT_TRUE(editor.locateCode(QStringLiteral("DEMO_SED")));
    prompter.shown.clear();
    prompter.script({Button::Yes});
    editor.navigator().press(NavButton::Delete);
    // The delete question comes first; after Yes, the in-use check refuses and the sediment and
    // its layers remain.
    EXPECT_EQ(prompter.texts(), (std::vector<QString>{keldar::db::messages::deleteQuestion,
                                                      keldar::db::messages::sedimentInUse}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Sediment WHERE SedimentCode = "
                                   "'DEMO_SED'")),
              1);
    EXPECT_EQ(layersOf(QStringLiteral("DEMO_SED")), layersBefore);
}
