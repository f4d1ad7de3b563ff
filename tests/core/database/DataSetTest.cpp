/*
 * Tests the DataSet cursor against a throwaway SQLite file. The tests cover navigation and lookup,
 * buffered insert, edit, post and remove, hooks that refuse an operation by throwing SilentAbort,
 * field checks and change hooks, master-detail links, walk scopes, SQL-backed sets, nested
 * transactions and a second writer. Every test gets a fresh fixture: SetUp opens its own
 * connection and seeds two tables, and TearDown releases the connection. The count helper reads
 * straight from the database, so a test can compare what was written with what the DataSet's
 * buffer shows. The last test covers ModuleState's guard suspension and flag scopes.
 */
#include "core/database/DataSet.h"

#include "core/database/ModuleState.h"
#include "core/database/SqlUtil.h"
#include "core/database/Transaction.h"
#include "support/TempDir.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace keldar::db;

namespace {

// Fixture that gives each test its own connection and seeded tables in the temporary folder.
// Things has a case-insensitive primary key, while Parts has no key and two identical rows for
// code A.
class DataSetTest : public keldar::test::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The static counter makes each connection name unique across tests, so addDatabase never
        // meets a name that is still registered.
        static int counter = 0;
        m_connection = QStringLiteral("dataset-test-%1").arg(++counter);
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(path(QStringLiteral("test.sqlite")));
        // ASSERT stops the test here if the file cannot be opened, so no test body runs without a
        // database.
        ASSERT_TRUE(db.open());
        // The seed rows are what the tests' numbers rest on. Things holds A, B and C with Count 1,
        // 2 and 3, and only A has Flag set and a Stamp. Parts holds two identical (A, 1, 10.0)
        // rows and one (B, 1, 20.0).
        for (const char *statement :
             {"CREATE TABLE Things (Code VARCHAR(5) COLLATE NOCASE NOT NULL, Name VARCHAR(10),"
              " Amount REAL, Count INTEGER, Flag BOOLEAN NOT NULL DEFAULT 0, Stamp DATETIME,"
              " PRIMARY KEY (Code))",
              "CREATE TABLE Parts (Code VARCHAR(5) COLLATE NOCASE, Nr INTEGER, Value REAL)",
              "INSERT INTO Things VALUES ('A', 'Alpha', 1.5, 1, 1, '1981-03-29 02:00:00')",
              "INSERT INTO Things VALUES ('B', 'Beta', 2.5, 2, 0, NULL)",
              "INSERT INTO Things VALUES ('C', 'Gamma', 3.5, 3, 0, NULL)",
              "INSERT INTO Parts VALUES ('A', 1, 10.0)", "INSERT INTO Parts VALUES ('A', 1, 10.0)",
              "INSERT INTO Parts VALUES ('B', 1, 20.0)"}) {
            sql::run(db, QString::fromLatin1(statement));
        }
    }
    // The handle is closed and replaced by an empty QSqlDatabase before removeDatabase, because Qt
    // warns when a connection is removed while a handle to it is still alive.
    void TearDown() override
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }

    // Returns the first column of the first row, or -1 when the query yields no row, so "no row"
    // is not mistaken for a count of 0.
    qint64 count(const QString &statement)
    {
        QSqlQuery q = sql::run(db, statement);
        return q.next() ? q.value(0).toLongLong() : -1;
    }

    QSqlDatabase db;

private:
    QString m_connection;
};

// Hook that refuses every call by throwing SilentAbort. With cancelEdit set, the refusal also asks
// the DataSet to drop the pending edit, as the post tests below show.
struct Refuse
{
    bool cancelEdit = false;
    void operator()(DataSet &) const { throw SilentAbort(cancelEdit); }
};

} // namespace

// Checks that a full walk leaves the last row current. Column names match regardless of case,
// locate is case-insensitive unless told otherwise, and a failed locate keeps the row that was
// current before it.
TEST_F(DataSetTest, navigatesAndLocatesWithoutLeavingAWrongRowCurrent)
{
    auto things = DataSet::forTable(db, QStringLiteral("tblThings"), QStringLiteral("Things"));
    things->open();
    EXPECT_EQ(things->recordCount(), 3);
    QStringList seen;
    for (things->first(); !things->eof(); things->next()) {
        seen << things->text(QStringLiteral("Code"));
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    // After the loop reaches eof the cursor still stands on C, and the lower-case "code" finds the
    // Code column.
    EXPECT_EQ(things->text(QStringLiteral("code")), QStringLiteral("C"));

    things->first();
    EXPECT_TRUE(things->locate(QStringLiteral("Name"), QStringLiteral("beta")));
    EXPECT_EQ(things->currentIndex(), 1);
    // Both misses, the case-sensitive one and the unknown code Z, must leave row 1 (B) current, as
    // the next check confirms.
    EXPECT_FALSE(things->locate(QStringLiteral("Name"), QStringLiteral("beta"), Qt::CaseSensitive));
    EXPECT_FALSE(things->locate(QStringLiteral("Code"), QStringLiteral("Z")));
    EXPECT_EQ(things->currentIndex(), 1);
    // locate also compares non-text values: Count 3 finds row C.
    EXPECT_TRUE(things->locate(QStringLiteral("Count"), 3));
    EXPECT_EQ(things->text(QStringLiteral("Code")), QStringLiteral("C"));

    things->first();
    EXPECT_TRUE(things->boolean(QStringLiteral("Flag")));
    EXPECT_EQ(things->text(QStringLiteral("Stamp")), QStringLiteral("1981-03-29 02:00:00"));
    // Reading an unknown column throws DbError rather than returning an empty value.
    EXPECT_THROW(things->value(QStringLiteral("NoSuchColumn")), keldar::DbError);
}

// Checks that insert and edit write the row and leave it current. A value given as text is
// converted to the column's type, and a UTC QDateTime is stored as 'yyyy-MM-dd HH:mm:ss' text.
TEST_F(DataSetTest, insertAndEditWriteTheRowAndKeepItCurrent)
{
    auto things = DataSet::forTable(db, QStringLiteral("tblThings"), QStringLiteral("Things"));
    things->open();
    things->insert();
    EXPECT_EQ(things->state(), DataSetState::Insert);
    things->setValue(QStringLiteral("Code"), QStringLiteral("D"));
    things->setValue(QStringLiteral("Amount"), QStringLiteral("4.25"));
    things->setValue(QStringLiteral("Stamp"),
                     QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC));
    things->post();
    EXPECT_EQ(things->state(), DataSetState::Browse);
    EXPECT_EQ(things->text(QStringLiteral("Code")), QStringLiteral("D"));
    // Flag was never set, so seeing false here means the row shows the database default after
    // posting.
    EXPECT_FALSE(things->boolean(QStringLiteral("Flag"))); // the database default shows
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Things WHERE Code = 'D' AND Amount = 4.25 "
                                   "AND Stamp = '2001-02-03 04:05:06'")),
              1);

    things->first();
    things->edit();
    // Changing the primary key during an edit updates the existing row rather than adding one, so
    // the table still holds four rows.
    things->setValue(QStringLiteral("Code"), QStringLiteral("A2"));
    things->setValue(QStringLiteral("Flag"), false);
    things->post();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Things WHERE Code = 'A2' AND Flag = 0")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Things")), 4);

    // Removing the current row makes the next row, B, current.
    things->remove();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Things WHERE Code = 'A2'")), 0);
    EXPECT_EQ(things->text(QStringLiteral("Code")), QStringLiteral("B"));
}

// Parts has no key and two identical A rows. The test checks that editing the first row changes
// only one of them (one row with Value 11) and that removing the second row deletes only that row
// (one A row left).
TEST_F(DataSetTest, keylessRowsAreWrittenOneByOne)
{
    auto parts = DataSet::forTable(db, QStringLiteral("tblParts"), QStringLiteral("Parts"));
    parts->open();
    parts->edit();
    parts->setValue(QStringLiteral("Value"), 11.0);
    parts->post();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Parts WHERE Code = 'A' AND Value = 11")),
              1);
    parts->next();
    parts->remove();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Parts WHERE Code = 'A'")), 1);
}

// Checks each refused operation. After a refusal the state, the row count and the current row must
// equal what they were just before the call.
TEST_F(DataSetTest, refusedOperationsLeaveTheExactEarlierState)
{
    auto things = DataSet::forTable(db, QStringLiteral("tblThings"), QStringLiteral("Things"));
    things->open();
    things->next();

    // Refused insert, before and after the row is made: no row, the same row current.
    for (int which = 0; which < 2; ++which) {
        // Pass 0 refuses before the row is made and pass 1 refuses after it. Both passes must
        // leave three rows with B current.
        things->rules().beforeInsert = which == 0 ? DataSetRules::Hook(Refuse{}) : nullptr;
        things->rules().afterInsert = which == 1 ? DataSetRules::Hook(Refuse{}) : nullptr;
        EXPECT_THROW(things->insert(), SilentAbort);
        EXPECT_EQ(things->state(), DataSetState::Browse);
        EXPECT_EQ(things->recordCount(), 3);
        EXPECT_EQ(things->text(QStringLiteral("Code")), QStringLiteral("B"));
    }
    things->rules().beforeInsert = things->rules().afterInsert = nullptr;

    // Refused edit: browse, row unchanged.
    things->rules().beforeEdit = Refuse{};
    // A refused edit stays in browse mode, so the following setValue is rejected with DbError
    // because nothing is being edited.
    EXPECT_THROW(things->edit(), SilentAbort);
    EXPECT_EQ(things->state(), DataSetState::Browse);
    EXPECT_THROW(things->setValue(QStringLiteral("Name"), QStringLiteral("x")), keldar::DbError);
    things->rules().beforeEdit = nullptr;

    // Refused post: still editing with the buffer kept, nothing written.
    things->edit();
    things->setValue(QStringLiteral("Name"), QStringLiteral("Changed"));
    things->rules().beforePost = Refuse{};
    // A plain refusal keeps the edit state and the buffered Name, and writes nothing to the
    // database.
    EXPECT_THROW(things->post(), SilentAbort);
    EXPECT_EQ(things->state(), DataSetState::Edit);
    EXPECT_EQ(things->text(QStringLiteral("Name")), QStringLiteral("Changed"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Things WHERE Name = 'Changed'")), 0);
    // Moving away posts first, so a refused post also keeps the cursor.
    EXPECT_THROW(things->next(), SilentAbort);
    EXPECT_EQ(things->currentIndex(), 1);

    // Refused post with cancelEdit: the edit is cancelled, then refused.
    things->rules().beforePost = Refuse{true};
    // With cancelEdit the buffer is thrown away before the refusal, so Name shows the stored
    // "Beta" again in browse mode.
    EXPECT_THROW(things->post(), SilentAbort);
    EXPECT_EQ(things->state(), DataSetState::Browse);
    EXPECT_EQ(things->text(QStringLiteral("Name")), QStringLiteral("Beta"));
    things->rules().beforePost = nullptr;

    // A refused insert with cancelEdit removes the new row.
    things->insert();
    // The refused insert is cancelled too, so the new row disappears and B is current again.
    things->rules().beforePost = Refuse{true};
    EXPECT_THROW(things->post(), SilentAbort);
    EXPECT_EQ(things->recordCount(), 3);
    EXPECT_EQ(things->text(QStringLiteral("Code")), QStringLiteral("B"));
    things->rules().beforePost = nullptr;

    // Refused delete: nothing deleted.
    things->rules().beforeDelete = Refuse{};
    // A refused remove deletes nothing, either in the DataSet or in the table.
    EXPECT_THROW(things->remove(), SilentAbort);
    EXPECT_EQ(things->recordCount(), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Things")), 3);
    EXPECT_EQ(things->text(QStringLiteral("Code")), QStringLiteral("B"));
}

// Field hooks on Count. The validator rejects 13 and leaves the old value. The change hook runs
// after an accepted value: for example, 4 sets Amount to 4 * 2 = 8. setValueNoRules skips both
// hooks, so it accepts 13 and changes stays at 1. cancel then restores the stored Count of 1.
TEST_F(DataSetTest, fieldHooksRefuseOrFollowAnAssignment)
{
    auto things = DataSet::forTable(db, QStringLiteral("tblThings"), QStringLiteral("Things"));
    things->open();
    int changes = 0;
    things->rules().setValidator(QStringLiteral("Count"), [](DataSet &, const QVariant &v) {
        if (v.toInt() == 13) {
            throw SilentAbort();
        }
    });
    things->rules().setOnChange(QStringLiteral("Count"), [&changes](DataSet &ds) {
        ++changes;
        ds.setValueNoRules(QStringLiteral("Amount"), ds.number(QStringLiteral("Count")) * 2);
    });
    things->edit();
    EXPECT_THROW(things->setValue(QStringLiteral("Count"), 13), SilentAbort);
    EXPECT_EQ(things->integer(QStringLiteral("Count")), 1);
    things->setValue(QStringLiteral("Count"), 4);
    EXPECT_EQ(changes, 1);
    EXPECT_DOUBLE_EQ(things->number(QStringLiteral("Amount")), 8.0);
    things->setValueNoRules(QStringLiteral("Count"), 13);
    EXPECT_EQ(changes, 1);
    things->cancel();
    EXPECT_EQ(things->integer(QStringLiteral("Count")), 1);
}

// The change hook writes Name and then Amount = 7 * 100 = 700, which is outside -90..90. The test
// expects the error and expects Count, Name and Amount all to keep the values they had before the
// call.
TEST_F(DataSetTest, aChangeHookThatFailsHalfWayLeavesTheWholeRowAsItWas)
{
    auto things = DataSet::forTable(db, QStringLiteral("tblThings"), QStringLiteral("Things"));
    things->setRange(QStringLiteral("Amount"), -90, 90);
    things->open();
    // The hook sets one field, then another one out of its range.
    things->rules().setOnChange(QStringLiteral("Count"), [](DataSet &ds) {
        ds.setValueNoRules(QStringLiteral("Name"), QStringLiteral("changed"));
        ds.setValueNoRules(QStringLiteral("Amount"), ds.number(QStringLiteral("Count")) * 100);
    });
    things->edit();
    const QString name = things->text(QStringLiteral("Name"));
    const double amount = things->number(QStringLiteral("Amount"));
    EXPECT_THROW(things->setValue(QStringLiteral("Count"), 7), keldar::Error);
    EXPECT_EQ(things->integer(QStringLiteral("Count")), 1);
    EXPECT_EQ(things->text(QStringLiteral("Name")), name);
    EXPECT_DOUBLE_EQ(things->number(QStringLiteral("Amount")), amount);
    things->cancel();
}

// Name is VARCHAR(10): ten characters are kept as given, and an eleventh is cut off. The Amount
// range is set before open and the Count range after it, so both orders must work.
TEST_F(DataSetTest, cutsTextToItsWidthAndRefusesValuesOutsideTheRange)
{
    auto things = DataSet::forTable(db, QStringLiteral("tblThings"), QStringLiteral("Things"));
    things->setRange(QStringLiteral("Amount"), -90, 90);
    things->open();
    things->setRange(QStringLiteral("Count"), 1, 100);
    things->edit();
    things->setValue(QStringLiteral("Name"), QStringLiteral("0123456789"));
    EXPECT_EQ(things->text(QStringLiteral("Name")), QStringLiteral("0123456789"));
    things->setValue(QStringLiteral("Name"), QStringLiteral("0123456789X"));
    EXPECT_EQ(things->text(QStringLiteral("Name")), QStringLiteral("0123456789"));

    struct Case
    {
        const char *column;
        QVariant value;
        const char *message; // nullptr: accepted
    };
    // Each case names a column, a value and the expected error text, or nullptr when the value
    // must be accepted. The range ends are inclusive (-90, 90 and 100 pass), and "1,5" is rejected
    // because a comma is not read as a decimal point.
    const Case cases[] = {
        {"Amount", 90.5,
         "90.5 is not a valid value for field 'Amount'. The allowed range is -90 to 90"},
        {"Amount", -90.0, nullptr},
        {"Amount", 90.0, nullptr},
        {"Count", 0, "0 is not a valid value for field 'Count'. The allowed range is 1 to 100"},
        {"Count", 100, nullptr},
        {"Count", QStringLiteral("x1"), "'x1' is not a valid integer value"},
        {"Amount", QStringLiteral("1,5"), "'1,5' is not a valid floating point value"},
    };
    for (const Case &c : cases) {
        const QString column = QString::fromLatin1(c.column);
        const QVariant before = things->value(column);
        if (c.message) {
            try {
                things->setValue(column, c.value);
                ADD_FAILURE() << c.column << " accepted";
            } catch (const FieldValueError &e) {
                EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
            }
            // A rejected value leaves the field exactly as it was before the call.
            EXPECT_EQ(things->value(column), before);
        } else {
            things->setValue(column, c.value);
            EXPECT_EQ(things->number(column), c.value.toDouble());
        }
    }
    // The error text prints 2e9 in plain form as 2000000000 and keeps the fractional bound
    // 1234567.5.
    things->setRange(QStringLiteral("Amount"), 0, 1234567.5);
    try {
        things->setValue(QStringLiteral("Amount"), 2e9);
        ADD_FAILURE();
    } catch (const FieldValueError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("2000000000 is not a valid value for field 'Amount'. "
                                              "The allowed range is 0 to 1234567.5"));
    }
    things->setRange(QStringLiteral("Amount"), 0, 0); // no limit
    things->setValue(QStringLiteral("Amount"), 1e9);
    // The post confirms that a value accepted without a limit is also written.
    things->post();
}

// Parts is linked to Things by Code. The detail shows only the parts of the master's current row:
// two for A and one for B.
TEST_F(DataSetTest, detailFollowsItsMaster)
{
    auto things = DataSet::forTable(db, QStringLiteral("tblThings"), QStringLiteral("Things"));
    auto parts = DataSet::forTable(db, QStringLiteral("tblParts"), QStringLiteral("Parts"));
    parts->setMaster(things.get(), {{QStringLiteral("Code"), QStringLiteral("Code")}});
    things->open();
    parts->open();
    EXPECT_EQ(parts->recordCount(), 2);
    things->next();
    EXPECT_EQ(parts->recordCount(), 1);
    EXPECT_DOUBLE_EQ(parts->number(QStringLiteral("Value")), 20.0);

    // A new detail row takes its Code from the master's current row, B.
    parts->insert();
    EXPECT_EQ(parts->text(QStringLiteral("Code")), QStringLiteral("B"));
    parts->setValue(QStringLiteral("Nr"), 2);
    // Moving the master posts the detail's pending insert first.
    things->next();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Parts WHERE Code = 'B' AND Nr = 2")), 1);
    // After the move the master is on C, which has no parts.
    EXPECT_TRUE(parts->isEmpty());

    // A refused detail post keeps the master where it was.
    things->prior();
    // Back on B, the detail shows the original B part plus the one just posted.
    EXPECT_EQ(parts->recordCount(), 2);
    parts->edit();
    parts->rules().beforePost = Refuse{};
    // The detail's post is refused, so the master's move is refused too and the master stays on B.
    EXPECT_THROW(things->next(), SilentAbort);
    EXPECT_EQ(things->text(QStringLiteral("Code")), QStringLiteral("B"));
    parts->rules().beforePost = nullptr;
    parts->cancel();

    // A master posted by a rule of its detail keeps the detail's pending edit.
    parts->rules().beforePost = [&things](DataSet &) {
        things->edit();
        things->setValue(QStringLiteral("Name"), QStringLiteral("Beta2"));
        things->post();
    };
    parts->edit();
    parts->setValue(QStringLiteral("Value"), 12.0);
    parts->post();
    parts->rules().beforePost = nullptr;
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Parts WHERE Value = 12")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Things WHERE Name = 'Beta2'")), 1);

        // A master being inserted has no details yet; closing the master empties them.
    things->insert();
    EXPECT_TRUE(parts->isEmpty());
    things->cancel();
    EXPECT_EQ(parts->recordCount(), 2);
    things->close();
    EXPECT_TRUE(parts->isEmpty());
}

// masterNotices counts the master's currentChanged signals and detailReads counts the detail's
// reset signals. Together they measure how often the detail is queried again.
TEST_F(DataSetTest, aWalkOverTheMasterRequeriesItsDetailsOnceAtTheEnd)
{
    auto things = DataSet::forTable(db, QStringLiteral("tblThings"), QStringLiteral("Things"));
    auto parts = DataSet::forTable(db, QStringLiteral("tblParts"), QStringLiteral("Parts"));
    parts->setMaster(things.get(), {{QStringLiteral("Code"), QStringLiteral("Code")}});
    things->open();
    parts->open();
    int masterNotices = 0;
    int detailReads = 0;
    QObject::connect(things.get(), &DataSet::currentChanged, [&] { ++masterNotices; });
    QObject::connect(parts.get(), &DataSet::reset, [&] { ++detailReads; });

    things->next();
    EXPECT_EQ(detailReads, 1); // without a walk every move reads the details again
    {
        // While the WalkScope lives, the master's moves neither notify nor requery the detail:
        // both counters stay at 1 through the loop's three edits and the final moveTo.
        const DataSet::WalkScope walk(*things);
        for (things->first(); !things->eof(); things->next()) {
            things->edit();
            things->setValue(QStringLiteral("Count"), 7);
            things->post();
        }
        things->moveTo(1);
        EXPECT_EQ(masterNotices, 1);
        EXPECT_EQ(detailReads, 1);
    }
    // When the scope ends there is exactly one notice and one requery for the row the walk ended
    // on, B (index 1).
    EXPECT_EQ(masterNotices, 2);
    EXPECT_EQ(detailReads, 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Things WHERE Count = 7")), 3);
    // The details show the rows of the master's current row again, and follow its moves.
    EXPECT_EQ(parts->recordCount(), 1);
    EXPECT_DOUBLE_EQ(parts->number(QStringLiteral("Value")), 20.0);
    things->first();
    EXPECT_EQ(parts->recordCount(), 2);
}

// A DataSet built from SQL binds the named parameter and stays read-only until an update table is
// set. With pMin 2 it returns B and C. With pMin 3 it returns only C.
TEST_F(DataSetTest, sqlDataSetBindsParametersAndWritesItsUpdateTable)
{
    auto query =
        DataSet::forSql(db, QStringLiteral("qryThings"),
                        QStringLiteral("SELECT * FROM Things WHERE Count >= :pMin ORDER BY Code"));
    query->setParam(QStringLiteral("pMin"), 2);
    query->open();
    EXPECT_EQ(query->recordCount(), 2);
    // Without an update table there is no target to write to, so edit throws.
    EXPECT_THROW(query->edit(), keldar::DbError) << "read-only without an update table";
    query->close();
    query->setUpdateTable(QStringLiteral("Things"));
    query->open();
    query->edit();
    query->setValue(QStringLiteral("Name"), QStringLiteral("Bee"));
    query->post();
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM Things WHERE Name = 'Bee' AND Code = 'B'")), 1);
    // The parameter name is accepted with or without its leading colon. The new value applies when
    // the set is reopened.
    query->setParam(QStringLiteral(":pMin"), 3);
    query->close();
    query->open();
    EXPECT_EQ(query->recordCount(), 1);

    auto bad =
        DataSet::forSql(db, QStringLiteral("qryBad"), QStringLiteral("SELECT * FROM Nothing"));
    // A failing query throws on open and leaves the set closed.
    EXPECT_THROW(bad->open(), keldar::DbError);
    EXPECT_FALSE(bad->isOpen());
}

// Nested transactions: the inner commit does not make its delete last while the outer transaction
// is still open. When the outer one ends uncommitted, its rollback restores all rows and refreshes
// the DataSet registered with refreshOnRollback.
TEST_F(DataSetTest, transactionsNestAndRollBackUnlessCommitted)
{
    auto things = DataSet::forTable(db, QStringLiteral("tblThings"), QStringLiteral("Things"));
    things->open();
    {
        Transaction outer(db);
        outer.refreshOnRollback(*things);
        sql::run(db, QStringLiteral("DELETE FROM Things WHERE Code = 'A'"));
        {
            Transaction inner(db);
            sql::run(db, QStringLiteral("DELETE FROM Things WHERE Code = 'B'"));
            inner.commit();
        }
        // Within the outer transaction, only C remains.
        things->refresh();
        EXPECT_EQ(things->recordCount(), 1);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Things")), 3);
    EXPECT_EQ(things->recordCount(), 3);
    try {
        // Leaving the scope through an exception, without a commit, rolls the delete back.
        Transaction t(db);
        sql::run(db, QStringLiteral("DELETE FROM Things"));
        throw SilentAbort();
    } catch (const SilentAbort &) {
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Things")), 3);
    {
        // Only a committed transaction keeps its change: three rows become two.
        Transaction t(db);
        sql::run(db, QStringLiteral("DELETE FROM Things WHERE Code = 'C'"));
        t.commit();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Things")), 2);
}

// A starts with Count 1. The other writer adds 1 and this connection adds 10, so the expected
// result is 12. Reading 2 inside this transaction means it began only after the other writer
// committed.
TEST_F(DataSetTest, aSecondWriterWaitsForTheFirstInsteadOfFailing)
{
    // Another program holds the write lock for a moment while this one reads, then writes.
    const QString file = path(QStringLiteral("test.sqlite"));
    std::promise<void> writing;
    std::promise<void> readerStarted;
    std::future<void> started = readerStarted.get_future();
    // The thread holds its write transaction until the main thread has reopened with a busy
    // timeout, then waits 300 ms more so that this connection's transaction has to wait for the
    // lock.
    std::thread other([&] {
        {
            QSqlDatabase second = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                            QStringLiteral("second-writer"));
            second.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
            second.setDatabaseName(file);
            second.open();
            {
                Transaction t(second);
                sql::run(second, QStringLiteral("UPDATE Things SET Count = Count + 1"));
                writing.set_value();
                started.wait_for(std::chrono::seconds(5));
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                t.commit();
            }
            second.close();
        }
        // The connection is removed only after its handle has gone out of scope, so Qt sees no
        // handle still in use.
        QSqlDatabase::removeDatabase(QStringLiteral("second-writer"));
    });
    writing.get_future().wait();
    // The connection is reopened because the busy timeout set through connect options takes effect
    // only when the connection opens.
    db.close();
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    ASSERT_TRUE(db.open());
    readerStarted.set_value();
    try {
        Transaction t(db);
        EXPECT_EQ(count(QStringLiteral("SELECT Count FROM Things WHERE Code = 'A'")), 2)
            << "the transaction reads what the other writer committed";
        sql::run(db, QStringLiteral("UPDATE Things SET Count = Count + 10"));
        t.commit();
    } catch (const keldar::DbError &error) {
        ADD_FAILURE() << error.what();
    }
    other.join();
    EXPECT_EQ(count(QStringLiteral("SELECT Count FROM Things WHERE Code = 'A'")), 12);
    // The outer commit ends the transaction: another BEGIN would fail if it were still open.
    EXPECT_NO_THROW(sql::run(db, QStringLiteral("BEGIN")));
    // Ends the transaction that the BEGIN check opened.
    sql::run(db, QStringLiteral("ROLLBACK"));
}

// Guards are active by default. A GuardSuspension switches them off for its lifetime, nested
// suspensions keep them off until the outermost one ends, and unwinding through an exception
// switches them back on. FlagScope sets a flag for its lifetime and clears it again afterwards.
TEST(ModuleState, guardsComeBackAfterAnErrorAndNest)
{
    ModuleState state;
    EXPECT_TRUE(state.guardsActive());
    // The default project folder is a folder inside the user's home folder, the same one the last
    // demo test expects.
    EXPECT_TRUE(state.defaultProjectFolder.endsWith(QStringLiteral("/MirleProjects/")));
    try {
        GuardSuspension outer(state);
        {
            GuardSuspension inner(state);
            EXPECT_FALSE(state.guardsActive());
        }
        EXPECT_FALSE(state.guardsActive());
        throw SilentAbort();
    } catch (const SilentAbort &) {
    }
    EXPECT_TRUE(state.guardsActive());
    {
        FlagScope pending(state.runInsertPending);
        EXPECT_TRUE(state.runInsertPending);
    }
    EXPECT_FALSE(state.runInsertPending);
}
