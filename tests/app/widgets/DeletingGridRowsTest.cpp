/*
 * Checks, for three editor windows, that deleting a row that is not the last leaves the dataset
 * cursor, the grid and the bound edit on the following row. Each case names the window's widgets
 * by object name, adds rows through prepare, and builds the window through open, which also moves
 * the dataset cursor onto the row to delete. The loop queues answers on the fixture's prompter,
 * presses Delete on the navigator bar and flushes the event queue. It then checks the database,
 * the prompts shown, both current indexes, the selection and the edit's text. IdleRunner lets the
 * spray-drift window be built without launching any process.
 */
#include "editors/EditorFixture.h"
#include "WidgetHelpers.h"
#include "app/drift/DriftCalculatorStart.h"
#include "app/editors/SprayDriftEvents.h"
#include "app/projects/ProjectManagerWindow.h"
#include "app/widgets/NavigatorBar.h"
#include "core/database/DataSet.h"
#include "core/database/EditRules.h"
#include "core/shell/Paths.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTableView>
#include <functional>

using keldar::Button;
using keldar::app::NavButton;
using keldar::app::NavigatorBar;
using keldar::test::child;

namespace {

/// Starts nothing.
class IdleRunner : public keldar::shell::ProcessRunner
{
public:
    // Ignores the request and the callback and returns a default-constructed result, so no program
    // is ever started.
    keldar::shell::ProcessResult runProgramAndWait(const keldar::shell::ProcessRequest &,
                                                   const SliceCallback &) override
    {
        return {};
    }
};

class DeletingGridRows : public keldar::test::EditorFixture
{
protected:
    // Passed by reference into SprayDriftTools, so it must outlive the spray-drift window; as a
    // fixture member it lives for the whole test.
    IdleRunner idle;
};

} // namespace

// Deleting a row that is not the last: the next row becomes current, the grid and the edits show
// it, and no other message than the delete question appears.
TEST_F(DeletingGridRows, theNextRowBecomesCurrentAndIsShown)
{
    // One window under test; the const char* members are object names, turned into QString with
    // fromLatin1 before lookup.
    struct Case
    {
        const char *window;
        const char *dataSet;
        const char *grid;
        const char *navigator;
        const char *edit;
        std::function<void()> prepare; ///< fixture rows; the current row is the one deleted
        std::function<std::unique_ptr<QWidget>()> open;
        QString deleted;  ///< query that counts the deleted row
        QString nextShown; ///< what the edit shows afterwards
    };
    // The cases run in order on one fixture database, so later cases see the earlier deletions:
    // the runs case removes run 000000001, and the spray-drift case then works on run 000000002.
    const Case cases[] = {
        {"projects", "tblKeldarMap", "dbgKeldarProjects", "navKeldarProjects", "edtDescription",
         [this] {
             // Adds maps 2 and 3 so that map 2, the row deleted, has a following row whose
             // description the edit then shows.
             exec(QStringLiteral("INSERT INTO KeldarMap (MapID, Name, Description, Focus) VALUES "
                                 "(2, 'Second', 'The second', 0), (3, 'Third', 'The third', 0)"));
         },
         [this]() -> std::unique_ptr<QWidget> {
             auto opened = std::make_unique<keldar::app::ProjectManagerWindow>(*dm, prompter);
             opened->show();
             // Refreshes after the window is shown, so the dataset holds the inserted rows before
             // locate looks for map 2.
             dm->dataSet(QStringLiteral("tblKeldarMap")).refresh();
             EXPECT_TRUE(dm->dataSet(QStringLiteral("tblKeldarMap")).locate(
                 QStringLiteral("MapID"), 2));
             return opened;
         },
         QStringLiteral("SELECT COUNT(*) FROM KeldarMap WHERE MapID = 2"),
         QStringLiteral("The third")},
        {"runs", "qryRuns", "grdRuns", "navRunsFull", "edtRunName", [] {},
         [this]() -> std::unique_ptr<QWidget> {
             // Closes runs and puts the map cursor on map 1 before the main window is built; run
             // 000000001 is then expected to be locatable.
             runs().close();
             EXPECT_TRUE(dm->dataSet(QStringLiteral("tblKeldarMap"))
                             .locate(QStringLiteral("MapID"), 1));
             auto opened = std::make_unique<keldar::app::TfrmMain>(environment());
             opened->show();
             EXPECT_TRUE(runs().locate(QStringLiteral("RunID"), QStringLiteral("000000001")));
             return opened;
         },
         QStringLiteral("SELECT COUNT(*) FROM Runs WHERE RunID = '000000001'"),
         QStringLiteral("Demo pond")},
        {"spray-drift events", "tblApplications", "grdSprayDrift", "navSprayDrift", "dbeDate",
         [this] {
             // Gives the spray-drift window a current run (000000002), open simulation parameters
             // and application scheme 1 as the current scheme.
             dm->openRunsOfProject(runs(), 1);
             ASSERT_TRUE(runs().locate(QStringLiteral("RunID"), QStringLiteral("000000002")));
             dm->OpenUnfiltered(dm->dataSet(QStringLiteral("tblSimulationParameters")));
             keldar::db::DataSet &schemes = dm->dataSet(QStringLiteral("tblApplicationSchemes"));
             dm->OpenUnfiltered(schemes);
             ASSERT_TRUE(schemes.locate(QStringLiteral("ApplicationSchemeID"), 1));
         },
         [this]() -> std::unique_ptr<QWidget> {
             // The tools bundle the idle runner, program paths under the fixture's program folder
             // and a callback that ignores its widget.
             auto opened = std::make_unique<keldar::app::TfrmDrainage_Runoff>(
                 *dm, prompter,
                 keldar::app::SprayDriftTools{
                     idle, keldar::shell::Paths(path(QStringLiteral("program"))),
                     [](QWidget *) {}});
             opened->show();
             EXPECT_TRUE(dm->dataSet(QStringLiteral("tblApplications"))
                             .locate(QStringLiteral("ApplicationNr"), 1));
             return opened;
         },
         QStringLiteral("SELECT COUNT(*) FROM KeldarApplications WHERE SchemeID = 1 AND "
                        "ApplicationNr = 1"),
         QStringLiteral("29-04-1992-09")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window);
        c.prepare();
        std::unique_ptr<QWidget> shown = c.open();
        keldar::db::DataSet &rows = dm->dataSet(QString::fromLatin1(c.dataSet));
        // The deleted row must have a successor, so after the delete the expected current index is
        // this same index.
        const int row = rows.currentIndex();
        ASSERT_GE(row, 0);
        ASSERT_LT(row, rows.recordCount() - 1) << "the row deleted is not the last";
        auto *grid = child<QTableView>(*shown, QString::fromLatin1(c.grid));
        // Confirms the grid already follows the dataset cursor before the delete, so the later
        // grid check reflects the deletion.
        ASSERT_EQ(grid->currentIndex().row(), row);

        prompter.shown.clear();
        // Two Yes answers are queued; whatever number of prompts appears, each one must be the
        // delete question.
        prompter.script({Button::Yes, Button::Yes});
        child<NavigatorBar>(*shown, QString::fromLatin1(c.navigator))->press(NavButton::Delete);
        // Lets queued events run so the grid and the edits update before they are read.
        QCoreApplication::processEvents();

        // A count of 0 shows the row is gone from the table itself, not only from the view.
        EXPECT_EQ(scalar(c.deleted).toInt(), 0);
        for (const QString &text : prompter.texts()) {
            EXPECT_EQ(text, keldar::db::messages::deleteQuestion);
        }
        // The next row slides into the freed index; for example, with maps 1, 2, 3 and map 2 at
        // index 1, map 3 ends at index 1 and 'The third' is shown.
        EXPECT_EQ(rows.currentIndex(), row);
        EXPECT_EQ(grid->currentIndex().row(), row);
        EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1);
        EXPECT_EQ(child<QLineEdit>(*shown, QString::fromLatin1(c.edit))->text(), c.nextShown);
    }
}
