/*
 * Exercises the spray drift events window against fixture data whose current run is 000000001 and
 * whose current application scheme is 1. FakeRunner stands in for process launching: it keeps each
 * request and notes whether the owning window was enabled while the call ran. open() builds the
 * window with that runner, a Paths rooted at the fixture's "program" folder and a focus callback
 * that only counts calls, then shows it. The tests drive buttons, edits and the navigator, and
 * check results in three places: widget state, rows read back with scalar, and the messages the
 * recording prompter collected.
 */
#include "RunBrowserFixture.h"
#include "WidgetHelpers.h"
#include "app/drift/DriftCalculatorStart.h"
#include "app/editors/SprayDriftEvents.h"
#include "app/widgets/ErrorDisplay.h"
#include "app/widgets/NavigatorBar.h"
#include "core/database/DataSet.h"
#include "core/database/EditRules.h"
#include "core/shell/Paths.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using keldar::Button;
using keldar::MessageKind;
using keldar::app::NavButton;
using keldar::app::TfrmDrainage_Runoff;
using keldar::test::child;

namespace {

/// Starts nothing; notes what it was asked and whether the asking window could be used meanwhile.
class FakeRunner : public keldar::shell::ProcessRunner
{
public:
    // Returns at once without running anything; the slice callback is never called. The result's
    // first field follows startable, and the error text is empty when startable is true and
    // "cannot start" when it is false.
    keldar::shell::ProcessResult runProgramAndWait(const keldar::shell::ProcessRequest &request,
                                                   const SliceCallback &) override
    {
        requests.push_back(request);
        // Reads the window's state during the call, so a test can tell whether the window disabled
        // itself around the run; with no owner set it records false.
        ownerEnabledWhileRunning = owner != nullptr && owner->isEnabled();
        return {startable, false, 0, startable ? QString() : QStringLiteral("cannot start")};
    }
    // Grows by one entry per call and is never cleared, so a test's size checks count every click
    // made since the fixture was built.
    std::vector<keldar::shell::ProcessRequest> requests;
    // Set by open() to each new window, so it follows the window most recently opened.
    QWidget *owner = nullptr;
    bool ownerEnabledWhileRunning = true;
    // Tests set this to false to make the next launch fail.
    bool startable = true;
};

class SprayDriftEvents : public keldar::test::RunBrowserFixture
{
protected:
    // The prompter is registered before any data set opens, so messages raised while opening are
    // recorded too; the ASSERTs stop a test early when the fixture lacks run 1 or scheme 1.
    void SetUp() override
    {
        RunBrowserFixture::SetUp();
        keldar::app::setErrorPrompterForTests(&prompter);
        keldar::db::DataSet &r = runs();
        // Opens the runs of project 1; locate then makes run 000000001 current, and the window
        // reads from that run.
        dm->openRunsOfProject(r, 1);
        ASSERT_TRUE(r.locate(QStringLiteral("RunID"), QStringLiteral("000000001")));
        dm->OpenUnfiltered(dm->dataSet(QStringLiteral("tblSimulationParameters")));
        keldar::db::DataSet &schemes = dm->dataSet(QStringLiteral("tblApplicationSchemes"));
        dm->OpenUnfiltered(schemes);
        // Scheme 1 must be current, because the window lists the events of the current scheme; the
        // first test expects its two events.
        ASSERT_TRUE(schemes.locate(QStringLiteral("ApplicationSchemeID"), 1));
    }
    void TearDown() override
    {
        // Unregisters the prompter before the base teardown, so no later message goes to this
        // fixture's prompter.
        keldar::app::setErrorPrompterForTests(nullptr);
        RunBrowserFixture::TearDown();
    }

    // Each call builds and shows a new window, so a test can reset the pointer and open again
    // after changing data.
    std::unique_ptr<TfrmDrainage_Runoff> open()
    {
        auto events = std::make_unique<TfrmDrainage_Runoff>(
            *dm, prompter,
            keldar::app::SprayDriftTools{fake, keldar::shell::Paths(path(QStringLiteral("program"))),
                                         [this](QWidget *) { ++focusWindows; }});
        fake.owner = events.get();
        events->show();
        return events;
    }

    // Lists a scheme's application numbers, sorted and joined by commas, e.g. "1,2". The inner
    // ORDER BY fixes the order of group_concat.
    QString numbers(int scheme)
    {
        return scalar(QStringLiteral("SELECT group_concat(ApplicationNr, ',') FROM (SELECT "
                                     "ApplicationNr FROM KeldarApplications WHERE SchemeID = ? "
                                     "ORDER BY ApplicationNr)"),
                      {scheme})
            .toString();
    }

    FakeRunner fake;
    int focusWindows = 0;
};

// Joins five columns with '|', so one comparison checks them all; bind the scheme first, then the
// application number. In SQLite a NULL in any column makes the whole result NULL.
const QString eventRow = QStringLiteral(
    "SELECT Rate || '|' || DateOfApplication || '|' || PercOfRate || '|' || DriftDeposition || "
    "'|' || CAM FROM KeldarApplications WHERE SchemeID = ? AND ApplicationNr = ?");

} // namespace

// Checks the window's normal state for a run that is neither Focus nor locked.
TEST_F(SprayDriftEvents, showTheEventsOfTheSchemeWithTheirControls)
{
    const auto events = open();
    EXPECT_EQ(events->windowTitle(), QStringLiteral("Keldar - Spray drift events"));
    EXPECT_EQ(events->events().recordCount(), 2);
    EXPECT_EQ(child<QLineEdit>(*events, QStringLiteral("dbeSerialNumber"))->text(),
              QStringLiteral("1"));
    EXPECT_TRUE(child<QLineEdit>(*events, QStringLiteral("dbeDate"))->isVisible());
    EXPECT_FALSE(child<QLineEdit>(*events, QStringLiteral("edtNoDate"))->isVisible());
    EXPECT_FALSE(child<QLineEdit>(*events, QStringLiteral("edtNoDate"))->isEnabled());
    EXPECT_TRUE(child<QPushButton>(*events, QStringLiteral("btnUlmoDriftCalc"))->isVisible());
    EXPECT_TRUE(child<QPushButton>(*events, QStringLiteral("btnCopy"))->isEnabled());
    EXPECT_TRUE(events->navigator().isButtonVisible(NavButton::Insert));
    EXPECT_TRUE(events->navigator().isButtonVisible(NavButton::Post));
    // Outside a Focus project the deposition label has no hint; compare the Focus test below.
    EXPECT_TRUE(child<QLabel>(*events, QStringLiteral("lblDriftDeposition"))->toolTip().isEmpty());
    // The focus calculator goes through the injected callback, so exactly one call is counted.
    child<QPushButton>(*events, QStringLiteral("btnFocusDriftCalc"))->click();
    EXPECT_EQ(focusWindows, 1);
    keldar::test::saveScreenshot(*events, QStringLiteral("TfrmDrainage_Runoff"));
}

// With Focus set on the map, the Ulmo calculator is hidden, copy is disabled and Insert is gone.
// Browsing and the focus calculator stay available.
TEST_F(SprayDriftEvents, aFocusProjectHidesTheCalculatorAndOffersNoCopy)
{
    exec(QStringLiteral("UPDATE KeldarMap SET Focus = 1"));
    // The map data set is refreshed so the window reads the new flag when it opens.
    dm->dataSet(QStringLiteral("tblKeldarMap")).refresh();
    const auto events = open();
    EXPECT_FALSE(child<QPushButton>(*events, QStringLiteral("btnUlmoDriftCalc"))->isVisible());
    EXPECT_FALSE(child<QPushButton>(*events, QStringLiteral("btnCopy"))->isEnabled());
    EXPECT_TRUE(child<QPushButton>(*events, QStringLiteral("btnFocusDriftCalc"))->isEnabled());
    EXPECT_FALSE(events->navigator().isButtonVisible(NavButton::Insert));
    EXPECT_TRUE(events->navigator().isButtonVisible(NavButton::First));
    EXPECT_TRUE(events->navigator().isButtonVisible(NavButton::Last));
    // The "\n\r" pair is part of the expected text and must match exactly.
    const QString hint = QStringLiteral("For FOCUS stream runs the spray drift deposition has "
                                        "been\n\r multiplied with a factor 1.2 (FOCUS-SWS "
                                        "definition)");
    EXPECT_EQ(child<QLabel>(*events, QStringLiteral("lblDriftDeposition"))->toolTip(), hint);
    EXPECT_EQ(child<QLineEdit>(*events, QStringLiteral("dbeDriftDeposition"))->toolTip(), hint);
    // Calls the handler directly, bypassing the disabled button, so the refusal inside the handler
    // is what keeps the list at "1,2".
    events->btnCopyClick();
    EXPECT_EQ(numbers(1), QStringLiteral("1,2"));
}

TEST_F(SprayDriftEvents, aLockedRunWithFileEntriesShowsWhereTheDatesComeFrom)
{
    // Runs the same check for both location types, each with its own window; the previous window
    // is destroyed at the end of its pass.
    for (const char *type : {"DRAINAGE", "runoff"}) {
        exec(QStringLiteral("UPDATE Runs SET Locked = 1"));
        exec(QStringLiteral("UPDATE Locations SET LocationTypeCode = ?"), {QString::fromLatin1(type)});
        runs().refresh();
        const auto events = open();
        // A locked run at a drainage or runoff location hides the date edit, because the dates
        // come from a file.
        EXPECT_FALSE(child<QLineEdit>(*events, QStringLiteral("dbeDate"))->isVisible()) << type;
        auto *noDate = child<QLineEdit>(*events, QStringLiteral("edtNoDate"));
        EXPECT_TRUE(noDate->isVisible());
        // The first letter chooses the expected text: "DRAINAGE" expects the m2t file, "runoff"
        // the p2t file.
        EXPECT_EQ(noDate->text(), *type == 'D' ? QStringLiteral("read from m2t file")
                                               : QStringLiteral("read from p2t file"));
    }
}

// Worked numbers: with events 1, 2 and 3, copying event 3 takes the lowest free number, 4. After
// event 2 is deleted, the next copy takes 2, so the list is again "1,2,3,4".
TEST_F(SprayDriftEvents, copyGivesTheLowestFreeNumberAndTheSameValues)
{
    exec(QStringLiteral("INSERT INTO KeldarApplications (ApplicationNr, SchemeID, Rate, CAM, Depi, "
                        "Perc, DateOfApplication, Spraydrift, PercOfRate, DriftDeposition) VALUES "
                        "(3, 1, 0.25, 'x', 0, 2, '01-05-1992-10', 2, 2.5, 0.7)"));
    const auto events = open();
    ASSERT_TRUE(events->events().locate(QStringLiteral("ApplicationNr"), 3));
    events->btnCopyClick();
    EXPECT_EQ(numbers(1), QStringLiteral("1,2,3,4"));
    EXPECT_EQ(scalar(eventRow, {1, 4}), scalar(eventRow, {1, 3}))
        << "the copy holds the values of its source, coupled or not";
    // The new copy becomes the current record.
    EXPECT_EQ(events->events().integer(QStringLiteral("ApplicationNr")), 4);
    EXPECT_TRUE(prompter.shown.empty());
    // Copying must leave the data module's guards switched back on.
    EXPECT_TRUE(dm->state().guardsActive());

    exec(QStringLiteral("DELETE FROM KeldarApplications WHERE SchemeID = 1 AND ApplicationNr = 2"));
    // The refresh lets the window see the row deleted outside it before copying again.
    events->events().refresh();
    events->btnCopyClick();
    EXPECT_EQ(numbers(1), QStringLiteral("1,2,3,4"));
    // Scheme 2 is checked too, so a copy placed in the wrong scheme would show.
    EXPECT_EQ(numbers(2), QStringLiteral("1,2")) << "other schemes keep their events";
}

TEST_F(SprayDriftEvents, copyRefusalsChangeNothing)
{
    // A locked scheme refuses the new event.
    exec(QStringLiteral("UPDATE ApplicationSchemes SET Locked = 1 WHERE ApplicationSchemeID = 1"));
    dm->dataSet(QStringLiteral("tblApplicationSchemes")).refresh();
    // The window opens on the locked scheme, and the copy must be refused with only the locked
    // message.
    auto events = open();
    events->btnCopyClick();
    EXPECT_EQ(prompter.texts(), std::vector<QString>{keldar::db::messages::locked});
    EXPECT_EQ(numbers(1), QStringLiteral("1,2"));
    EXPECT_FALSE(events->events().isEditing());
    EXPECT_TRUE(dm->state().guardsActive());
    // The first window is destroyed before the current scheme changes.
    events.reset();

    // A scheme without events has nothing to copy, and nothing goes anywhere else.
    prompter.shown.clear();
    exec(QStringLiteral("DELETE FROM KeldarApplications WHERE SchemeID = 3"));
    // Scheme 3 is made current after its events were deleted, so the window opens on an empty
    // list.
    ASSERT_TRUE(dm->dataSet(QStringLiteral("tblApplicationSchemes"))
                    .locate(QStringLiteral("ApplicationSchemeID"), 3));
    // Counts rows over all schemes, so a copy placed in any scheme would change the total.
    const int all = scalar(QStringLiteral("SELECT COUNT(*) FROM KeldarApplications")).toInt();
    events = open();
    events->btnCopyClick();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KeldarApplications")).toInt(), all);
    EXPECT_TRUE(prompter.shown.empty());
}

// Event 2 lacks its DriftDeposition while event 1 is current. Closing warns about the first empty
// field; OK moves to that event and keeps the window open, and Cancel closes it.
TEST_F(SprayDriftEvents, closingAsksAboutTheFirstEmptyField)
{
    exec(QStringLiteral("UPDATE KeldarApplications SET DriftDeposition = NULL WHERE SchemeID = 1 "
                        "AND ApplicationNr = 2"));
    const auto events = open();
    // Confirms the window starts on event 1, so the later value 2 shows the window moved to the
    // event with the empty field.
    ASSERT_EQ(events->events().integer(QStringLiteral("ApplicationNr")), 1);
    prompter.script({Button::Ok});
    events->accept();
    ASSERT_EQ(prompter.shown.size(), 1U);
    EXPECT_EQ(prompter.shown[0].kind, MessageKind::Warning);
    EXPECT_EQ(prompter.shown[0].text,
              QStringLiteral("Spray drift event nr : 2\n\rhas an empty field   : DriftDeposition"
                             "\n\r\n\rpress OK to change, Cancel to exit spray drift events"));
    EXPECT_EQ(prompter.shown[0].buttons, (std::vector<Button>{Button::Ok, Button::Cancel}));
    EXPECT_TRUE(events->isVisible()) << "OK returns to the window";
    EXPECT_EQ(events->events().integer(QStringLiteral("ApplicationNr")), 2);

    prompter.script({Button::Cancel});
    // The check runs again on reject, which is why two messages are shown in total.
    events->reject();
    EXPECT_FALSE(events->isVisible()) << "Cancel leaves";
    EXPECT_EQ(prompter.shown.size(), 2U);
}

// Closing with an unsaved edit asks the save question, and Yes stores the value. A locked scheme
// closes at once without checking its empty dates.
TEST_F(SprayDriftEvents, closingKeepsWhatWasTypedAndClosesALockedSchemeAtOnce)
{
    auto events = open();
    auto *rate = child<QLineEdit>(*events, QStringLiteral("dbeDosage"));
    rate->setFocus();
    rate->setText(QStringLiteral("0.75"));
    prompter.script({Button::Yes});
    events->reject();
    EXPECT_FALSE(events->isVisible());
    EXPECT_EQ(prompter.texts(),
              std::vector<QString>{keldar::db::messages::saveQuestion});
    EXPECT_EQ(scalar(QStringLiteral("SELECT Rate FROM KeldarApplications WHERE SchemeID = 1 AND "
                                    "ApplicationNr = 1")),
              QVariant(0.75));
    events.reset();

    prompter.shown.clear();
    // Every date is emptied, which would trigger the empty-field warning if the scheme were not
    // locked.
    exec(QStringLiteral("UPDATE KeldarApplications SET DateOfApplication = NULL"));
    exec(QStringLiteral("UPDATE ApplicationSchemes SET Locked = 1"));
    dm->dataSet(QStringLiteral("tblApplicationSchemes")).refresh();
    events = open();
    events->accept();
    EXPECT_FALSE(events->isVisible());
    EXPECT_TRUE(prompter.shown.empty());
}

// Clicking with the program file missing reports it and launches nothing. With the file present,
// the fake gets one request, and the window is disabled during the call and enabled again
// afterwards. If the launch fails, a not-found message follows the warning.
TEST_F(SprayDriftEvents, theDriftCalculatorStartsAsFromTheProjectManager)
{
    const auto events = open();
    auto *ulmo = child<QPushButton>(*events, QStringLiteral("btnUlmoDriftCalc"));
    // The expected path comes from the same Paths root that open() passes to the window.
    const QString program = keldar::shell::Paths(path(QStringLiteral("program")))
                                .driftCalculatorProgram();
    ulmo->click();
    EXPECT_TRUE(fake.requests.empty());
    EXPECT_EQ(prompter.texts(),
              std::vector<QString>{keldar::shell::fileMissingMessage(program)});
    EXPECT_TRUE(events->isEnabled());

    // An empty file is enough for the window's existence check to pass.
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    prompter.shown.clear();
    ulmo->click();
    ASSERT_EQ(fake.requests.size(), 1U);
    EXPECT_EQ(fake.requests[0].program, program);
    EXPECT_TRUE(fake.requests[0].arguments.isEmpty());
    // The program runs in a QVR folder and gets no arguments.
    EXPECT_TRUE(fake.requests[0].workingFolder.endsWith(QStringLiteral("/QVR")));
    EXPECT_FALSE(fake.ownerEnabledWhileRunning);
    EXPECT_TRUE(events->isEnabled());
    // The warning appears even after a successful run.
    EXPECT_EQ(prompter.texts(), std::vector<QString>{keldar::app::driftCalculatorWarning()});

    fake.startable = false;
    prompter.shown.clear();
    ulmo->click();
    EXPECT_EQ(prompter.texts(),
              (std::vector<QString>{keldar::app::driftCalculatorWarning(),
                                    QStringLiteral("Ulmo drift calculator not found")}));
    EXPECT_TRUE(events->isEnabled());
}

TEST_F(SprayDriftEvents, datesTypedInTheUsualFormsAreStoredAsLaidOut)
{
    const auto events = open();
    auto *date = child<QLineEdit>(*events, QStringLiteral("dbeDate"));
    // Each typed form is stored as day-month-year-hour with two-digit fields. A missing hour
    // becomes 00, and "5/1/1992-9" is padded to "05-01-1992-09".
    const std::vector<std::pair<const char *, const char *>> cases{
        {"0501199210", "05-01-1992-10"},
        {"05011992", "05-01-1992-00"},
        {"5-1-1992", "05-01-1992-00"},
        {"05.01.1992 10", "05-01-1992-10"},
        {"5/1/1992-9", "05-01-1992-09"},
        {"05-01-1992-10", "05-01-1992-10"},
    };
    for (const auto &[typed, stored] : cases) {
        SCOPED_TRACE(typed);
        prompter.shown.clear();
        date->setFocus();
        date->selectAll();
        // keyClicks sends no Return, so editingFinished is emitted by hand to run the date check.
        QTest::keyClicks(date, QString::fromLatin1(typed));
        emit date->editingFinished();
        // The streamed text is evaluated only when the expectation fails, and at that point the
        // list has at least one message.
        EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().front().toStdString();
        EXPECT_EQ(date->text(), QString::fromLatin1(stored));
        // Answers Yes to a question that posting may ask.
        prompter.script({Button::Yes});
        events->navigator().press(NavButton::Post);
        EXPECT_EQ(scalar(QStringLiteral("SELECT DateOfApplication FROM KeldarApplications WHERE "
                                        "SchemeID = 1 AND ApplicationNr = 1")),
                  QVariant(QString::fromLatin1(stored)));
    }
    // A text that is no date in any form is refused with the rule's own message.
    prompter.shown.clear();
    // The refused text leaves the last stored date, "05-01-1992-10", unchanged.
    date->setText(QStringLiteral("5 januari"));
    emit date->editingFinished();
    EXPECT_FALSE(prompter.shown.empty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT DateOfApplication FROM KeldarApplications WHERE "
                                    "SchemeID = 1 AND ApplicationNr = 1")),
              QVariant(QStringLiteral("05-01-1992-10")));
}

// A new event starts on the first day of the run's period, 01-01-1992 at hour 00; posting stores
// exactly one such row.
TEST_F(SprayDriftEvents, aNewEventLiesOnTheFirstDayOfTheRunsPeriod)
{
    const auto events = open();
    prompter.script({Button::Yes});
    events->navigator().press(NavButton::Insert);
    EXPECT_EQ(child<QLineEdit>(*events, QStringLiteral("dbeDate"))->text(),
              QStringLiteral("01-01-1992-00"));
    prompter.script({Button::Yes});
    events->navigator().press(NavButton::Post);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KeldarApplications WHERE SchemeID = 1 "
                                    "AND DateOfApplication = '01-01-1992-00'")),
              QVariant(1));
}
