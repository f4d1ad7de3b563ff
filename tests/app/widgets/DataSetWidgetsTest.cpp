/*
 * Checks the widgets that bind to a DataSet. DataSetTableModel presents its records as a grid,
 * FieldBinder ties one control to one field, NavigatorBar runs record operations, and
 * followCurrentRow keeps a view's current row and the data set's current record together. Edits
 * from the widgets go through the data set and its rules. A rule that refuses must leave both the
 * data set and the control as they were. The fixture provides dm, a scripted prompter and exec for
 * direct SQL.
 */
#include "DatabaseFixture.h"
#include "WidgetHelpers.h"
#include "app/widgets/DataSetTableModel.h"
#include "app/widgets/FieldBinder.h"
#include "app/widgets/NavigatorBar.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace keldar::app;
using keldar::Button;
using keldar::db::DataSet;
using keldar::db::DataSetState;

namespace {

class DataSetWidgets : public keldar::test::DatabaseTest
{
protected:
    // Both data sets are fetched from dm by table name; each test opens them as it needs.
    DataSet &maps() { return dm->dataSet(QStringLiteral("tblKeldarMap")); }
    DataSet &locations() { return dm->dataSet(QStringLiteral("tblLocations")); }

    /// A rule as the editing rules have them: locked records cannot be edited.
    void refuseEditsOfLockedRecords(DataSet &ds)
    {
        // Prompts first and then throws SilentAbort. The tests below expect exactly one message
        // for a refusal, so the throw must add none of its own.
        ds.rules().beforeEdit = [this](DataSet &d) {
            if (d.boolean(QStringLiteral("Locked"))) {
                prompter.ask(
                    keldar::MessageKind::Error,
                    QStringLiteral(
                        "Record is locked because it is a MIRLE or other predefined input"),
                    {Button::Cancel}, Button::Cancel);
                throw keldar::db::SilentAbort();
            }
        };
    }
};

} // namespace

TEST_F(DataSetWidgets, gridModelFollowsTheDataSetThroughEveryChange)
{
    DataSet &ds = maps();
    // Each pair maps a field name to a column header; the third header differs from its field
    // name.
    DataSetTableModel model(ds, prompter,
                            {{QStringLiteral("Name"), QStringLiteral("Name")},
                             {QStringLiteral("Description"), QStringLiteral("Description")},
                             {QStringLiteral("Focus"), QStringLiteral("MIRLE project?")}});
    // In Fatal mode the tester aborts on any breach of the item model contract, so each data set
    // change below also checks the signals the model sends.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0);

    dm->OpenUnfiltered(ds);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("MIRLE project?"));
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("Demo"));
    // The boolean Focus field is shown as a check state, not as text.
    EXPECT_EQ(model.data(model.index(0, 2), Qt::CheckStateRole).toInt(), Qt::Unchecked);

    ds.insert();
    ASSERT_EQ(model.rowCount(), 2);
    const int inserted = ds.currentIndex();
    // The grid row is the data set's record index, also for a record still being inserted.
    EXPECT_EQ(model.data(model.index(inserted, 0)).toString(), ds.text(QStringLiteral("Name")));
    ds.setValue(QStringLiteral("Name"), QStringLiteral("Second"));
    EXPECT_EQ(model.data(model.index(inserted, 0)).toString(), QStringLiteral("Second"));
    // Cancelling an insert removes the row again, while posting keeps it.
    ds.cancel();
    EXPECT_EQ(model.rowCount(), 1);

    ds.insert();
    ds.setValue(QStringLiteral("Name"), QStringLiteral("Third"));
    ds.post();
    EXPECT_EQ(model.rowCount(), 2);

    ds.remove();
    EXPECT_EQ(model.rowCount(), 1);

    // Closing the data set empties the model.
    ds.close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(DataSetWidgets, gridEditsGoThroughTheRulesAndARefusalShowsTheOldValue)
{
    // exec runs SQL directly, so the lock is in place before the data set reads the record.
    exec(QStringLiteral("UPDATE Locations SET Locked = 1 WHERE LocationCode = ?"),
         {QStringLiteral("DEMO_LOC")});
    DataSet &ds = locations();
    refuseEditsOfLockedRecords(ds);
    dm->OpenUnfiltered(ds);
    ASSERT_TRUE(ds.locate(QStringLiteral("LocationCode"), QStringLiteral("DEMO_LOC")));
    DataSetTableModel model(ds, prompter,
                            {{QStringLiteral("LocationCode"), QStringLiteral("Code")},
                             {QStringLiteral("Name"), QStringLiteral("Name")}});
    model.setEditable(true);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QModelIndex name = model.index(ds.currentIndex(), 1);

    // setData returns false when the rule refuses, and the cell still reads the stored value.
    EXPECT_FALSE(model.setData(name, QStringLiteral("Renamed")));
    EXPECT_EQ(model.data(name).toString(), QStringLiteral("Demo polder"));
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text,
              QStringLiteral("Record is locked because it is a MIRLE or other predefined input"));

    // An unlocked record takes the value.
    exec(QStringLiteral("UPDATE Locations SET Locked = 0"));
    // After the direct SQL change, refresh re-reads the records so the rule sees Locked as 0.
    ds.refresh();
    EXPECT_TRUE(model.setData(model.index(ds.currentIndex(), 1), QStringLiteral("Renamed")));
    // A successful setData puts the data set into Edit but does not post.
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(model.data(model.index(ds.currentIndex(), 1)).toString(), QStringLiteral("Renamed"));
    // The vertical header of the row being edited reads "I".
    EXPECT_EQ(model.headerData(ds.currentIndex(), Qt::Vertical).toString(), QStringLiteral("I"));
    ds.post();
    EXPECT_EQ(ds.text(QStringLiteral("Name")), QStringLiteral("Renamed"));
}

TEST_F(DataSetWidgets, fieldBinderCommitsThroughTheDataSetAndFollowsIt)
{
    DataSet &ds = maps();
    dm->OpenUnfiltered(ds);
    QLineEdit edit;
    FieldBinder binder(edit, ds, QStringLiteral("Description"), prompter);
    EXPECT_EQ(edit.text(), ds.text(QStringLiteral("Description")));
    // The binder sets the line edit's maximum length, which is 100 for Description.
    EXPECT_EQ(edit.maxLength(), 100);

    edit.setText(QStringLiteral("A better description"));
    // The signal is emitted by hand to stand for the user leaving the control; the binder commits
    // on it.
    emit edit.editingFinished();
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(ds.text(QStringLiteral("Description")), QStringLiteral("A better description"));
    ds.post();
    EXPECT_EQ(edit.text(), QStringLiteral("A better description"));

    // A change made elsewhere shows in the control, and so does its cancellation.
    ds.edit();
    ds.setValue(QStringLiteral("Description"), QStringLiteral("From elsewhere"));
    // Changes made through the data set show in the control at once, and a cancel restores the
    // posted value.
    EXPECT_EQ(edit.text(), QStringLiteral("From elsewhere"));
    ds.cancel();
    EXPECT_EQ(edit.text(), QStringLiteral("A better description"));
    // Finishing an edit without a change does not start editing.
    emit edit.editingFinished();
    // The text already equals the field value, so no edit is started.
    EXPECT_EQ(ds.state(), DataSetState::Browse);
}

TEST_F(DataSetWidgets, fieldBinderRefusedEditRestoresTheControl)
{
    exec(QStringLiteral("UPDATE Locations SET Locked = 1 WHERE LocationCode = ?"),
         {QStringLiteral("DEMO_LOC")});
    DataSet &ds = locations();
    refuseEditsOfLockedRecords(ds);
    dm->OpenUnfiltered(ds);
    ASSERT_TRUE(ds.locate(QStringLiteral("LocationCode"), QStringLiteral("DEMO_LOC")));
    QLineEdit edit;
    FieldBinder binder(edit, ds, QStringLiteral("Name"), prompter);
    ASSERT_EQ(edit.text(), QStringLiteral("Demo polder"));

    edit.setText(QStringLiteral("Renamed"));
    emit edit.editingFinished();
    // The refusal puts the field value back into the control and leaves the data set in Browse.
    EXPECT_EQ(edit.text(), QStringLiteral("Demo polder"));
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.text(QStringLiteral("Name")), QStringLiteral("Demo polder"));
    EXPECT_EQ(prompter.texts(),
              std::vector<QString>{QStringLiteral(
                  "Record is locked because it is a MIRLE or other predefined input")});
}

TEST_F(DataSetWidgets, fieldBinderServesCheckBoxesCombosAndMemos)
{
    DataSet &ds = locations();
    dm->OpenUnfiltered(ds);
    ASSERT_TRUE(ds.locate(QStringLiteral("LocationCode"), QStringLiteral("DEMO_LOC")));

    QCheckBox locked;
    FieldBinder lockedBinder(locked, ds, QStringLiteral("Locked"), prompter);
    EXPECT_FALSE(locked.isChecked());
    // A check box commits on its click, with no separate step.
    locked.click();
    EXPECT_TRUE(ds.boolean(QStringLiteral("Locked")));
    ds.cancel();
    EXPECT_FALSE(locked.isChecked());

    QComboBox type;
    type.addItems({QStringLiteral("DRAINAGE"), QStringLiteral("RUNOFF")});
    FieldBinder typeBinder(type, ds, QStringLiteral("LocationTypeCode"), prompter);
    EXPECT_EQ(type.currentText(), QStringLiteral("DRAINAGE"));
    type.setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the test emits it to stand for a user's choice.
    emit type.activated(1);
    EXPECT_EQ(ds.text(QStringLiteral("LocationTypeCode")), QStringLiteral("RUNOFF"));
    ds.cancel();
    EXPECT_EQ(type.currentText(), QStringLiteral("DRAINAGE"));

    QPlainTextEdit memo;
    FieldBinder memoBinder(memo, ds, QStringLiteral("Comment"), prompter);
    memo.setPlainText(QStringLiteral("first line\nsecond line"));
    // commit() can also be called directly, and the memo's LF breaks are stored as CRLF.
    ASSERT_TRUE(memoBinder.commit());
    EXPECT_EQ(ds.text(QStringLiteral("Comment")), QStringLiteral("first line\r\nsecond line"));
    ds.cancel();
}

TEST_F(DataSetWidgets, navigatorRunsTheDataSetOperationsAndEnablesWhatCanBeDone)
{
    DataSet &ds = maps();
    NavigatorBar bar(ds, prompter);
    // Insert is disabled while the data set is closed.
    EXPECT_FALSE(bar.button(NavButton::Insert)->isEnabled());
    dm->OpenUnfiltered(ds);
    const auto enabled = [&bar](NavButton b) { return bar.button(b)->isEnabled(); };
    // With one record, that record is both first and last, so First and Next are disabled; Post
    // and Cancel are disabled in Browse.
    EXPECT_FALSE(enabled(NavButton::First));
    EXPECT_FALSE(enabled(NavButton::Next));
    EXPECT_TRUE(enabled(NavButton::Insert));
    EXPECT_TRUE(enabled(NavButton::Delete));
    EXPECT_FALSE(enabled(NavButton::Post));
    EXPECT_FALSE(enabled(NavButton::Cancel));

    std::vector<NavButton> clicked;
    // clicked is emitted for a mouse click and for press() alike, as the recorded list shows.
    QObject::connect(&bar, &NavigatorBar::clicked,
                     [&clicked](NavButton b) { clicked.push_back(b); });
    QTest::mouseClick(bar.button(NavButton::Insert), Qt::LeftButton);
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    EXPECT_TRUE(enabled(NavButton::Post));
    EXPECT_TRUE(enabled(NavButton::First));
    // press returns true when the operation ran.
    EXPECT_TRUE(bar.press(NavButton::Post));
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_TRUE(bar.press(NavButton::First));
    EXPECT_EQ(ds.currentIndex(), 0);
    EXPECT_TRUE(enabled(NavButton::Last));
    EXPECT_TRUE(bar.press(NavButton::Last));
    EXPECT_EQ(ds.currentIndex(), 1);
    EXPECT_EQ(clicked, (std::vector<NavButton>{NavButton::Insert, NavButton::Post, NavButton::First,
                                               NavButton::Last}));

    // A rule that refuses the delete leaves the row; without it the row goes.
    ds.rules().beforeDelete = [](DataSet &) { throw keldar::db::SilentAbort(); };
    // The refusal makes press return false, and the row stays. The rule prompts nothing, so no
    // message is shown.
    EXPECT_FALSE(bar.press(NavButton::Delete));
    EXPECT_EQ(ds.recordCount(), 2);
    ds.rules().beforeDelete = nullptr;
    EXPECT_TRUE(bar.press(NavButton::Delete));
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(DataSetWidgets, navigatorCanAskItsOwnDeleteQuestionAndShowOnlySomeButtons)
{
    DataSet &ds = maps();
    dm->OpenUnfiltered(ds);
    NavigatorBar bar(ds, prompter);
    bar.setConfirmDelete(true);
    // The scripted Cancel answers the bar's own "Delete record ?" question, so press returns false
    // and the record stays.
    prompter.script({Button::Cancel});
    EXPECT_FALSE(bar.press(NavButton::Delete));
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(prompter.texts(), std::vector<QString>{QStringLiteral("Delete record ?")});

    // Buttons left out are hidden but still exist, and button() still returns them.
    bar.setVisibleButtons({NavButton::First, NavButton::Last, NavButton::Insert});
    EXPECT_TRUE(bar.isButtonVisible(NavButton::Insert));
    EXPECT_FALSE(bar.isButtonVisible(NavButton::Delete));
    EXPECT_TRUE(bar.button(NavButton::Delete)->isHidden());
    EXPECT_EQ(bar.button(NavButton::Post)->objectName(), QStringLiteral("Post"));
}

TEST_F(DataSetWidgets, gridSelectionAndCurrentRowMoveTogether)
{
    DataSet &ds = maps();
    dm->OpenUnfiltered(ds);
    ds.insert();
    ds.setValue(QStringLiteral("Name"), QStringLiteral("Second"));
    ds.post();
    DataSetTableModel model(ds, prompter);
    QTableView view;
    view.setModel(&model);
    // followCurrentRow links both ways: moving the data set moves the view's current index, and
    // setting the view's current index moves the data set.
    followCurrentRow(view, model, prompter);
    EXPECT_EQ(view.currentIndex().row(), ds.currentIndex());
    ds.first();
    EXPECT_EQ(view.currentIndex().row(), 0);
    view.setCurrentIndex(model.index(1, 0));
    EXPECT_EQ(ds.currentIndex(), 1);
}
