/*
 * Tests the spec-driven record editor and the code-and-name dialog it opens for insert and copy.
 * The tests run against a database fixture that applies the edit rules. Each test opens an editor
 * on the water-body table and registers answers to modal dialogs or to the recording prompter
 * before the action that triggers them. It then checks the widgets and, through direct SQL, the
 * stored rows. The fixture installs the recording prompter for error display in SetUp and removes
 * it in TearDown after destroying the editor. Shown messages can then be read back through
 * prompter.shown and prompter.texts().
 */
#include "app/editors/RecordEditor.h"

#include "DatabaseFixture.h"
#include "WidgetHelpers.h"
#include "app/editors/CodeNameDialog.h"
#include "app/projects/ProjectManagerWindow.h"
#include "app/widgets/ErrorDisplay.h"
#include "core/database/DataSet.h"
#include "core/database/EditRules.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

using keldar::Button;
using keldar::MessageKind;
using keldar::app::CodeNameDialog;
using keldar::app::EditorSpec;
using keldar::app::NavButton;
using keldar::app::RecordEditor;
using keldar::test::child;
using keldar::test::onNextModal;

namespace {

/// A small water-body editor: the framework as the editors use it.
EditorSpec waterBodies()
{
    // The code and name columns are what the insert and copy dialogs fill and what locateCode
    // searches. The insert test checks that the two proposals are the texts the insert dialog
    // opens with.
    EditorSpec spec;
    spec.objectName = QStringLiteral("TfrmTest");
    spec.caption = QStringLiteral("Test editor");
    spec.dataSet = QStringLiteral("tblWaterBodies");
    spec.codeColumn = QStringLiteral("WaterBodyCode");
    spec.nameColumn = QStringLiteral("Waterbody");
    spec.gridName = QStringLiteral("grdTest");
    spec.gridColumns = {{QStringLiteral("WaterBodyCode"), QStringLiteral("Code")}};
    spec.navigatorName = QStringLiteral("navTest");
    spec.codeProposal = QStringLiteral("WB0");
    spec.nameProposal = QStringLiteral("name");
    // The insert cases show this text when either dialog text is empty. The duplicate text
    // replaces the database's own error when a code already exists.
    spec.emptyMessage = QStringLiteral("Water body Code or Name cannot be zero length");
    spec.duplicateMessage = QStringLiteral("Already there");
    // The copy test expects "c_1_FOCUS_POND" and "c_Pond". So the prefix goes before the name, and
    // before the code together with a counter.
    spec.copyNamePrefix = QStringLiteral("c_");
    // Runs on the new row before it is written: the insert test reads TotalLength 50 back from the
    // table straight after the dialog closes.
    spec.initialValues = [](keldar::db::DataSet &ds) {
        ds.setValue(QStringLiteral("TotalLength"), 50.0);
    };
    using keldar::app::boundField;
    // edtLength binds TotalLength, the field the range and lock test edits. The insert test
    // expects edtCode to be disabled, so codes change only through the dialog.
    spec.fields = {boundField(QStringLiteral("edtCode"), QStringLiteral("Code"), spec.codeColumn),
                   boundField(QStringLiteral("edtName"), QStringLiteral("Name"), spec.nameColumn),
                   boundField(QStringLiteral("edtLength"), QStringLiteral("Length"),
                              QStringLiteral("TotalLength"))};
    return spec;
}

// Shares one editor per test through the editor member. The base fixture supplies dm, prompter and
// the scalar and exec SQL helpers.
class RecordEditorTest : public keldar::test::RulesDatabaseTest
{
protected:
    void SetUp() override
    {
        RulesDatabaseTest::SetUp();
        // Installed before any editor exists, so every message the editor or its bound controls
        // show is recorded rather than shown in a real message box.
        keldar::app::setErrorPrompterForTests(&prompter);
        // The project-map data set must be open before an editor opens. The focus-project test
        // changes its Focus flag and refreshes it before calling open().
        dm->OpenUnfiltered(dm->dataSet(QStringLiteral("tblKeldarMap")));
    }
    void TearDown() override
    {
        // The editor goes first, while the test prompter is still installed and before the base
        // fixture closes the database it works on.
        editor.reset();
        keldar::app::setErrorPrompterForTests(nullptr);
        RulesDatabaseTest::TearDown();
    }

    RecordEditor &open(EditorSpec spec = waterBodies())
    {
        // The new editor is built before the assignment, so the previous one is destroyed only
        // after its replacement exists. The spec is moved in and owned by the editor.
        editor = std::make_unique<RecordEditor>(*dm, prompter, std::move(spec));
        editor->show();
        return *editor;
    }

    /// Answers the next code-and-name dialog with these texts (OK), or Cancel.
    static void answerDialog(const QString &code, const QString &name, bool ok = true)
    {
        // Code, name and ok are captured by value because the handler runs later, inside whichever
        // call shows the next CodeNameDialog.
        onNextModal<CodeNameDialog>([code, name, ok](CodeNameDialog &dialog) {
            dialog.findChild<QLineEdit *>(QStringLiteral("edtCode"))->setText(code);
            dialog.findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(name);
            ok ? dialog.accept() : dialog.reject();
        });
    }

    int waterBodyCount()
    {
        // Reads the table itself, not the editor's data set, so only rows actually written count.
        return scalar(QStringLiteral("SELECT COUNT(*) FROM WaterBodies")).toInt();
    }

    std::unique_ptr<RecordEditor> editor;
};

} // namespace

// The label shows the maximum length in parentheses. Setting a longer text cuts it to that length:
// the 25-letter code keeps its first 20 letters, and "A long water body" cut to 8 becomes "A long
// w".
TEST(CodeNameDialog, labelsShowTheMaximumAndTextsAreCut)
{
    EXPECT_EQ(keldar::app::codeNameLabel(QStringLiteral("Code"), 20),
              QStringLiteral("Code (20) :"));
    CodeNameDialog dialog;
    dialog.setCode(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"), 20);
    dialog.setName(QStringLiteral("A long water body"), 8);
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("lblCode"))->text(),
              QStringLiteral("Code (20) :"));
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("lblName"))->text(),
              QStringLiteral("Name (8) :"));
    EXPECT_EQ(dialog.code(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(dialog.name(), QStringLiteral("A long w"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Insert"));
}

TEST_F(RecordEditorTest, insertWritesTheRowWithItsInitialValuesInOneStep)
{
    RecordEditor &window = open();
    // The code edit stays disabled even with a record shown.
    EXPECT_FALSE(child<QLineEdit>(window, QStringLiteral("edtCode"))->isEnabled());
    onNextModal<CodeNameDialog>([](CodeNameDialog &dialog) {
        EXPECT_EQ(dialog.code(), QStringLiteral("WB0"));
        EXPECT_EQ(dialog.name(), QStringLiteral("name"));
        dialog.findChild<QLineEdit *>(QStringLiteral("edtCode"))->setText(QStringLiteral("WB9"));
        dialog.accept();
    });
    // Pressing Insert writes the row as soon as the dialog is accepted, with no Post press. The
    // table row carries the initial TotalLength of 50, and the data set sits on the new code.
    EXPECT_TRUE(window.navigator().press(NavButton::Insert));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT TotalLength FROM WaterBodies WHERE WaterBodyCode = 'WB9'"))
            .toDouble(),
        50.0);
    EXPECT_EQ(window.dataSet().text(QStringLiteral("WaterBodyCode")), QStringLiteral("WB9"));
    EXPECT_TRUE(prompter.shown.empty()) << "no save question while inserting";
    EXPECT_TRUE(dm->state().guardsActive());
}

TEST_F(RecordEditorTest, refusedInsertsLeaveNoRow)
{
    RecordEditor &window = open();
    // Taken once, because no case may leave a row behind.
    const int before = waterBodyCount();
    struct Case
    {
        QString code, name;
        bool ok;
        std::vector<QString> messages;
    };
    // An empty code and an empty name each give the spec's empty message once. A cancelled dialog
    // gives no message at all.
    const std::vector<Case> cases = {
        {QString(),
         QStringLiteral("n"),
         true,
         {QStringLiteral("Water body Code or Name cannot be zero length")}},
        {QStringLiteral("X"),
         QString(),
         true,
         {QStringLiteral("Water body Code or Name cannot be zero length")}},
        {QStringLiteral("X"), QStringLiteral("n"), false, {}},
    };
    for (const Case &c : cases) {
        // Cleared per case so texts() compares only the messages of this case.
        prompter.shown.clear();
        answerDialog(c.code, c.name, c.ok);
        window.insertRecord();
        EXPECT_EQ(prompter.texts(), c.messages) << c.code.toStdString();
        EXPECT_EQ(waterBodyCount(), before);
        EXPECT_FALSE(window.dataSet().isEditing());
    }
    // A duplicate code: the editor's own message, never the database's text.
    prompter.shown.clear();
    // The lower-case code still counts as a duplicate of the existing FOCUS_DITCH row. The data
    // set's record count is checked too, so the refused row is not left in it either.
    answerDialog(QStringLiteral("focus_ditch"), QStringLiteral("again"));
    window.insertRecord();
    ASSERT_EQ(prompter.shown.size(), 1U);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("Already there"));
    EXPECT_EQ(waterBodyCount(), before);
    EXPECT_EQ(window.dataSet().recordCount(), before);
}

TEST_F(RecordEditorTest, copyProposesAFreeCodeAndUnlocksTheCopy)
{
    // Set on the source row so the copy can be told apart: Depth is carried over, while Locked is
    // reset to 0 on the copy.
    exec(QStringLiteral(
        "UPDATE WaterBodies SET Locked = 1, Depth = 0.3 WHERE WaterBodyCode = 'FOCUS_POND'"));
    RecordEditor &window = open();
    ASSERT_TRUE(window.locateCode(QStringLiteral("FOCUS_POND")));
    onNextModal<CodeNameDialog>([](CodeNameDialog &dialog) {
        EXPECT_EQ(dialog.code(), QStringLiteral("c_1_FOCUS_POND"));
        EXPECT_EQ(dialog.name(), QStringLiteral("c_Pond"));
        dialog.accept();
    });
    child<QPushButton>(window, QStringLiteral("btnCopy"))->click();
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT Locked FROM WaterBodies WHERE WaterBodyCode = 'c_1_FOCUS_POND'")),
              QVariant(0));
    EXPECT_DOUBLE_EQ(
        scalar(
            QStringLiteral("SELECT Depth FROM WaterBodies WHERE WaterBodyCode = 'c_1_FOCUS_POND'"))
            .toDouble(),
        0.3);
    EXPECT_EQ(window.dataSet().text(QStringLiteral("WaterBodyCode")),
              QStringLiteral("c_1_FOCUS_POND"));
    // With c_1_FOCUS_POND now taken, a second copy of the same source proposes counter 2. The
    // rejected dialog leaves exactly one copied row.
    ASSERT_TRUE(window.locateCode(QStringLiteral("FOCUS_POND")));
    onNextModal<CodeNameDialog>([](CodeNameDialog &dialog) {
        EXPECT_EQ(dialog.code(), QStringLiteral("c_2_FOCUS_POND"));
        dialog.reject();
    });
    window.copyRecord();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM WaterBodies WHERE WaterBodyCode LIKE 'c_%'")),
        QVariant(1));
}

TEST_F(RecordEditorTest, aFocusProjectOffersFirstAndLastOnlyAndNoCopy)
{
    // Setting Focus on every project row and refreshing the map data set before opening makes the
    // editor start in focus mode.
    exec(QStringLiteral("UPDATE KeldarMap SET Focus = 1"));
    dm->dataSet(QStringLiteral("tblKeldarMap")).refresh();
    RecordEditor &window = open();
    EXPECT_FALSE(child<QPushButton>(window, QStringLiteral("btnCopy"))->isEnabled());
    for (const NavButton button : {NavButton::Insert, NavButton::Delete}) {
        EXPECT_FALSE(window.navigator().isButtonVisible(button));
    }
    EXPECT_TRUE(window.navigator().isButtonVisible(NavButton::First));
    EXPECT_TRUE(window.navigator().isButtonVisible(NavButton::Last));
}

TEST_F(RecordEditorTest, lockedRecordsAndOutOfRangeValuesAreRefusedAndShownAgain)
{
    exec(QStringLiteral("UPDATE WaterBodies SET Locked = 1 WHERE WaterBodyCode = 'FOCUS_POND'"));
    RecordEditor &window = open();
    // The range is set on the open data set. The edit of 5000 is refused, and the edit shows
    // FOCUS_DITCH's stored 100 again.
    window.dataSet().setRange(QStringLiteral("TotalLength"), 1, 1000);
    ASSERT_TRUE(window.locateCode(QStringLiteral("FOCUS_DITCH")));
    auto *length = child<QLineEdit>(window, QStringLiteral("edtLength"));
    length->setText(QStringLiteral("5000"));
    // setText does not emit editingFinished, so it is emitted by hand; that signal is when the
    // bound field writes to the data set.
    emit length->editingFinished();
    ASSERT_EQ(prompter.shown.size(), 1U);
    EXPECT_EQ(
        prompter.shown[0].text,
        QStringLiteral(
            "5000 is not a valid value for field 'TotalLength'. The allowed range is 1 to 1000"));
    EXPECT_EQ(length->text(), QStringLiteral("100"));

    prompter.shown.clear();
    // On the locked row the edit is refused with the locked message, the edit reverts to 30, and
    // the table keeps 30.
    ASSERT_TRUE(window.locateCode(QStringLiteral("FOCUS_POND")));
    length->setText(QStringLiteral("31"));
    emit length->editingFinished();
    ASSERT_EQ(prompter.shown.size(), 1U);
    EXPECT_EQ(prompter.shown[0].text, keldar::db::messages::locked);
    EXPECT_EQ(length->text(), QStringLiteral("30"));
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT TotalLength FROM WaterBodies WHERE WaterBodyCode = 'FOCUS_POND'")),
              QVariant(30.0));
}

TEST_F(RecordEditorTest, deleteFollowsTheRules)
{
    RecordEditor &window = open();
    // In use by a location link: asked, then refused.
    ASSERT_TRUE(window.locateCode(QStringLiteral("FOCUS_DITCH")));
    // Scripted answers are used in order by the prompter's questions. Here Yes answers the delete
    // confirmation, and the refusal follows as the last message.
    prompter.script({Button::Yes});
    EXPECT_FALSE(window.navigator().press(NavButton::Delete));
    EXPECT_EQ(prompter.texts().back(), keldar::db::messages::waterBodyInUse);
    // A row added by SQL is unknown to the open data set until it is refreshed, so locateCode
    // would fail without the refresh.
    exec(QStringLiteral(
        "INSERT INTO WaterBodies (WaterBodyCode, Waterbody) VALUES ('FREE', 'Free')"));
    window.dataSet().refresh();
    ASSERT_TRUE(window.locateCode(QStringLiteral("FREE")));
    prompter.script({Button::Yes});
    EXPECT_TRUE(window.navigator().press(NavButton::Delete));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM WaterBodies WHERE WaterBodyCode = 'FREE'")),
        QVariant(0));
}

TEST_F(RecordEditorTest, closingWithATypedChangeAsksFirstWhicheverWayItCloses)
{
    enum class Way { CloseBox, Escape, CloseButton };
    // Each pass types a change without finishing the edit and then closes one of three ways:
    // close(), Escape in the focused edit, or the Close button.
    for (const Way way : {Way::CloseBox, Way::Escape, Way::CloseButton}) {
        RecordEditor &window = open();
        ASSERT_TRUE(window.locateCode(QStringLiteral("FOCUS_STREAM")));
        auto *name = child<QLineEdit>(window, QStringLiteral("edtName"));
        name->setFocus();
        // No editingFinished is emitted, so the change exists only in the widget. Every close path
        // must still notice it and ask the save question.
        name->setText(QStringLiteral("Brook"));
        auto closeIt = [&] {
            switch (way) {
            case Way::CloseBox:
                window.close();
                break;
            case Way::Escape:
                QTest::keyClick(name, Qt::Key_Escape);
                break;
            case Way::CloseButton:
                child<QPushButton>(window, QStringLiteral("btnClose"))->click();
                break;
            }
        };
        prompter.shown.clear();
        // Cancel must leave the window open, and the following Yes must save "Brook" and close.
        prompter.script({Button::Cancel});
        closeIt();
        ASSERT_EQ(prompter.texts(), std::vector<QString>{keldar::db::messages::saveQuestion});
        EXPECT_TRUE(window.isVisible()) << "Cancel keeps the window open";
        prompter.script({Button::Yes});
        closeIt();
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(scalar(QStringLiteral(
                      "SELECT Waterbody FROM WaterBodies WHERE WaterBodyCode = 'FOCUS_STREAM'")),
                  QVariant(QStringLiteral("Brook")));
        // Restores the name and drops the editor and its data set, so the next pass starts from
        // the stored "Stream".
        exec(QStringLiteral("UPDATE WaterBodies SET Waterbody = 'Stream'"
                            " WHERE WaterBodyCode = 'FOCUS_STREAM'"));
        editor.reset();
        dm->dataSet(QStringLiteral("tblWaterBodies")).close();
    }
}

TEST_F(RecordEditorTest, noToTheSaveQuestionDropsTheChangeAndCloses)
{
    RecordEditor &window = open();
    ASSERT_TRUE(window.locateCode(QStringLiteral("FOCUS_STREAM")));
    child<QLineEdit>(window, QStringLiteral("edtName"))->setText(QStringLiteral("Brook"));
    // No drops the typed name, yet the window still closes and the table keeps "Stream".
    prompter.script({Button::No});
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT Waterbody FROM WaterBodies WHERE WaterBodyCode = 'FOCUS_STREAM'")),
              QVariant(QStringLiteral("Stream")));
}

TEST_F(RecordEditorTest, commentsAreStoredEvenOnALockedRecord)
{
    exec(QStringLiteral("UPDATE WaterBodies SET Locked = 1 WHERE WaterBodyCode = 'FOCUS_POND'"));
    RecordEditor &window = open();
    ASSERT_TRUE(window.locateCode(QStringLiteral("FOCUS_POND")));
    // The comments dialog is found by object name. Its two lines are stored with a CR LF pair
    // between them, even though the record is locked.
    onNextModal<QDialog>([](QDialog &comments) {
        EXPECT_EQ(comments.objectName(), QStringLiteral("TfrmComments"));
        comments.findChild<QPlainTextEdit *>(QStringLiteral("memComment"))
            ->setPlainText(QStringLiteral("line 1\nline 2"));
        comments.accept();
    });
    child<QPushButton>(window, QStringLiteral("btnComments"))->click();
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT Comment FROM WaterBodies WHERE WaterBodyCode = 'FOCUS_POND'")),
              QVariant(QStringLiteral("line 1\r\nline 2")));
    EXPECT_TRUE(dm->state().guardsActive());
}

// The close box of any window with bound controls keeps what was typed (the project manager lost
// a typed description that way).
TEST_F(RecordEditorTest, theProjectManagersCloseBoxKeepsATypedDescription)
{
    keldar::app::ProjectManagerHooks hooks;
    // The default hooks are enough here. The description is typed with focus and never left, then
    // the close box and a Yes answer must store it in project row 1.
    keldar::app::ProjectManagerWindow window(*dm, prompter, hooks);
    window.show();
    auto *description = child<QLineEdit>(window, QStringLiteral("edtDescription"));
    description->setFocus();
    description->setText(QStringLiteral("Typed, never left"));
    prompter.script({Button::Yes});
    EXPECT_TRUE(window.close());
    EXPECT_EQ(scalar(QStringLiteral("SELECT Description FROM KeldarMap WHERE MapID = 1")),
              QVariant(QStringLiteral("Typed, never left")));
}
