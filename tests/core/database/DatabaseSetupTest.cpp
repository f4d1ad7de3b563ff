#include "core/database/DatabaseSetup.h"

#include "core/shell/Errors.h"
#include "support/TempDir.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace keldar::db;
using keldar::test::TempDirTest;

namespace {

/// Opens an existing database file on its own connection for the life of the object.
class Connection
{
public:
    explicit Connection(const QString &path, const QString &name = QStringLiteral("setup-test"))
        : m_name(name)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(path);
        m_db.open();
    }
    ~Connection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QSqlDatabase &db() { return m_db; }

    /// The first column of the first row of `sql`, or an invalid value.
    QVariant value(const QString &sql)
    {
        QSqlQuery query(m_db);
        if (!query.exec(sql) || !query.next()) {
            ADD_FAILURE() << "no value from: " << sql.toStdString();
            return {};
        }
        return query.value(0);
    }

private:
    QString m_name;
    QSqlDatabase m_db;
};

} // namespace

TEST(SqlStatementSplitting, semicolonsInsideLiteralsNamesAndCommentsDoNotSplit)
{
    const QString script =
        QStringLiteral("-- a comment; with a semicolon\n"
                       "CREATE TABLE t (a TEXT, \"b;c\" TEXT);\n"
                       "INSERT INTO t VALUES ('x;y', 'it''s; here'); /* block; comment */\n"
                       "INSERT INTO t VALUES ('--not a comment', [odd;name]);;\n"
                       "  \n"
                       "SELECT 1");
    const QStringList statements = splitSqlStatements(script);
    ASSERT_EQ(statements.size(), 4);
    EXPECT_EQ(statements[0], QStringLiteral("CREATE TABLE t (a TEXT, \"b;c\" TEXT)"));
    EXPECT_EQ(statements[1], QStringLiteral("INSERT INTO t VALUES ('x;y', 'it''s; here')"));
    EXPECT_EQ(statements[2],
              QStringLiteral("INSERT INTO t VALUES ('--not a comment', [odd;name])"));
    EXPECT_EQ(statements[3], QStringLiteral("SELECT 1"));
    EXPECT_TRUE(splitSqlStatements(QStringLiteral("-- only a comment\n ; ;")).isEmpty());
}

class ScriptTest : public TempDirTest
{
};

TEST_F(ScriptTest, aFailingScriptLeavesNothingBehind)
{
    Connection connection(path(QStringLiteral("script.sqlite")));
    QSqlQuery query(connection.db());
    ASSERT_TRUE(query.exec(QStringLiteral("CREATE TABLE t (a INTEGER PRIMARY KEY)")));
    try {
        executeScript(connection.db(),
                      QStringLiteral("BEGIN TRANSACTION; INSERT INTO t VALUES (1);\n"
                                     "INSERT INTO t VALUES (1); COMMIT;"),
                      QStringLiteral("test script"));
        FAIL() << "the duplicate key was accepted";
    } catch (const keldar::DbError &e) {
        EXPECT_NE(e.message().indexOf(QLatin1String("test script")), -1);
        EXPECT_NE(e.message().indexOf(QLatin1String("INSERT INTO t VALUES (1)")), -1);
    }
    EXPECT_EQ(connection.value(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 0);

    executeScript(connection.db(), QStringLiteral("BEGIN; INSERT INTO t VALUES (2); COMMIT;"),
                  QStringLiteral("test script"));
    EXPECT_EQ(connection.value(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 1);
}

class InitDatabaseTest : public TempDirTest
{
};

TEST_F(InitDatabaseTest, createsFoldersSchemaAndReferenceData)
{
    const QString file = path(QStringLiteral("new/folder/MIRLE_db.sqlite"));
    initDatabaseFile(file, false);
    ASSERT_TRUE(QFileInfo::exists(file));

    Connection connection(file);
    EXPECT_EQ(connection.value(QStringLiteral("SELECT COUNT(*) FROM Drift")).toInt(), 8);
    EXPECT_EQ(
        connection.value(QStringLiteral("SELECT DriftPerc FROM Drift WHERE NrOfAppl = 3")).toInt(),
        77);
    EXPECT_EQ(connection.value(QStringLiteral("SELECT COUNT(*) FROM Regression")).toInt(), 49);
    EXPECT_DOUBLE_EQ(connection
                         .value(QStringLiteral("SELECT RegA FROM Regression WHERE "
                                               "GanzelmeierCode = 7 AND NrOfApplications = 1"))
                         .toDouble(),
                     50.47);
    EXPECT_EQ(connection.value(QStringLiteral("SELECT COUNT(*) FROM Crops")).toInt(), 28);
    EXPECT_EQ(connection.value(QStringLiteral("SELECT Name FROM Crops WHERE CropCode = 'maize'"))
                  .toString(),
              QStringLiteral("Maize"));
    EXPECT_EQ(connection
                  .value(QStringLiteral("SELECT Width FROM WaterBodies WHERE "
                                        "WaterBodyCode = 'FOCUS_POND'"))
                  .toInt(),
              30);
    // No demo data without --demo.
    EXPECT_EQ(connection.value(QStringLiteral("SELECT COUNT(*) FROM KeldarMap")).toInt(), 0);
}

TEST_F(InitDatabaseTest, refusesAnExistingFileAndLeavesItUntouched)
{
    const QString file = path(QStringLiteral("MIRLE_db.sqlite"));
    keldar::test::writeAll(file, "keep me");
    EXPECT_THROW(initDatabaseFile(file, false), keldar::Error);
    EXPECT_EQ(keldar::test::readAll(file), QByteArray("keep me"));
}

TEST_F(InitDatabaseTest, aFailureRemovesTheHalfMadeFile)
{
    // A folder that cannot be created: its parent is a file.
    keldar::test::writeAll(path(QStringLiteral("plain-file")), "x");
    EXPECT_THROW(initDatabaseFile(path(QStringLiteral("plain-file/db.sqlite")), false),
                 keldar::Error);

    // A failure half way through, after the file was made: nothing is left of it.
    const QString file = path(QStringLiteral("half/db.sqlite"));
    EXPECT_THROW(createDatabaseFile(file,
                                    [](QSqlDatabase &db) {
                                        createSchema(db);
                                        executeScript(
                                            db, QStringLiteral("INSERT INTO Nowhere VALUES (1)"),
                                            QStringLiteral("broken data"));
                                    }),
                 keldar::DbError);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-journal")));
    EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty());
}
