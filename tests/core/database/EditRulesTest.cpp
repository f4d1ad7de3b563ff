/*
 * Checks the rules that install() attaches to the data sets of a TdmKeldar module, running against
 * a SQLite database built fresh for each test from a fixture script. The rules covered are lock
 * and focus guards, the save and delete questions, cascading deletes, defaults for new records,
 * field checks and derived fields. A ScriptedPrompter records every message shown and answers from
 * the queue filled by script(). Each refusal is expected to show its message and then throw
 * SilentAbort. Tests check prompter.texts() and read the stored rows back with direct SQL through
 * scalar() and count(). GuardSuspension scopes cover what program code may do past the guards.
 */
#include "core/database/EditRules.h"

#include "core/database/Clock.h"
#include "core/database/DataSet.h"
#include "core/database/DatabaseSetup.h"
#include "core/database/RunServices.h"
#include "core/database/SqlUtil.h"
#include "core/database/TdmKeldar.h"
#include "core/runs/RunFiles.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <optional>

using namespace keldar::db;
using keldar::Button;
using keldar::test::ScriptedPrompter;
namespace messages = keldar::db::messages;

namespace {

/// Remembers what it was asked to recycle and removes it.
class RecordingRecycler : public keldar::runs::Recycler
{
public:
    // Adds the path to the list before touching the disk, so every request is recorded even when
    // the removal fails. A directory is removed recursively and anything else as a single file.
    void recycle(const QString &path) override
    {
        recycled << path;
        QFileInfo(path).isDir() ? void(QDir(path).removeRecursively()) : void(QFile::remove(path));
    }
    // Paths in call order. The project deletion test compares this list exactly, so a folder
    // recycled twice would show up as two entries.
    QStringList recycled;
};

// Gives each test its own temporary root folder, database, prompter, recycler and fixed clock. The
// module and its rules are rebuilt in SetUp, so nothing carries over between tests.
class EditRulesTest : public keldar::test::TempDirTest
{
protected:
    // Order matters here. The folders exist before the fixture is loaded, the script's @ROOT@
    // markers are replaced with the real root so stored paths point into the temporary directory,
    // the schema comes before the script's rows, and the rules are installed last because
    // install() needs the open module.
    void SetUp() override
    {
        TempDirTest::SetUp();
        root = path(QStringLiteral("root"));
        // Alpha and Shared are the project folders the deletion test expects to be recycled and
        // kept, respectively.
        QDir().mkpath(root + QStringLiteral("/Alpha/keldar"));
        QDir().mkpath(root + QStringLiteral("/Shared/keldar"));
        const QString database = path(QStringLiteral("db.sqlite"));
        const QString script =
            QString::fromUtf8(
                keldar::test::readAll(keldar::test::fixture(QStringLiteral("rules/rules.sql"))))
                .replace(QStringLiteral("@ROOT@"), root);
        // The lambda runs on the new database file: the schema is created first so the fixture's
        // statements have tables to fill.
        createDatabaseFile(database, [&script](QSqlDatabase &db) {
            createSchema(db);
            executeScript(db, script, QStringLiteral("rules fixture"));
        });
        // The module uses the prompter member for all its questions, so the tests read what it
        // showed from the same object.
        dm = std::make_unique<TdmKeldar>(prompter, DatabaseOptions{{}, database});
        dm->state().defaultProjectFolder = root + QStringLiteral("/projects/");
        // The returned EditRules lives in a member declared before dm. Members are destroyed in
        // reverse order, so the module goes first and its data sets never call into destroyed
        // rules.
        rules = install(*dm, recycler, clock);
    }

    // Looks a data set up by name without opening or refreshing it, for when a test must keep the
    // current cursor.
    DataSet &ds(const char *name) { return dm->dataSet(QString::fromLatin1(name)); }
    // Opens the data set without filters and returns it, so callers can locate and edit straight
    // away.
    DataSet &open(const char *name)
    {
        DataSet &d = ds(name);
        dm->OpenUnfiltered(d);
        return d;
    }
    // Returns the first column of the first row, or a null QVariant when the statement yields no
    // row.
    QVariant scalar(const QString &statement, const std::vector<QVariant> &binds = {})
    {
        QSqlQuery q = sql::run(dm->database(), statement, binds);
        return q.next() ? q.value(0) : QVariant();
    }
    // A missing row converts to 0, so the helper only distinguishes counts when the statement
    // always returns one row, as COUNT(*) does.
    qint64 count(const QString &statement, const std::vector<QVariant> &binds = {})
    {
        return scalar(statement, binds).toLongLong();
    }
    // An ASSERT inside this void helper ends only the helper, not the calling test.
    // FilterRunsOfCurrentMap then restricts the runs to the map just located.
    void openProject(qint64 mapId)
    {
        ASSERT_TRUE(open("tblKeldarMap").locate(QStringLiteral("MapID"), mapId));
        FilterRunsOfCurrentMap(*dm);
    }

    QString root;
    ScriptedPrompter prompter;
    RecordingRecycler recycler;
    // Fixed instant read by the rules. The project test expects its date with a zeroed time on
    // insert and the full time stamp after post.
    FixedClock clock{QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC)};
    std::unique_ptr<EditRules> rules; // outlives the module, whose data sets call it
    std::unique_ptr<TdmKeldar> dm;
};

} // namespace

// Location DL is refused only while the guards are active. D1 is editable either way, and the save
// question appears only under guards.
TEST_F(EditRulesTest, lockedRecordsAreProtectedWhileTheGuardsAreActive)
{
    // guards says whether the case runs without a suspension; refused is the expected outcome for
    // that location.
    struct Case
    {
        bool guards;
        const char *location;
        bool refused;
    };
    for (const Case c : {Case{true, "DL", true}, Case{false, "DL", false}, Case{true, "D1", false},
                         Case{false, "D1", false}}) {
        SCOPED_TRACE(std::string(c.location) + (c.guards ? " guarded" : " unguarded"));
        // Cleared per case so each iteration's message checks see only its own prompts.
        prompter.shown.clear();
        DataSet &locations = open("tblLocations");
        ASSERT_TRUE(
            locations.locate(QStringLiteral("LocationCode"), QString::fromLatin1(c.location)));
        // Emplaced only for unguarded cases. The optional is destroyed at the end of each
        // iteration, so the suspension covers that one case.
        std::optional<GuardSuspension> off;
        if (!c.guards) {
            off.emplace(dm->state());
        }
        // A refused edit leaves the data set in Browse and shows the locked error with a single
        // Cancel button. Delete is refused as well, and the row must still be in the table.
        if (c.refused) {
            EXPECT_THROW(locations.edit(), SilentAbort);
            EXPECT_EQ(locations.state(), DataSetState::Browse);
            ASSERT_EQ(prompter.texts(), std::vector<QString>{messages::locked});
            EXPECT_EQ(prompter.shown[0].kind, keldar::MessageKind::Error);
            EXPECT_EQ(prompter.shown[0].buttons, std::vector<Button>{Button::Cancel});
            EXPECT_THROW(locations.remove(), SilentAbort);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Locations WHERE LocationCode = ?"),
                            {locations.text(QStringLiteral("LocationCode"))}),
                      1);
            // Skips the edit path, which would fail for a refused location.
            continue;
        }
        locations.edit();
        locations.setValue(QStringLiteral("Name"), QStringLiteral("Changed"));
        // The Yes answers the save question when the guards ask it. Without guards, post stores
        // the value without showing anything.
        prompter.script({Button::Yes});
        locations.post();
        EXPECT_EQ(scalar(QStringLiteral("SELECT Name FROM Locations WHERE LocationCode = ?"),
                         {QString::fromLatin1(c.location)})
                      .toString(),
                  QStringLiteral("Changed"));
        // With guards suspended no question is shown, which the empty expectation checks.
        EXPECT_EQ(prompter.texts(),
                  c.guards ? std::vector<QString>{messages::saveQuestion} : std::vector<QString>{});
    }
}

// SUB3 is refused with substanceLocked even while the guards are off. SUBLOCK can be edited under
// the suspension but gets the general locked error once the guards are back.
TEST_F(EditRulesTest, onlySubstancesDefinedHereMayBeEdited)
{
    DataSet &substances = open("tblSubstances");
    {
        GuardSuspension off(dm->state());
        ASSERT_TRUE(substances.locate(QStringLiteral("SubstanceCode"), QStringLiteral("SUB3")));
        // Only one message is expected here, the substance-specific one, and not the general lock
        // message.
        EXPECT_THROW(substances.edit(), SilentAbort); // whatever the guards
        EXPECT_EQ(prompter.texts(), std::vector<QString>{messages::substanceLocked});
        ASSERT_TRUE(substances.locate(QStringLiteral("SubstanceCode"), QStringLiteral("SUBLOCK")));
        substances.edit();
        substances.cancel();
    }
    // The cursor is still on SUBLOCK after the scope ends, so this edit meets the restored guards.
    prompter.shown.clear();
    EXPECT_THROW(substances.edit(), SilentAbort);
    EXPECT_EQ(prompter.texts(), std::vector<QString>{messages::locked});
}

// Macro data is edited together with its substance. No on the save question, or cancelling the
// substance, discards both edits; Yes stores both.
TEST_F(EditRulesTest, answeringNoDiscardsTheSubstanceAndItsMacroData)
{
    DataSet &substances = open("tblSubstances");
    DataSet &macro = open("tblSubstance_Macro");
    ASSERT_TRUE(substances.locate(QStringLiteral("SubstanceCode"), QStringLiteral("SUB1")));
    macro.edit(); // puts the substance into edit mode as well
    EXPECT_EQ(substances.state(), DataSetState::Edit);
    macro.setValue(QStringLiteral("Koc"), 200.0);
    substances.setValue(QStringLiteral("Name"), QStringLiteral("Renamed"));

    prompter.script({Button::No});
    // The No answer aborts the post and takes both data sets out of edit mode. The stored Koc
    // keeps its fixture value of 100.
    EXPECT_THROW(substances.post(), SilentAbort);
    EXPECT_FALSE(substances.isEditing());
    EXPECT_FALSE(macro.isEditing());
    EXPECT_EQ(scalar(QStringLiteral("SELECT Koc FROM Substance_Macro WHERE SubstanceCode = 'SUB1'"))
                  .toDouble(),
              100.0);

    // Cancelling the substance drops the macro data too.
    macro.edit();
    macro.setValue(QStringLiteral("Koc"), 250.0);
    // Cancelling the parent alone must also end the macro edit, so the 250 typed there is never
    // stored.
    substances.cancel();
    EXPECT_FALSE(macro.isEditing());
    EXPECT_EQ(scalar(QStringLiteral("SELECT Koc FROM Substance_Macro WHERE SubstanceCode = 'SUB1'"))
                  .toDouble(),
              100.0);

    macro.edit();
    macro.setValue(QStringLiteral("Koc"), 300.0);
    substances.setValue(QStringLiteral("Name"), QStringLiteral("Renamed"));
    prompter.script({Button::Yes});
    // Posting the substance also writes the macro row, so both the new Koc and the new name are
    // stored.
    substances.post();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Koc FROM Substance_Macro WHERE SubstanceCode = 'SUB1'"))
                  .toDouble(),
              300.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Name FROM Substances WHERE SubstanceCode = 'SUB1'"))
                  .toString(),
              QStringLiteral("Renamed"));
}

// A focus project blocks inserts in location and water body data even with the guards suspended.
// The block lasts until ClearFocusFlag.
TEST_F(EditRulesTest, nothingIsAddedWhileAFocusProjectIsOpen)
{
    DataSet &locations = open("tblLocations");
    const int rows = locations.recordCount();
    // Opening project 2 marks the focus that blocks new records.
    openProject(2);
    {
        GuardSuspension off(dm->state());
        EXPECT_THROW(locations.insert(), SilentAbort);
        EXPECT_THROW(open("tblWaterBodies").insert(), SilentAbort);
    }
    // Each refused insert shows exactly one locked message, and no row is left behind.
    EXPECT_EQ(prompter.texts(), (std::vector<QString>{messages::locked, messages::locked}));
    EXPECT_EQ(locations.recordCount(), rows);
    EXPECT_EQ(locations.state(), DataSetState::Browse);

    // The mark stays until the run browser closes.
    openProject(1);
    // Opening another project does not lift the block; only ClearFocusFlag does.
    EXPECT_THROW(locations.insert(), SilentAbort);
    ClearFocusFlag(*dm);
    prompter.shown.clear();
    // After the flag is cleared an insert is allowed and goes through the normal save question.
    locations.insert();
    locations.setValue(QStringLiteral("LocationCode"), QStringLiteral("NEW"));
    prompter.script({Button::Yes});
    locations.post();
    EXPECT_EQ(prompter.texts(), std::vector<QString>{messages::saveQuestion});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Locations WHERE LocationCode = 'NEW'")),
              1);
}

// The save question offers Yes, No and Cancel, in that order. Cancel keeps editing with the typed
// text, No reverts to the stored value and returns to Browse, and Yes stores the change.
TEST_F(EditRulesTest, theSaveQuestionPostsDiscardsOrKeepsEditing)
{
    DataSet &waterBodies = open("tblWaterBodies");
    ASSERT_TRUE(waterBodies.locate(QStringLiteral("WaterBodyCode"), QStringLiteral("FREE")));
    const auto stored = [&] {
        return scalar(
                   QStringLiteral("SELECT Waterbody FROM WaterBodies WHERE WaterBodyCode = 'FREE'"))
            .toString();
    };
    waterBodies.edit();
    waterBodies.setValue(QStringLiteral("Waterbody"), QStringLiteral("Typed"));

    prompter.script({Button::Cancel});
    // Cancel aborts the post but leaves the record in Edit with the typed value, so the user can
    // keep working on it.
    EXPECT_THROW(waterBodies.post(), SilentAbort);
    EXPECT_EQ(waterBodies.state(), DataSetState::Edit);
    EXPECT_EQ(waterBodies.text(QStringLiteral("Waterbody")), QStringLiteral("Typed"));

    prompter.script({Button::No});
    // No also aborts, but it discards the edit, so the field shows the stored value again.
    EXPECT_THROW(waterBodies.post(), SilentAbort);
    EXPECT_EQ(waterBodies.state(), DataSetState::Browse);
    EXPECT_EQ(waterBodies.text(QStringLiteral("Waterbody")), QStringLiteral("Unused"));
    EXPECT_EQ(stored(), QStringLiteral("Unused"));

    waterBodies.edit();
    waterBodies.setValue(QStringLiteral("Waterbody"), QStringLiteral("Typed"));
    prompter.script({Button::Yes});
    waterBodies.post();
    EXPECT_EQ(stored(), QStringLiteral("Typed"));
    const auto &question = prompter.shown.back();
    EXPECT_EQ(question.text, messages::saveQuestion);
    EXPECT_EQ(question.buttons, (std::vector<Button>{Button::Yes, Button::No, Button::Cancel}));
}

// When another writer changes a field after the row was read, saving that same field asks a second
// question before overwriting. A change to a different field asks nothing more.
TEST_F(EditRulesTest, aSaveOverFieldsAnotherProgramChangedAsksFirst)
{
    struct Case
    {
        const char *underneath; // column another program writes after the row was read
        std::vector<Button> answers;
        std::size_t questions;
        const char *stored; // Waterbody afterwards
    };
    // Yes then Yes overwrites the other write; Yes then No keeps it. For Comment, only the save
    // question is asked.
    const Case cases[] = {
        {"Waterbody", {Button::Yes, Button::Yes}, 2, "Typed"},
        {"Waterbody", {Button::Yes, Button::No}, 2, "Other program"},
        {"Comment", {Button::Yes}, 1, "Typed"}, // another field: nothing to overwrite
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.underneath) + " " + std::to_string(c.answers.size()));
        // Resets the row at the start of each case so the cases do not depend on each other's
        // outcome.
        sql::run(dm->database(), QStringLiteral("UPDATE WaterBodies SET Waterbody = 'Unused', "
                                                "Comment = NULL WHERE WaterBodyCode = 'FREE'"));
        DataSet &waterBodies = open("tblWaterBodies");
        // Re-reads the table so the cursor sees the reset values rather than what the previous
        // case left.
        waterBodies.refresh();
        ASSERT_TRUE(waterBodies.locate(QStringLiteral("WaterBodyCode"), QStringLiteral("FREE")));
        waterBodies.edit();
        waterBodies.setValue(QStringLiteral("Waterbody"), QStringLiteral("Typed"));
        // Written after edit() began, so the row the data set read no longer matches the stored
        // one.
        sql::run(dm->database(),
                 QStringLiteral("UPDATE WaterBodies SET %1 = 'Other program' WHERE WaterBodyCode "
                                "= 'FREE'")
                     .arg(QString::fromLatin1(c.underneath)));
        prompter.shown.clear();
        // Answers are used in order: the first for the save question, the second for
        // changedUnderneath.
        for (const Button answer : c.answers) {
            prompter.script({answer});
        }
        // A final No discards the edit and throws. The record returns to Browse showing the other
        // writer's value.
        if (c.answers.back() == Button::No) {
            EXPECT_THROW(waterBodies.post(), SilentAbort);
            EXPECT_EQ(waterBodies.state(), DataSetState::Browse);
            // The window shows what is stored now.
            EXPECT_EQ(waterBodies.text(QStringLiteral("Waterbody")),
                      QStringLiteral("Other program"));
        } else {
            waterBodies.post();
        }
        ASSERT_EQ(prompter.shown.size(), c.questions);
        if (c.questions == 2) {
            EXPECT_EQ(prompter.shown[1].text, messages::changedUnderneath);
        }
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT Waterbody FROM WaterBodies WHERE WaterBodyCode = 'FREE'")),
            QVariant(QString::fromLatin1(c.stored)));
    }
}

// Deleting a sediment or a substance removes its child rows as well. A No answer, or a delete the
// database refuses, keeps the parent and all its children.
TEST_F(EditRulesTest, aDeletedSedimentOrSubstanceTakesItsOwnRowsAlong)
{
    // Both rows count as children of S3: the case expects 2 for 'S3', so the 's3' row is matched
    // too.
    sql::run(dm->database(),
             QStringLiteral("INSERT INTO SedimentxBuildingBlock (SedimentCode, LayerID, "
                            "NumberOfSegments, BuildingBlockID, Thickness) VALUES ('S3', 1, 2, "
                            "'BB2', 0.03), ('s3', 2, 1, 'BB1', 0.01)"));
    // A macro row for sub1x, so that the substance case has one child to remove.
    sql::run(dm->database(),
             QStringLiteral("INSERT INTO Substance_Macro (SubstanceCode, Koc) VALUES ('sub1x', 5)"));
    struct Case
    {
        const char *dataSet, *column, *code, *child;
        qint64 children;
    };
    const Case cases[] = {
        {"tblSediment", "SedimentCode", "S3", "SedimentxBuildingBlock", 2},
        {"tblSubstances", "SubstanceCode", "sub1x", "Substance_Macro", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        DataSet &d = open(c.dataSet);
        const QString column = QString::fromLatin1(c.column);
        const QString code = QString::fromLatin1(c.code);
        const QString children = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                     .arg(QString::fromLatin1(c.child), column);
        const QString rows =
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(d.table(), column);
        ASSERT_TRUE(d.locate(column, code));
        ASSERT_EQ(count(children, {code}), c.children);

        // "No" and a delete the database refuses leave the record and its rows.
        prompter.script({Button::No});
        EXPECT_THROW(d.remove(), SilentAbort);
        // The trigger makes every delete on the parent table fail inside the database.
        sql::run(dm->database(),
                 QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON %1 BEGIN SELECT "
                                "RAISE(ABORT, 'disk full'); END")
                     .arg(d.table()));
        prompter.script({Button::Yes});
        // The failed delete must leave the child rows too, as the counts after it show. Children
        // removed ahead of a failing parent delete would break the check at the children count.
        EXPECT_ANY_THROW(d.remove());
        // Dropped before the real delete, so the same trigger name can be created again in the
        // next case.
        sql::run(dm->database(), QStringLiteral("DROP TRIGGER keep"));
        EXPECT_EQ(count(rows, {code}), 1);
        EXPECT_EQ(count(children, {code}), c.children);

        prompter.script({Button::Yes});
        // With the trigger gone and Yes answered, the parent and every child row disappear.
        d.remove();
        EXPECT_EQ(count(rows, {code}), 0);
        EXPECT_EQ(count(children, {code}), 0);
    }
    // A new sediment under the old code starts without the old layers.
    DataSet &layers = open("tblSedimentxBuildingBlock");
    // The layer data set no longer offers the deleted sediment's layers.
    EXPECT_FALSE(layers.locate(QStringLiteral("SedimentCode"), QStringLiteral("S3")));
    // The lower-case 's2' is expected to be found for the stored S2, so the code check ignores
    // case.
    EXPECT_TRUE(CodeExists(*dm, QStringLiteral("Sediment"), QStringLiteral("SedimentCode"),
                           QStringLiteral("s2")));
    EXPECT_FALSE(CodeExists(*dm, QStringLiteral("Sediment"), QStringLiteral("SedimentCode"),
                            QStringLiteral("S3")));
}

// A new project gets the next MapID, a name built from it, default text, Focus off and a date-only
// stamp. Posting stamps the full clock time.
TEST_F(EditRulesTest, projectsGetDefaultsAndAStampedModificationDate)
{
    DataSet &maps = open("tblKeldarMap");
    // The guards stay off for the whole test, so neither insert nor post asks the save question.
    GuardSuspension off(dm->state());
    maps.insert();
    // The fixture holds maps up to 3, so the next free ID is 4 and the default name is NewName4.
    EXPECT_EQ(maps.integer(QStringLiteral("MapID")), 4);
    EXPECT_EQ(maps.text(QStringLiteral("Name")), QStringLiteral("NewName4"));
    EXPECT_EQ(maps.text(QStringLiteral("Description")), QStringLiteral("NewDescription"));
    // On insert the time part is zero; the full time appears only in the stored row after post.
    EXPECT_EQ(maps.text(QStringLiteral("ModificationDate")), QStringLiteral("2026-03-04 00:00:00"));
    EXPECT_FALSE(maps.boolean(QStringLiteral("Focus")));
    maps.post();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT ModificationDate FROM KeldarMap WHERE MapID = 4")).toString(),
        QStringLiteral("2026-03-04 05:06:07"));

    // Cancelling an edit only drops the edit: no question, nothing deleted.
    ASSERT_TRUE(maps.locate(QStringLiteral("MapID"), 1));
    maps.edit();
    maps.setValue(QStringLiteral("Name"), QStringLiteral("Changed"));
    // Cancelling an edit must neither prompt nor run any delete cascade; projects 10 and 11 stay.
    maps.cancel();
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Projects WHERE ProjectID IN (10, 11)")),
              2);
    EXPECT_EQ(maps.text(QStringLiteral("Name")), QStringLiteral("Alpha"));
}

// Records still referenced are never deleted. Yes on the delete question leads to the in-use
// message, No stops at the question, and both throw with the row and cursor unchanged.
TEST_F(EditRulesTest, recordsInUseAreNotDeleted)
{
    struct Case
    {
        const char *dataSet, *column, *code;
        QString inUse;
    };
    // LINKONLY is referenced only through a location link, yet it still counts as in use.
    const Case cases[] = {
        {"tblWaterBodies", "WaterBodyCode", "LINKONLY",
         messages::waterBodyInUse}, // only a location link
        {"tblWaterBodies", "WaterBodyCode", "FOCUS_DITCH", messages::waterBodyInUse},
        {"tblSediment", "SedimentCode", "S2", messages::sedimentInUse},
        {"tblLocations", "LocationCode", "D1", messages::locationInUse},
        {"tblSubstances", "SubstanceCode", "SUB1", messages::substanceInUse},
        {"tblBuildingBlocks", "BuildingBlockID", "BB1", messages::buildingBlockInUse},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        DataSet &d = open(c.dataSet);
        const QString column = QString::fromLatin1(c.column);
        ASSERT_TRUE(d.locate(column, QString::fromLatin1(c.code)));
        const QString rows =
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(d.table(), column);
        // Each answer is tried in turn on the same record; the refusal leaves it in place for the
        // next try.
        for (const Button answer : {Button::Yes, Button::No}) {
            prompter.shown.clear();
            prompter.script({answer});
            EXPECT_THROW(d.remove(), SilentAbort);
            EXPECT_EQ(prompter.texts(),
                      answer == Button::Yes
                          ? (std::vector<QString>{messages::deleteQuestion, c.inUse})
                          : std::vector<QString>{messages::deleteQuestion});
            EXPECT_EQ(count(rows, {QString::fromLatin1(c.code)}), 1);
            EXPECT_EQ(d.text(column), QString::fromLatin1(c.code));
        }
    }
    // An unreferenced water body is deleted normally after Yes.
    DataSet &waterBodies = open("tblWaterBodies");
    ASSERT_TRUE(waterBodies.locate(QStringLiteral("WaterBodyCode"), QStringLiteral("FREE")));
    prompter.script({Button::Yes});
    waterBodies.remove();
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM WaterBodies WHERE WaterBodyCode = 'FREE'")), 0);
}

// Changing a location's water body link can move that location's unlocked runs from the old water
// body to the new one. The user is asked about the move only when the guards are active.
TEST_F(EditRulesTest, anEditedLinkMovesTheUnlockedRunsOfItsFormerWaterBodyWhenTheUserSaysSo)
{
    const auto waterBodyOf = [&](const char *runId) {
        return scalar(QStringLiteral("SELECT WaterbodyCode FROM Runs WHERE RunID = ?"),
                      {QString::fromLatin1(runId)})
            .toString();
    };
    ASSERT_TRUE(open("tblLocations").locate(QStringLiteral("LocationCode"), QStringLiteral("D1")));
    DataSet &links = open("tblLocationxWaterBody");
    ASSERT_TRUE(
        links.locate(QStringList{QStringLiteral("LocationCode"), QStringLiteral("WaterBodyCode")},
                     QVariantList{QStringLiteral("D1"), QStringLiteral("FOCUS_DITCH")}));
    // The count 2 matches the two unlocked runs, 000000010 and 000000030, checked below.
    const QString moveQuestion =
        messages::moveRunsQuestion(2, QStringLiteral("D1"), QStringLiteral("FOCUS_DITCH"),
                                   QStringLiteral("FOCUS_POND"));
    EXPECT_EQ(moveQuestion, QStringLiteral("2 runs of location D1 use water body FOCUS_DITCH.\r\n"
                                           "Move them to water body FOCUS_POND ?"));

    // A second link to a water body the location already has is refused at once.
    links.edit();
    EXPECT_THROW(links.setValue(QStringLiteral("WaterBodyCode"), QStringLiteral("focus_stream")),
                 SilentAbort);
    EXPECT_EQ(prompter.texts(), std::vector<QString>{messages::waterBodyAlreadyLinked(
                                    QStringLiteral("D1"), QStringLiteral("focus_stream"))});
    EXPECT_EQ(links.text(QStringLiteral("WaterBodyCode")), QStringLiteral("FOCUS_DITCH"));

    // Saving asks whether the two unlocked runs of the link follow; No keeps the change unsaved
    // and moves nothing.
    prompter.shown.clear();
    links.setValue(QStringLiteral("WaterBodyCode"), QStringLiteral("FOCUS_POND"));
    // Yes answers the save question and No the move question. That No aborts the whole post,
    // leaving the link in Edit and nothing stored.
    prompter.script({Button::Yes, Button::No});
    EXPECT_THROW(links.post(), SilentAbort);
    EXPECT_EQ(prompter.texts(), (std::vector<QString>{messages::saveQuestion, moveQuestion}));
    EXPECT_TRUE(links.isEditing());
    EXPECT_EQ(waterBodyOf("000000010"), QStringLiteral("FOCUS_DITCH"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LocationxWaterBody WHERE "
                                   "WaterBodyCode = 'FOCUS_POND'")),
              0);

    // Yes to both moves the unlocked runs on the old water body. The locked run and the run on
    // another water body stay where they are.
    prompter.script({Button::Yes, Button::Yes});
    links.post();
    EXPECT_EQ(waterBodyOf("000000010"), QStringLiteral("FOCUS_POND"));
    EXPECT_EQ(waterBodyOf("000000030"), QStringLiteral("FOCUS_POND"));
    EXPECT_EQ(waterBodyOf("000000011"), QStringLiteral("FOCUS_DITCH")); // locked
    EXPECT_EQ(waterBodyOf("000000012"),
              QStringLiteral("FOCUS_STREAM")); // the location's other water body

    // A change of case only, and a new link, move nothing and ask nothing more.
    prompter.shown.clear();
    links.edit();
    links.setValue(QStringLiteral("WaterBodyCode"), QStringLiteral("focus_pond"));
    prompter.script({Button::Yes});
    links.post();
    links.insert();
    links.setValue(QStringLiteral("LocationCode"), QStringLiteral("D1"));
    links.setValue(QStringLiteral("WaterBodyCode"), QStringLiteral("FREE"));
    prompter.script({Button::Yes});
    links.post();
    EXPECT_EQ(prompter.texts(),
              (std::vector<QString>{messages::saveQuestion, messages::saveQuestion}));
    EXPECT_EQ(waterBodyOf("000000010"), QStringLiteral("FOCUS_POND"));
    EXPECT_EQ(waterBodyOf("000000012"), QStringLiteral("FOCUS_STREAM"));

    // Program code moves the runs without asking.
    prompter.shown.clear();
    ASSERT_TRUE(
        links.locate(QStringList{QStringLiteral("LocationCode"), QStringLiteral("WaterBodyCode")},
                     QVariantList{QStringLiteral("D1"), QStringLiteral("focus_pond")}));
    {
        // Under suspension the runs follow the link without any question.
        GuardSuspension off(dm->state());
        links.edit();
        links.setValue(QStringLiteral("WaterBodyCode"), QStringLiteral("FOCUS_DITCH"));
        links.post();
    }
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(waterBodyOf("000000010"), QStringLiteral("FOCUS_DITCH"));

    // The links of a locked location are locked too.
    ASSERT_TRUE(ds("tblLocations").locate(QStringLiteral("LocationCode"), QStringLiteral("DL")));
    ASSERT_TRUE(links.locate(QStringLiteral("LocationCode"), QStringLiteral("DL")));
    EXPECT_THROW(links.edit(), SilentAbort);
    EXPECT_EQ(prompter.texts(), std::vector<QString>{messages::locked});
    // After the refused edit no former water body is left recorded in the shared state.
    EXPECT_TRUE(dm->state().previousWaterBody.isEmpty());
}

// The segments of all layers of a sediment may not exceed the range maximum set with setRange.
// Editing a layer counts only the other layers toward that sum.
TEST_F(EditRulesTest, theSegmentsOfASedimentStayWithinTheMaximum)
{
    ASSERT_TRUE(open("tblSediment").locate(QStringLiteral("SedimentCode"), QStringLiteral("S2")));
    DataSet &layers = open("tblSedimentxBuildingBlock");
    ASSERT_EQ(layers.recordCount(), 2); // 50 + 45 segments

    // Without a range from the parameter file there is no limit.
    layers.insert();
    // A new layer gets LayerID 1, a thin default thickness and its parent's code.
    EXPECT_EQ(layers.integer(QStringLiteral("LayerID")), 1);
    EXPECT_EQ(layers.number(QStringLiteral("Thickness")), 0.001);
    EXPECT_EQ(layers.text(QStringLiteral("SedimentCode")), QStringLiteral("S2"));
    // With no range set, 1000 segments are accepted.
    layers.setValue(QStringLiteral("NumberOfSegments"), 1000);
    layers.cancel();

    dm->setRange(QStringLiteral("SedimentxBuildingBlock"), QStringLiteral("NumberOfSegments"), 1,
                 100);
    layers.insert();
    // The existing layers hold 95 segments, so 5 brings the total to exactly 100, which is
    // allowed.
    layers.setValue(QStringLiteral("NumberOfSegments"), 5);
    EXPECT_TRUE(prompter.shown.empty());
    // 6 would make 101, so it is refused with the maximum in the message.
    EXPECT_THROW(layers.setValue(QStringLiteral("NumberOfSegments"), 6), SilentAbort);
    EXPECT_EQ(prompter.texts(), std::vector<QString>{QStringLiteral(
                                    "Total amount of segments should not be over: 100")});
    // The refusal cancels the whole insert, so the layer count is back to 2. The busy flag is
    // cleared, so later checks run again.
    EXPECT_EQ(layers.state(), DataSetState::Browse); // the layer edit is cancelled
    EXPECT_EQ(layers.recordCount(), 2);
    EXPECT_FALSE(dm->state().segmentCheckBusy);

    // Editing a layer counts the others only.
    prompter.shown.clear();
    ASSERT_TRUE(layers.locate(QStringLiteral("LayerID"), 1));
    layers.edit();
    // Layer 1's own 50 is left out of the sum: 45 + 55 = 100 is allowed, while 56 gives 101 and is
    // refused.
    layers.setValue(QStringLiteral("NumberOfSegments"), 55);
    EXPECT_THROW(layers.setValue(QStringLiteral("NumberOfSegments"), 56), SilentAbort);
    // The stored value stays 50, because the accepted 55 was never posted.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT NumberOfSegments FROM SedimentxBuildingBlock WHERE LayerID = 1")),
              50);
}

// A locked sediment refuses new layers even though the layer data set itself was just opened.
TEST_F(EditRulesTest, layersOfALockedSedimentAreProtected)
{
    ASSERT_TRUE(open("tblSediment").locate(QStringLiteral("SedimentCode"), QStringLiteral("S1")));
    EXPECT_THROW(open("tblSedimentxBuildingBlock").insert(), SilentAbort);
    EXPECT_EQ(prompter.texts(), std::vector<QString>{messages::locked});
}

// DriftDeposition equals Rate times PercOfRate. Changing Rate recomputes the drift, and changing
// the drift recomputes the percentage only while Rate is nonzero.
TEST_F(EditRulesTest, rateShareAndDriftDepositionFollowEachOther)
{
    DataSet &applications = open("tblApplications");
    ASSERT_TRUE(open("tblApplicationSchemes").locate(QStringLiteral("ApplicationSchemeID"), 1));
    ASSERT_TRUE(applications.locate(QStringLiteral("ApplicationNr"), 1));
    applications.edit();
    const auto field = [&](const char *name) {
        return applications.number(QString::fromLatin1(name));
    };
    applications.setValue(QStringLiteral("PercOfRate"), 1.5);
    applications.setValue(QStringLiteral("Rate"), 2.0);
    // 2.0 × 1.5 gives 3.0.
    EXPECT_EQ(field("DriftDeposition"), 3.0);
    applications.setValue(QStringLiteral("DriftDeposition"), 1.0);
    // 1.0 / 2.0 gives 0.5.
    EXPECT_EQ(field("PercOfRate"), 0.5);
    applications.setValue(QStringLiteral("Rate"), 0.0);
    // With the rate at 0, the drift becomes 0 × 0.5 = 0.
    EXPECT_EQ(field("DriftDeposition"), 0.0);
    applications.setValue(QStringLiteral("DriftDeposition"), 7.0);
    // With the rate at 0 the percentage cannot be derived, so it stays 0.5.
    EXPECT_EQ(field("PercOfRate"), 0.5);
    applications.setValue(QStringLiteral("Rate"), 4.0);
    // 4.0 × 0.5 gives 2.0, which shows the percentage survived the zero rate.
    EXPECT_EQ(field("DriftDeposition"), 2.0);
}

// Application dates are typed as day-month-year-hour and must name a real calendar day with an
// hour from 0 to 23. A refused value keeps the previous text.
TEST_F(EditRulesTest, applicationDatesAndNumbers)
{
    struct Case
    {
        const char *text;
        const char *refusal; // nullptr: accepted
    };
    // A day past the month's end, hours 24 and 25, and a leap day in a century year that is not a
    // leap year are all refused. The unfilled mask gives an integer error instead.
    const Case cases[] = {
        {"28-02-2003-10", nullptr},
        {"29-02-2004-00", nullptr},
        {"31-02-2003-10", "Not a valid application date "},
        {"31-06-2003-13", "Not a valid application date "},
        {"05-06-2003-25", "Not a valid application date "},
        {"05-06-2003-24", "Not a valid application date "},
        {"29-02-2100-00", "Not a valid application date "},
        {"__-__-____-__", "'__' is not a valid integer value"},
    };
    ASSERT_TRUE(open("tblApplicationSchemes").locate(QStringLiteral("ApplicationSchemeID"), 1));
    DataSet &applications = open("tblApplications");
    applications.insert();
    // The next application number follows the largest one taken in this scheme.
    EXPECT_EQ(applications.integer(QStringLiteral("ApplicationNr")), 3); // 2 and 1 are taken
    EXPECT_EQ(applications.text(QStringLiteral("DateOfApplication")),
              QStringLiteral("30-12-1899-00"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        prompter.shown.clear();
        if (!c.refusal) {
            applications.setValue(QStringLiteral("DateOfApplication"), QString::fromLatin1(c.text));
            EXPECT_EQ(applications.text(QStringLiteral("DateOfApplication")),
                      QString::fromLatin1(c.text));
            continue;
        }
        const QString before = applications.text(QStringLiteral("DateOfApplication"));
        EXPECT_THROW(
            applications.setValue(QStringLiteral("DateOfApplication"), QString::fromLatin1(c.text)),
            SilentAbort);
        EXPECT_EQ(prompter.texts(), std::vector<QString>{QString::fromLatin1(c.refusal)});
        // The refused text is never stored in the field.
        EXPECT_EQ(applications.text(QStringLiteral("DateOfApplication")), before);
    }
    applications.cancel();

    // With a run open, a new event lies on the first day of its simulation period.
    openProject(1);
    ASSERT_TRUE(ds("qryRuns").locate(QStringLiteral("RunID"), QStringLiteral("000000010")));
    applications.insert();
    EXPECT_EQ(applications.text(QStringLiteral("DateOfApplication")),
              QStringLiteral("01-01-2003-00"));
    applications.cancel();

    // A locked scheme takes no new applications.
    prompter.shown.clear();
    ASSERT_TRUE(ds("tblApplicationSchemes").locate(QStringLiteral("ApplicationSchemeID"), 2));
    // Scheme 2 is locked, so inserting an application under it is refused.
    EXPECT_THROW(applications.insert(), SilentAbort);
    EXPECT_EQ(prompter.texts(), std::vector<QString>{messages::locked});
}

// Editing simulation parameters puts the run into Edit too, and posting the run stores both.
// Changing the run's location narrows the water body choices to that location's links.
TEST_F(EditRulesTest, aRunSavesItsParametersAndOffersTheWaterBodiesOfItsLocation)
{
    openProject(1);
    ASSERT_TRUE(ds("qryRuns").locate(QStringLiteral("RunID"), QStringLiteral("000000010")));
    DataSet &parameters = open("tblSimulationParameters");
    parameters.edit(); // puts the run into edit mode as well
    DataSet &runs = ds("qryRuns");
    EXPECT_EQ(runs.state(), DataSetState::Edit);
    parameters.setValue(QStringLiteral("opPondWC"), 1);
    runs.setValue(QStringLiteral("LocationCode"), QStringLiteral("D3"));
    DataSet &waterBodies = ds("qryWaterBodyLocationCombination");
    // The combination query follows the new location at once, offering only LINKONLY.
    ASSERT_EQ(waterBodies.recordCount(), 1);
    EXPECT_EQ(waterBodies.text(QStringLiteral("WaterBodyCode")), QStringLiteral("LINKONLY"));
    prompter.script({Button::Yes});
    runs.post();
    EXPECT_EQ(scalar(QStringLiteral("SELECT LocationCode FROM Runs WHERE RunID = '000000010'"))
                  .toString(),
              QStringLiteral("D3"));
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT opPondWC FROM SimulationParameters WHERE RunID = '000000010'")),
              1);

    // A locked run refuses its parameters too.
    prompter.shown.clear();
    ASSERT_TRUE(runs.locate(QStringLiteral("RunID"), QStringLiteral("000000011")));
    // Run 000000011 is locked, so its parameters cannot be edited and no edit mode is left behind.
    EXPECT_THROW(parameters.edit(), SilentAbort);
    EXPECT_EQ(prompter.texts(), std::vector<QString>{messages::locked});
    EXPECT_FALSE(parameters.isEditing());
}

// A run may have at most five hydrology curves. Their dates must fall within the run's simulation
// period, with both the start and end days included.
TEST_F(EditRulesTest, hydrologyCurvesAreLimitedInNumberAndDate)
{
    openProject(1);
    ASSERT_TRUE(ds("qryRuns").locate(QStringLiteral("RunID"), QStringLiteral("000000010")));
    open("tblSimulationParameters");
    DataSet &curves = open("tblHydrologyOutput");
    ASSERT_EQ(curves.recordCount(), 4);

    curves.insert(); // the fifth
    EXPECT_EQ(curves.text(QStringLiteral("RunID")), QStringLiteral("000000010"));
    curves.setValue(QStringLiteral("CurveDate"), QDate(2003, 1, 1));   // the start date itself
    // The streamed text is evaluated only on failure, which happens only when messages exist, so
    // front() has an element to read.
    EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().front().toStdString();
    curves.setValue(QStringLiteral("CurveDate"), QDate(2003, 12, 31)); // the end date itself
    // The day after the end and the day before the start are each refused with their own message.
    EXPECT_THROW(curves.setValue(QStringLiteral("CurveDate"), QDate(2004, 1, 1)), SilentAbort);
    EXPECT_THROW(curves.setValue(QStringLiteral("CurveDate"), QDate(2002, 12, 31)), SilentAbort);
    EXPECT_EQ(prompter.texts(),
              (std::vector<QString>{
                  QStringLiteral("01-01-2004 ,curve date is after enddate: 31-12-2003"),
                  QStringLiteral("31-12-2002 ,curve date is before startdate: 01-01-2003")}));
    curves.post();

    prompter.shown.clear();
    // The fixture's four curves plus the one just posted make five, so a sixth is refused.
    EXPECT_THROW(curves.insert(), SilentAbort); // the sixth
    EXPECT_EQ(prompter.texts(), std::vector<QString>{messages::tooManyCurves});
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM HydrologyOutput WHERE RunID = '000000010'")), 5);
}

// Deleting a run asks first, removes its rows from each run table, and removes its sub-project
// once no runs are left. The deleted project's ID is kept in the state.
TEST_F(EditRulesTest, deletingARunRemovesItsRowsAndItsEmptySubProject)
{
    openProject(1);
    DataSet &runs = ds("qryRuns");
    ASSERT_TRUE(runs.locate(QStringLiteral("RunID"), QStringLiteral("000000010")));
    prompter.script({Button::No});
    // No keeps the run and everything under it.
    EXPECT_THROW(runs.remove(), SilentAbort);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Runs WHERE RunID = '000000010'")), 1);

    prompter.script({Button::Yes});
    runs.remove();
    EXPECT_EQ(prompter.texts(),
              (std::vector<QString>{messages::deleteQuestion, messages::deleteQuestion}));
    for (const char *table : {"Runs", "SimulationParameters", "HydrologyOutput", "SegmentOutput",
                              "InitialConcWL", "InitialConcSediment"}) {
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE RunID = '000000010'")
                            .arg(QLatin1String(table))),
                  0)
            << table;
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Projects WHERE ProjectID = 10")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MapxProject WHERE ProjectID = 10")), 0);
    // Project 10 had only this run, so it is removed together with its map link.
    EXPECT_EQ(dm->state().deletedRunProjectId, 10);

    // A sub-project with runs left stays.
    ASSERT_TRUE(runs.locate(QStringLiteral("RunID"), QStringLiteral("000000012")));
    prompter.script({Button::Yes});
    runs.remove();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Projects WHERE ProjectID = 11")), 1);
    EXPECT_EQ(runs.recordCount(), 1);
}

// Deleting a project removes its map links, sub-projects, runs and run rows. Each folder used by
// no remaining project is recycled once.
TEST_F(EditRulesTest, deletingAProjectRemovesItsSubProjectsAndRecyclesTheirOwnFolder)
{
    DataSet &maps = open("tblKeldarMap");
    ASSERT_TRUE(maps.locate(QStringLiteral("MapID"), 1));
    prompter.script({Button::No});
    // No leaves all four projects and recycles nothing.
    EXPECT_THROW(maps.remove(), SilentAbort);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Projects")), 4);
    EXPECT_TRUE(recycler.recycled.isEmpty());

    prompter.script({Button::Yes});
    maps.remove();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KeldarMap WHERE MapID = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MapxProject WHERE MapID = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Projects WHERE ProjectID IN (10, 11)")),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Runs WHERE ProjectID IN (10, 11)")), 0);
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM SimulationParameters WHERE RunID LIKE '00000001%'")),
              0);
    // Both sub-projects share one folder, and it is recycled exactly once.
    EXPECT_EQ(recycler.recycled,
              QStringList{root + QStringLiteral("/Alpha")}); // both sub-projects' folder, once
    EXPECT_EQ(maps.recordCount(), 2);

    // A folder another project still uses stays where it is.
    ASSERT_TRUE(maps.locate(QStringLiteral("MapID"), 2));
    prompter.script({Button::Yes});
    // Project 20's folder is still used by another project, so the record is removed but the
    // folder is neither recycled nor deleted.
    maps.remove();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Projects WHERE ProjectID = 20")), 0);
    EXPECT_EQ(recycler.recycled.size(), 1);
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/Shared")).isDir());
}

// New meteo stations and building blocks are filled with fixed defaults, without any prompt.
TEST_F(EditRulesTest, newStationsAndBuildingBlocksGetTheirDefaults)
{
    openProject(1);
    DataSet &stations = open("tblMeteoStations");
    // A project is open, but the inserts below are still allowed.
    stations.insert();
    EXPECT_EQ(stations.text(QStringLiteral("MeteoStationCode")), QStringLiteral("NewCode"));
    EXPECT_EQ(stations.text(QStringLiteral("Name")), QStringLiteral("NewStation"));
    EXPECT_EQ(stations.text(QStringLiteral("StartDate")), QStringLiteral("1980-01-01 00:00:00"));
    EXPECT_EQ(stations.text(QStringLiteral("EndDate")), QStringLiteral("1993-12-31 00:00:00"));
    EXPECT_EQ(stations.number(QStringLiteral("Longitude")), 13.03);
    EXPECT_EQ(stations.number(QStringLiteral("Latitude")), 58.02);
    EXPECT_EQ(stations.number(QStringLiteral("Altitude")), -99.0);
    EXPECT_FALSE(stations.boolean(QStringLiteral("Locked")));
    stations.cancel();

    DataSet &blocks = open("tblBuildingBlocks");
    blocks.insert();
    EXPECT_EQ(blocks.number(QStringLiteral("BulkDensity")), 800.0);
    EXPECT_EQ(blocks.number(QStringLiteral("Porosity")), 0.6);
    EXPECT_EQ(blocks.number(QStringLiteral("Tortuosity")), 0.6);
    EXPECT_EQ(blocks.number(QStringLiteral("RatioOrganicMatter")), 0.09);
    EXPECT_TRUE(prompter.shown.empty());
}

// Editing a location refreshes the location–water body join while keeping it on the same row.
TEST_F(EditRulesTest, theLocationJoinFollowsChangesAndKeepsItsRow)
{
    DataSet &join = open("qryLocationWaterBody");
    ASSERT_TRUE(
        join.locate(QStringList{QStringLiteral("LocationCode"), QStringLiteral("WaterBodyCode")},
                    QVariantList{QStringLiteral("D1"), QStringLiteral("FOCUS_STREAM")}));
    // Written straight to the database, so the join can only show the new name by reading the
    // table again.
    sql::run(dm->database(),
             QStringLiteral("UPDATE Locations SET Name = 'Renamed' WHERE LocationCode = 'D1'"));
    DataSet &locations = open("tblLocations");
    ASSERT_TRUE(locations.locate(QStringLiteral("LocationCode"), QStringLiteral("D1")));
    locations.edit();
    locations.setValue(QStringLiteral("SedimentCode"), QStringLiteral("S3"));
    // The new name appears only after a re-read, and the join is still on the FOCUS_STREAM row it
    // was on.
    EXPECT_EQ(join.text(QStringLiteral("Name")), QStringLiteral("Renamed")); // read again
    EXPECT_EQ(join.text(QStringLiteral("WaterBodyCode")), QStringLiteral("FOCUS_STREAM"));
}
