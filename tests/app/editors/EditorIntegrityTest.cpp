// What the editors must never do behind the user's back: act on Enter, leave a deleted record's
// rows behind, show the database's own text, cut what was typed, or show or overwrite values
// another program wrote. And the keyboard habits of their grids and navigators.

#include "app/editors/ApplicationSchemeEditor.h"
#include "app/editors/HydrologyWindows.h"
#include "app/editors/InitialConditionsWindow.h"
#include "app/editors/MeteoWindows.h"
#include "app/editors/SedimentEditor.h"
#include "app/editors/SprayDriftEvents.h"
#include "app/editors/SubstanceEditor.h"
#include "app/editors/WaterBodyEditor.h"
#include "app/widgets/KeyboardHabits.h"
#include "core/database/DataSet.h"
#include "core/database/EditRules.h"
#include "core/shell/ProcessRunner.h"
#include "editors/EditorFixture.h"

#include <QGroupBox>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

using keldar::Button;
using keldar::MessageKind;
using keldar::app::CodeNameDialog;
using keldar::app::NavButton;
using keldar::app::RecordEditor;
using keldar::test::child;

namespace {

// A process runner that never starts a program: every call returns the same failed result with the
// text "not started".
class NoRunner : public keldar::shell::ProcessRunner
{
public:
    keldar::shell::ProcessResult runProgramAndWait(const keldar::shell::ProcessRequest &,
                                                   const SliceCallback &) override
    {
        return {false, false, 0, QStringLiteral("not started")};
    }
};

// Also opens the simulation parameters and all application schemes, and stands on scheme 1, so the
// scheme and event windows have records to show.
class EditorIntegrity : public keldar::test::EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        dm->OpenUnfiltered(dm->dataSet(QStringLiteral("tblSimulationParameters")));
        keldar::db::DataSet &schemes = dm->dataSet(QStringLiteral("tblApplicationSchemes"));
        dm->OpenUnfiltered(schemes);
        ASSERT_TRUE(schemes.locate(QStringLiteral("ApplicationSchemeID"), 1));
    }
    // Tools with no focus callback.
    keldar::app::SprayDriftTools tools()
    {
        return {runner, keldar::shell::Paths(path(QStringLiteral("program"))), {}};
    }
    // Appends the table name to the SQL as it stands, so it must only be given the fixed names
    // used in these tests.
    int count(const QString &table)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
    /// Rejects a code-and-name dialog that opens within the next moments and notes it opened.
    void watchForDialog(bool &opened)
    {
        // Checks once, 30 ms from now, whether a code-and-name dialog is the active modal; if so
        // it notes it and rejects it. The caller waits 60 ms after each key, so the check runs
        // while `opened` still exists.
        QTimer::singleShot(30, qApp, [&opened] {
            if (auto *dialog = qobject_cast<CodeNameDialog *>(QApplication::activeModalWidget())) {
                opened = true;
                dialog->reject();
            }
        });
    }

    // The runner handed to every editor through tools().
    NoRunner runner;
};

/// A window that edits records.
struct Window
{
    // Used in the failure trace.
    const char *name;
    // Builds a fresh editor each time it is called.
    std::function<std::unique_ptr<QDialog>()> open;
    // A line edit to press Enter in.
    const char *field; // a line edit to press Enter in
    // The table whose rows must not change.
    const char *table; // whose rows must not change
};

} // namespace

TEST_F(EditorIntegrity, enterInAnyEditorNeverCopiesDeletesOrCloses)
{
    using namespace keldar::app;
    // Seven editors, each with a line edit to press Enter in and the table whose row count must
    // stay the same.
    const std::vector<Window> windows{
        {"substance", [this] { return std::make_unique<SubstanceEditor>(*dm, prompter); },
         "dbeSubstanceName", "Substances"},
        {"scheme",
         [this] { return std::make_unique<TfrmApplicationScheme>(*dm, prompter, tools()); },
         "DBEdit2", "ApplicationSchemes"},
        {"sediment", [this] { return std::make_unique<SedimentEditor>(*dm, prompter); }, "dbeName",
         "Sediment"},
        {"water body", [this] { return std::make_unique<WaterBodyEditor>(*dm, prompter); },
         "dbeName", "WaterBodies"},
        {"meteo stations", [this] { return std::make_unique<MeteoStationsWindow>(*dm, prompter); },
         "dbeName", "MeteoStations"},
        {"building blocks", [this] { return std::make_unique<BuildingBlockEditor>(*dm, prompter); },
         "dbeBulkDensity", "BuildingBlocks"},
        {"spray-drift events",
         [this] { return std::make_unique<TfrmDrainage_Runoff>(*dm, prompter, tools()); },
         "dbeDosage", "KeldarApplications"},
    };
    for (const Window &w : windows) {
        SCOPED_TRACE(w.name);
        const QString table = QString::fromLatin1(w.table);
        // Counted before the editor opens, so anything the editor writes on Enter shows up as a
        // change.
        const int rows = count(table);
        std::unique_ptr<QDialog> editor = w.open();
        editor->show();
        auto *field = child<QLineEdit>(*editor, QString::fromLatin1(w.field));
        ASSERT_NE(field, nullptr);
        field->setFocus();
        bool dialogOpened = false;
        // Enter is pressed twice, each time with its own watch, so a dialog opened by either press
        // is caught.
        for (int press = 0; press < 2; ++press) {
            watchForDialog(dialogOpened);
            QTest::keyClick(field, Qt::Key_Return);
            QTest::qWait(60);
        }
        // Enter on a focused push button (Copy, say) does not press it either.
        if (auto *copy = editor->findChild<QPushButton *>(QStringLiteral("btnCopy"))) {
            copy->setFocus();
            watchForDialog(dialogOpened);
            // Key_Enter is used here and Key_Return above, so both keys are covered.
            QTest::keyClick(copy, Qt::Key_Enter);
            QTest::qWait(60);
        }
        EXPECT_FALSE(dialogOpened);
        EXPECT_EQ(count(table), rows);
        EXPECT_TRUE(editor->isVisible());
        // No push button may be default or auto-default, which is what keeps Enter from pressing
        // any of them.
        for (const QPushButton *button : editor->findChildren<QPushButton *>()) {
            EXPECT_FALSE(button->isDefault() || button->autoDefault())
                << button->objectName().toStdString();
        }
        // If closing asks a question, the scripted No answers it.
        prompter.script({Button::No});
        editor->reject();
    }
}

TEST_F(EditorIntegrity, deletingASedimentOrSubstanceInItsEditorTakesItsOwnRows)
{
    // A sediment no location uses, with two layers; a substance of this program with its MACRO
    // row that no project uses.
    exec(QStringLiteral("INSERT INTO Sediment (SedimentCode, Name, Locked) VALUES ('SPARE', "
                        "'Spare sediment', 0)"));
    // Copies the first two layers of DEMO_SED to SPARE, which is why the sediment case expects 2
    // child rows.
    exec(QStringLiteral("INSERT INTO SedimentxBuildingBlock (SedimentCode, LayerID, "
                        "NumberOfSegments, BuildingBlockID, Thickness) SELECT 'SPARE', LayerID, "
                        "NumberOfSegments, BuildingBlockID, Thickness FROM SedimentxBuildingBlock "
                        "WHERE SedimentCode = 'DEMO_SED' LIMIT 2"));
    exec(QStringLiteral("INSERT INTO Substances (SubstanceCode, Name, SubSource, Locked) VALUES "
                        "('SPARE', 'Spare substance', 4, 0)"));
    // The single MACRO row expected for the substance case.
    exec(QStringLiteral("INSERT INTO Substance_Macro (SubstanceCode, Koc) VALUES ('SPARE', 10)"));
    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<RecordEditor>()> open;
        const char *table, *child, *column;
        int children;
    };
    const std::vector<Case> cases{
        {"sediment",
         [this] { return std::make_unique<keldar::app::SedimentEditor>(*dm, prompter); },
         "Sediment", "SedimentxBuildingBlock", "SedimentCode", 2},
        {"substance",
         [this] { return std::make_unique<keldar::app::SubstanceEditor>(*dm, prompter); },
         "Substances", "Substance_Macro", "SubstanceCode", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Counts the SPARE rows in the case's child table, first to check the setup and then to
        // check the rows are gone after the delete.
        const QString children = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 'SPARE'")
                                     .arg(QString::fromLatin1(c.child), QString::fromLatin1(c.column));
        ASSERT_EQ(scalar(children).toInt(), c.children);
        const int rows = count(QString::fromLatin1(c.table));
        std::unique_ptr<RecordEditor> editor = c.open();
        editor->show();
        ASSERT_TRUE(editor->locateCode(QStringLiteral("SPARE")));
        prompter.shown.clear();
        // Yes answers the delete question.
        prompter.script({Button::Yes});
        EXPECT_TRUE(editor->navigator().press(NavButton::Delete));
        // Exactly one question is asked, and it is the delete question.
        EXPECT_EQ(prompter.texts(), std::vector<QString>{keldar::db::messages::deleteQuestion});
        EXPECT_EQ(count(QString::fromLatin1(c.table)), rows - 1);
        // The child rows go with their record.
        EXPECT_EQ(scalar(children).toInt(), 0);
        editor->reject();
    }
    // A new sediment under the old code starts with its own single layer, not the old ones.
    keldar::app::SedimentEditor editor(*dm, prompter);
    editor.show();
    answerDialog(QStringLiteral("SPARE"), QStringLiteral("Again"));
    // Inserts SPARE again, and the two Yes answers deal with the questions raised when the editor
    // closes.
    editor.navigator().press(NavButton::Insert);
    prompter.script({Button::Yes, Button::Yes});
    editor.reject();
    // The count is 1, not 2, so the deleted sediment's layers were not picked up again.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SedimentxBuildingBlock WHERE "
                                    "SedimentCode = 'SPARE'"))
                  .toInt(),
              1);
}

TEST_F(EditorIntegrity, aTakenCodeGivesTheWindowsOwnMessageAndWritesNothing)
{
    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<RecordEditor>()> open;
        std::function<void(RecordEditor &)> act;
        const char *table, *taken;
        QString message;
    };
    const auto insert = [](RecordEditor &e) { e.navigator().press(NavButton::Insert); };
    const auto copy = [](RecordEditor &e) { e.copyButton().click(); };
    const QString sediment = QStringLiteral("Sediment code already exists in Database\n\rPlease alter");
    const QString substance =
        QStringLiteral("Substance code already exists in Database\n\rPlease alter");
    const QString waterBody =
        QStringLiteral("Water body code already exists in Database\n\rPlease alter");
    // Some insert codes differ in case from the stored ones (demo_sed, focus_pond), so a clash
    // must be found whatever the case.
    const std::vector<Case> cases{
        {"sediment insert",
         [this] { return std::make_unique<keldar::app::SedimentEditor>(*dm, prompter); }, insert,
         "Sediment", "demo_sed", sediment},
        {"sediment copy",
         [this] { return std::make_unique<keldar::app::SedimentEditor>(*dm, prompter); }, copy,
         "Sediment", "DEMO_SED", sediment},
        {"substance insert",
         [this] { return std::make_unique<keldar::app::SubstanceEditor>(*dm, prompter); }, insert,
         "Substances", "keldarin", substance},
        {"substance copy",
         [this] { return std::make_unique<keldar::app::SubstanceEditor>(*dm, prompter); }, copy,
         "Substances", "1_sw", substance},
        {"water body insert",
         [this] { return std::make_unique<keldar::app::WaterBodyEditor>(*dm, prompter); }, insert,
         "WaterBodies", "focus_pond", waterBody},
        {"water body copy",
         [this] { return std::make_unique<keldar::app::WaterBodyEditor>(*dm, prompter); }, copy,
         "WaterBodies", "FOCUS_DITCH", waterBody},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int rows = count(QString::fromLatin1(c.table));
        // The layer and MACRO tables are counted too, so a refused insert or copy may write no
        // child rows either.
        const int layers = count(QStringLiteral("SedimentxBuildingBlock"));
        const int macro = count(QStringLiteral("Substance_Macro"));
        std::unique_ptr<RecordEditor> editor = c.open();
        editor->show();
        prompter.shown.clear();
        answerDialog(QString::fromLatin1(c.taken), QStringLiteral("A name"));
        c.act(*editor);
        ASSERT_EQ(prompter.shown.size(), 1U);
        EXPECT_EQ(prompter.shown[0].text, c.message);
        EXPECT_EQ(prompter.shown[0].kind, MessageKind::Error);
        EXPECT_EQ(count(QString::fromLatin1(c.table)), rows);
        EXPECT_EQ(count(QStringLiteral("SedimentxBuildingBlock")), layers);
        EXPECT_EQ(count(QStringLiteral("Substance_Macro")), macro);
        // The editor must not be left in edit mode on a half-made record.
        EXPECT_FALSE(editor->dataSet().isEditing());
        editor->reject();
    }
}

TEST_F(EditorIntegrity, aCommentTakesNoMoreThanItsFieldHoldsAndTypingStopsThere)
{
    keldar::app::WaterBodyEditor editor(*dm, prompter);
    editor.show();
    ASSERT_TRUE(editor.locateCode(QStringLiteral("FOCUS_DITCH")));
    // 248 letters and a newline are 249 characters in the edit. Once the newline is stored as CR
    // LF, that makes 250 characters in the column.
    const QString full = QString(248, QLatin1Char('a')) + QStringLiteral("\n"); // 250 as stored
    keldar::test::onNextModal<QDialog>([&full](QDialog &comment) {
        auto *memo = comment.findChild<QPlainTextEdit *>(QStringLiteral("memComment"));
        memo->clear();
        memo->setFocus();
        memo->insertPlainText(full);
        // The memo is full, so these keys are not taken and the text stays unchanged.
        QTest::keyClicks(memo, QStringLiteral("xyz")); // past the end: not taken
        EXPECT_EQ(memo->toPlainText(), full);
        comment.accept();
    });
    editor.editComments();
    QString expected = full;
    // Newlines are stored as CR LF, as the expected value shows.
    expected.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Comment FROM WaterBodies WHERE WaterBodyCode = "
                                    "'FOCUS_DITCH'")),
              QVariant(expected));
    // Line edits stop at the width of their field.
    auto *name = child<QLineEdit>(editor, QStringLiteral("dbeName"));
    // maxLength is set from the column width.
    EXPECT_EQ(name->maxLength(), editor.dataSet().column(QStringLiteral("Waterbody")).width);
}

TEST_F(EditorIntegrity, anEditorShowsWhatAnotherProgramWroteWhenItIsActivatedAgain)
{
    keldar::app::WaterBodyEditor editor(*dm, prompter);
    editor.show();
    ASSERT_TRUE(editor.locateCode(QStringLiteral("FOCUS_POND")));
    auto *name = child<QLineEdit>(editor, QStringLiteral("dbeName"));
    exec(QStringLiteral("UPDATE WaterBodies SET Waterbody = 'Renamed' WHERE WaterBodyCode = "
                        "'FOCUS_POND'"));
    // A write by another program does not show until the tables are read again.
    EXPECT_NE(name->text(), QStringLiteral("Renamed"));
    editor.reReadTables();
    EXPECT_EQ(name->text(), QStringLiteral("Renamed"));
    // Reading again keeps the editor on the same record.
    EXPECT_EQ(editor.dataSet().text(QStringLiteral("WaterBodyCode")), QStringLiteral("FOCUS_POND"));

    // A save over a field the other program changed meanwhile asks first; No keeps its value.
    type(editor, QStringLiteral("dbeName"), QStringLiteral("Mine"));
    exec(QStringLiteral("UPDATE WaterBodies SET Waterbody = 'Theirs' WHERE WaterBodyCode = "
                        "'FOCUS_POND'"));
    prompter.shown.clear();
    // Yes answers the save question, and No the question about the field changed underneath.
    prompter.script({Button::Yes, Button::No});
    editor.navigator().press(NavButton::Post);
    EXPECT_EQ(prompter.texts(), (std::vector<QString>{keldar::db::messages::saveQuestion,
                                                      keldar::db::messages::changedUnderneath}));
    // Answering No keeps the other program's value in the database, and the edit shows that value
    // too.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Waterbody FROM WaterBodies WHERE WaterBodyCode = "
                                    "'FOCUS_POND'")),
              QVariant(QStringLiteral("Theirs")));
    EXPECT_EQ(name->text(), QStringLiteral("Theirs"));
}

TEST_F(EditorIntegrity, theKeyboardLeavesGridsAndTheFirstKeyOffersPost)
{
    keldar::app::SubstanceEditor editor(*dm, prompter);
    editor.show();
    // The window must be active for the focus checks to hold.
    QApplication::setActiveWindow(&editor);
    auto &grid = editor.grid();
    grid.setFocus();
    const int row = editor.dataSet().currentIndex();
    // Tab leaves the grid and does not move the current record.
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_FALSE(grid.hasFocus());
    EXPECT_EQ(editor.dataSet().currentIndex(), row);

    // The first key typed puts the record into edit mode: Post and Cancel are offered at once.
    auto *name = child<QLineEdit>(editor, QStringLiteral("dbeSubstanceName"));
    name->setFocus();
    EXPECT_FALSE(editor.navigator().button(NavButton::Post)->isEnabled());
    // One key puts the record in edit mode, which enables Post.
    QTest::keyClick(name, Qt::Key_X);
    EXPECT_TRUE(editor.navigator().button(NavButton::Post)->isEnabled());
    EXPECT_TRUE(editor.dataSet().isEditing());
    prompter.script({Button::Yes});
    editor.navigator().press(NavButton::Post);
    // The stored name of the current substance equals the text in the edit.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Name FROM Substances WHERE SubstanceCode = ?"),
                     {editor.dataSet().text(QStringLiteral("SubstanceCode"))}),
              QVariant(name->text()));

    // Where Tab moves between the cells of a grid, Ctrl+Tab leaves it.
    keldar::app::InitialConditionsWindow initial(*dm, prompter);
    initial.show();
    QApplication::setActiveWindow(&initial);
    auto *cells = initial.findChild<QTableWidget *>();
    ASSERT_NE(cells, nullptr);
    cells->setFocus();
    // Ctrl+Tab leaves a grid that uses Tab to move between its cells.
    QTest::keyClick(cells, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_FALSE(cells->hasFocus());
    // Focus moves to another widget and is not lost.
    EXPECT_NE(QApplication::focusWidget(), nullptr);
}

TEST_F(EditorIntegrity, smallerHabitsOfTheEditors)
{
    // A second copy is numbered after the original, not after the first copy.
    keldar::app::WaterBodyEditor waterBodies(*dm, prompter);
    waterBodies.show();
    ASSERT_TRUE(waterBodies.locateCode(QStringLiteral("FOCUS_DITCH")));
    // (The code column holds 14 characters.)
    answerDialog(QStringLiteral("c_1_FOCUS_DITC"), QStringLiteral("copy"));
    waterBodies.copyRecord();
    ASSERT_EQ(waterBodies.dataSet().text(QStringLiteral("WaterBodyCode")),
              QStringLiteral("c_1_FOCUS_DITC"));
    QString proposed;
    keldar::test::onNextModal<CodeNameDialog>([&proposed](CodeNameDialog &dialog) {
        // Reads the proposed code, then cancels.
        proposed = dialog.code();
        dialog.reject();
    });
    waterBodies.copyRecord();
    // The number comes from the original: "c_2_" is 4 characters and FOCUS_DITCH is cut to 10,
    // giving 14, even though the editor now stands on c_1_FOCUS_DITC.
    EXPECT_EQ(proposed, QStringLiteral("c_2_FOCUS_DITC"));
    waterBodies.reject();

    // The meteo station's fields stand in their group.
    keldar::app::MeteoStationsWindow stations(*dm, prompter);
    auto *group = child<QGroupBox>(stations, QStringLiteral("grbEdit"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), QStringLiteral(" Edit Meteo Station "));
    EXPECT_TRUE(group->isAncestorOf(child<QLineEdit>(stations, QStringLiteral("dbeName"))));

    // The hydrology windows show a Name column and a name edit, and edit nothing.
    keldar::app::HydrologyWindow pond(keldar::app::HydrologyWindow::Kind::Pond, *dm, prompter);
    const QAbstractItemModel *model = pond.grid().model();
    ASSERT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_NE(child<QLineEdit>(pond, QStringLiteral("edtName")), nullptr);

    // A value out of its range is shown as an error.
    prompter.shown.clear();
    // A field value error passed to showError must appear as an Error.
    keldar::app::showError(prompter,
                           keldar::db::FieldValueError(QStringLiteral(
                               "90.5 is not a valid value for field 'Latitude'. The allowed "
                               "range is -90 to 90")));
    ASSERT_EQ(prompter.shown.size(), 1U);
    EXPECT_EQ(prompter.shown.front().kind, MessageKind::Error);
}

TEST_F(EditorIntegrity, severalSelectedRecordsAreDeletedAfterOneQuestion)
{
    struct Case
    {
        std::vector<const char *> selected;
        Button answer;
        std::vector<QString> shown;
        int deleted;
    };
    // The message of the in-use rule, expected after the delete question when a selected record is
    // in use.
    const QString inUse = keldar::db::messages::waterBodyInUse;
    // In the third case WB_A is deleted, the delete stops at FOCUS_DITCH, and WB_C is kept, so 1
    // record is deleted.
    const std::vector<Case> cases{
        {{"WB_A", "WB_B", "WB_C"}, Button::No, {QStringLiteral("Delete 3 records ?")}, 0},
        {{"WB_A", "WB_B", "WB_C"}, Button::Yes, {QStringLiteral("Delete 3 records ?")}, 3},
        // A record in use stops the delete there, with the rule's own message.
        {{"WB_A", "FOCUS_DITCH", "WB_C"}, Button::Yes,
         {QStringLiteral("Delete 3 records ?"), inUse}, 1},
    };
    for (const Case &c : cases) {
        // The deleted counts 0, 3 and 1 tell the cases apart.
        SCOPED_TRACE(c.deleted);
        // ESCAPE makes the underscore literal, so only codes beginning "WB_" are removed from a
        // previous case.
        exec(QStringLiteral("DELETE FROM WaterBodies WHERE WaterBodyCode LIKE 'WB!_%' ESCAPE '!'"));
        exec(QStringLiteral("INSERT INTO WaterBodies (WaterBodyCode, Waterbody) VALUES ('WB_A', "
                            "'a'), ('WB_B', 'b'), ('WB_C', 'c')"));
        const int rows = count(QStringLiteral("WaterBodies"));
        keldar::app::WaterBodyEditor editor(*dm, prompter);
        editor.show();
        editor.reReadTables();
        QItemSelectionModel &selection = *editor.grid().selectionModel();
        selection.clearSelection();
        const keldar::db::DataSet &bodies = editor.dataSet();
        const int code = bodies.columnIndex(QStringLiteral("WaterBodyCode"));
        for (const char *wanted : c.selected) {
            // Finds each wanted code in the data set and selects its whole row in the grid.
            for (int row = 0; row < bodies.recordCount(); ++row) {
                if (bodies.valueAt(row, code).toString() == QString::fromLatin1(wanted)) {
                    selection.select(editor.grid().model()->index(row, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
                }
            }
        }
        // Every wanted code must have been found before the delete.
        ASSERT_EQ(selection.selectedRows().size(), static_cast<qsizetype>(c.selected.size()));
        prompter.shown.clear();
        prompter.script({c.answer});
        // One question covers all the selected records.
        editor.navigator().press(NavButton::Delete);
        EXPECT_EQ(prompter.texts(), c.shown);
        EXPECT_EQ(count(QStringLiteral("WaterBodies")), rows - c.deleted);
        // FOCUS_DITCH is in use, so it must survive every case.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WaterBodies WHERE WaterBodyCode = "
                                        "'FOCUS_DITCH'")),
                  QVariant(1));
        editor.reject();
    }
}
