/*
 * Tests database setup. SQL scripts must split into statements without being fooled by quotes or
 * comments, and a script must run entirely or not at all. A new database file is created with its
 * schema and reference data, existing or unusable paths are refused, and a failed creation must
 * leave nothing behind. The optional demo project must be consistent and must fit the field
 * catalogue. Connection owns a named connection for its lifetime, and Connection::value and rows
 * read results back. DemoDataTest builds a fresh demo database for each test, with projects placed
 * under the temporary folder.
 */
#include "core/database/DatabaseSetup.h"

#include "core/database/FieldCatalogue.h"
#include "core/shell/Errors.h"
#include "support/TempDir.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace keldar::db;
using keldar::test::TempDirTest;

namespace {

/// Opens an existing database file on its own connection for the life of the object.
class Connection
{
public:
    // The result of open is not checked here. A connection that failed to open shows up later as
    // an ADD_FAILURE in value.
    explicit Connection(const QString &path, const QString &name = QStringLiteral("setup-test"))
        : m_name(name)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(path);
        m_db.open();
    }
    // The handle is emptied before removeDatabase so that Qt sees no open handle to the named
    // connection.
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
        // On a failed or empty query, a non-fatal failure is recorded and an invalid QVariant is
        // returned, which reads as 0 with toInt.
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

// Semicolons inside double-quoted names, single-quoted literals (including doubled quotes),
// bracketed names, line comments and block comments must not split. Comments between statements
// are dropped and each statement is trimmed. Empty pieces such as ";;" or whitespace-only pieces
// are skipped, and a final statement without a semicolon is kept.
TEST(SqlStatementSplitting, semicolonsInsideLiteralsNamesAndCommentsDoNotSplit)
{
    const QString script =
        QStringLiteral("-- a comment; with a semicolon\n"
                       "CREATE TABLE t (a TEXT, \"b;c\" TEXT);\n"
                       "INSERT INTO t VALUES ('x;y', 'it''s; here'); /* block; comment */\n"
                       "INSERT INTO t VALUES ('--not a comment', [odd;name]);;\n"
                       "begin\ntransaction;"
                       "  \n"
                       "SELECT 1");
    const QStringList statements = splitSqlStatements(script);
    ASSERT_EQ(statements.size(), 5);
    EXPECT_EQ(statements[0], QStringLiteral("CREATE TABLE t (a TEXT, \"b;c\" TEXT)"));
    EXPECT_EQ(statements[1], QStringLiteral("INSERT INTO t VALUES ('x;y', 'it''s; here')"));
    EXPECT_EQ(statements[2],
              QStringLiteral("INSERT INTO t VALUES ('--not a comment', [odd;name])"));
    // A newline inside a statement is kept as written, so "begin\ntransaction" stays one
    // statement.
    EXPECT_EQ(statements[3], QStringLiteral("begin\ntransaction"));
    EXPECT_EQ(statements[4], QStringLiteral("SELECT 1"));
    // A script made only of a comment and semicolons yields no statements.
    EXPECT_TRUE(splitSqlStatements(QStringLiteral("-- only a comment\n ; ;")).isEmpty());
}

class ScriptTest : public TempDirTest
{
};

// The script starts its own transaction and then breaks the primary key with a second 1. The test
// expects the error text to name both the script's label and the failing statement, and expects
// the first insert to be undone too.
TEST_F(ScriptTest, aFailingScriptLeavesNothingBehind)
{
    Connection connection(path(QStringLiteral("script.sqlite")));
    QSqlQuery query(connection.db());
    ASSERT_TRUE(query.exec(QStringLiteral("CREATE TABLE t (a INTEGER PRIMARY KEY)")));
    try {
        executeScript(connection.db(),
                      QStringLiteral("Begin\nTransaction; INSERT INTO t VALUES (1);\n"
                                     "INSERT INTO t VALUES (1); COMMIT;"),
                      QStringLiteral("test script"));
        FAIL() << "the duplicate key was accepted";
    } catch (const keldar::DbError &e) {
        EXPECT_NE(e.message().indexOf(QLatin1String("test script")), -1);
        EXPECT_NE(e.message().indexOf(QLatin1String("INSERT INTO t VALUES (1)")), -1);
    }
    EXPECT_EQ(connection.value(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 0);

    // A later script with its own BEGIN and COMMIT still runs, so the failure did not leave the
    // connection stuck.
    executeScript(connection.db(), QStringLiteral("BEGIN; INSERT INTO t VALUES (2); COMMIT;"),
                  QStringLiteral("test script"));
    EXPECT_EQ(connection.value(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 1);
}

class InitDatabaseTest : public TempDirTest
{
};

// The missing parent folders are created. Passing false means no demo data. The queries check
// counts and sample values of the reference tables as they are seeded.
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

// An existing file is refused and its content stays byte for byte. A folder or an empty path is
// refused as well.
TEST_F(InitDatabaseTest, refusesAnExistingFileAndLeavesItUntouched)
{
    const QString file = path(QStringLiteral("MIRLE_db.sqlite"));
    keldar::test::writeAll(file, "keep me");
    EXPECT_THROW(initDatabaseFile(file, false), keldar::Error);
    EXPECT_EQ(keldar::test::readAll(file), QByteArray("keep me"));
    // A folder of that name is refused the same way.
    EXPECT_THROW(initDatabaseFile(path(), false), keldar::Error);
    EXPECT_THROW(initDatabaseFile(QString(), false), keldar::Error);
}

// Creating the folder fails because a plain file stands where its parent folder should be.
TEST_F(InitDatabaseTest, aFailureRemovesTheHalfMadeFile)
{
    // A folder that cannot be created: its parent is a file.
    keldar::test::writeAll(path(QStringLiteral("plain-file")), "x");
    EXPECT_THROW(initDatabaseFile(path(QStringLiteral("plain-file/db.sqlite")), false),
                 keldar::Error);

    // A failure half way through, after the file was made: nothing is left of it.
    const QString file = path(QStringLiteral("half/db.sqlite"));
    // The callback creates the schema and then fails on a missing table. The file, its journal and
    // the connection must all be gone afterwards.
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

namespace {

/// Every row of `sql` as a list of values.
std::vector<QVariantList> rows(QSqlDatabase &db, const QString &sql)
{
    // Reads every column of every row. A failed exec is recorded as a non-fatal failure and gives
    // an empty result.
    std::vector<QVariantList> result;
    QSqlQuery query(db);
    EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < query.record().count(); ++i) {
            row.append(query.value(i));
        }
        result.push_back(row);
    }
    return result;
}

} // namespace

// Each test gets a fresh database with demo data, with its projects placed under the temporary
// folder. Connection's destructor releases the named connection when TearDown resets the pointer.
class DemoDataTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_file = path(QStringLiteral("demo.sqlite"));
        initDatabaseFile(m_file, true, path(QStringLiteral("projects")));
        m_connection = std::make_unique<Connection>(m_file);
    }
    void TearDown() override { m_connection.reset(); }

    QSqlDatabase &db() { return m_connection->db(); }
    int count(const QString &sql) { return m_connection->value(sql).toInt(); }

    QString m_file;
    std::unique_ptr<Connection> m_connection;
};

// The demo holds one map whose linked sub-projects own the three runs. Each run uses a different
// water body kind.
TEST_F(DemoDataTest, oneProjectWithThreeRunsInLinkedSubProjects)
{
    const auto maps = rows(db(), QStringLiteral("SELECT MapID, Name, Focus FROM KeldarMap"));
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0][1].toString(), QStringLiteral("Demo"));
    EXPECT_EQ(maps[0][2].toInt(), 0);

    const auto runs =
        rows(db(), QStringLiteral("SELECT RunID, WaterbodyCode FROM Runs ORDER BY RunID"));
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0][1].toString(), QStringLiteral("FOCUS_DITCH"));
    EXPECT_EQ(runs[1][1].toString(), QStringLiteral("FOCUS_POND"));
    EXPECT_EQ(runs[2][1].toString(), QStringLiteral("FOCUS_STREAM"));

    // The runs of the project are those of its linked sub-projects: all three.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Runs WHERE ProjectID IN "
                                   "(SELECT ProjectID FROM MapxProject WHERE MapID = 1)")),
              3);
    // Each run's RunID is its sub-project's number written to 9 characters.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Runs WHERE RunID = "
                                   "substr('000000000' || ProjectID, -9)")),
              3);
    // One SimulationParameters row per run, and the per-run lists agree with their counts.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Runs r JOIN SimulationParameters s "
                                   "ON s.RunID = r.RunID")),
              3);
    // Each run's output counts must match its output rows, and the hydrology curve count is at
    // least 1 even when a run has no hydrology rows.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SimulationParameters s WHERE "
                                   "NrOfSegmentsOutput = (SELECT COUNT(*) FROM SegmentOutput o "
                                   "WHERE o.RunID = s.RunID) AND NrOfHydrologyCurves = "
                                   "MAX(1, (SELECT COUNT(*) FROM HydrologyOutput h WHERE "
                                   "h.RunID = s.RunID))")),
              3);
    // No hydrology curve may fall before its run's start or after its end.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM HydrologyOutput h JOIN "
                                   "SimulationParameters s ON s.RunID = h.RunID WHERE "
                                   "h.CurveDate < s.StartDate OR h.CurveDate > s.EndDate")),
              0);
    // opPondWC: 0 for the pond, 1 otherwise.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Runs r JOIN SimulationParameters s ON "
                                   "s.RunID = r.RunID WHERE s.opPondWC = CASE WHEN "
                                   "upper(r.WaterbodyCode) = 'FOCUS_POND' THEN 0 ELSE 1 END")),
              3);

    const QString expectedPath = path(QStringLiteral("projects/Demo"));
    // Every project row must point at the Demo folder under the projects folder passed in SetUp,
    // and must use the demo substance.
    for (const auto &row : rows(db(), QStringLiteral("SELECT Path, SubstanceCode FROM Projects"))) {
        EXPECT_EQ(row[0].toString(), expectedPath);
        EXPECT_EQ(row[1].toString(), QStringLiteral("KELDARIN"));
    }
}

// Checks that every code a run refers to resolves. A pond run needs a pond hydrology, and any
// other run needs a watercourse hydrology for its own water body.
TEST_F(DemoDataTest, everyCodeARunUsesExists)
{
    // Location, crop, water body linked to the location with a hydrology of the right kind.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM Runs r JOIN Locations l ON l.LocationCode = r.LocationCode "
                  "JOIN Crops c ON c.CropCode = r.CropCode "
                  "JOIN WaterBodies w ON w.WaterBodyCode = r.WaterbodyCode "
                  "JOIN LocationxWaterBody x ON x.LocationCode = r.LocationCode "
                  "AND x.WaterBodyCode = r.WaterbodyCode "
                  "WHERE (upper(r.WaterbodyCode) = 'FOCUS_POND' AND x.HydrologyCode IN "
                  "(SELECT HydrologyCode FROM HydrologyPond)) OR (upper(r.WaterbodyCode) <> "
                  "'FOCUS_POND' AND x.HydrologyCode IN (SELECT HydrologyCode FROM "
                  "HydrologyWatercourse WHERE WaterbodyCode = r.WaterbodyCode))")),
              3);
    // Run option, application method and location type come from the option lists.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM Runs r JOIN SimulationParameters s ON s.RunID = r.RunID "
                  "JOIN HydrologyOptions h ON h.opSimHydrology = s.opSimHydrology "
                  "JOIN ApplicationMethods m ON m.AppMethod = r.AppMethod "
                  "JOIN Locations l ON l.LocationCode = r.LocationCode "
                  "JOIN DrainageRunoff d ON d.LocationTypeCode = l.LocationTypeCode")),
              3);
    // Sediment with layers whose building blocks exist.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM Locations l JOIN Sediment s ON s.SedimentCode = "
                  "l.SedimentCode WHERE EXISTS (SELECT 1 FROM SedimentxBuildingBlock b WHERE "
                  "b.SedimentCode = s.SedimentCode)")),
              1);
    // Every building block used by a sediment layer must exist.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SedimentxBuildingBlock x WHERE "
                                   "x.BuildingBlockID NOT IN (SELECT BuildingBlockID FROM "
                                   "BuildingBlocks)")),
              0);
    // Substance of the sub-projects, with its lateral-entry properties.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Projects p JOIN Substances s ON "
                                   "s.SubstanceCode = p.SubstanceCode JOIN Substance_Macro m ON "
                                   "m.SubstanceCode = s.SubstanceCode")),
              3);
    // Application scheme of each run with as many events as the run's applications; the drift
    // deposition is the rate times the percentage; the drift stretch fits the water body.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM Runs r JOIN ApplicationSchemes a ON "
                  "a.ApplicationSchemeID = r.ApplicationSchemeID JOIN WaterBodies w ON "
                  "w.WaterBodyCode = r.WaterbodyCode WHERE r.NumberOfApps = (SELECT COUNT(*) FROM "
                  "KeldarApplications k WHERE k.SchemeID = a.ApplicationSchemeID) AND "
                  "a.EndDistanceDrift <= w.TotalLength")),
              3);
    // Each application's drift deposition must equal Rate * PercOfRate within 1e-9.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KeldarApplications WHERE "
                                   "abs(Rate * PercOfRate - DriftDeposition) > 1e-9")),
              0);
    // The added eroded sediment thickness may not exceed the total thickness of the demo
    // sediment's layers.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ApplicationSchemes WHERE "
                                   "ThicknessSedEroAdded > (SELECT SUM(Thickness) FROM "
                                   "SedimentxBuildingBlock WHERE SedimentCode = 'DEMO_SED')")),
              0);
    // The meteo station has a temperature for every month of every run's period.
    for (const auto &run :
         rows(db(), QStringLiteral("SELECT l.MeteoStationCode, s.StartDate, "
                                   "s.EndDate FROM Runs r JOIN Locations l ON "
                                   "l.LocationCode = r.LocationCode JOIN "
                                   "SimulationParameters s ON s.RunID = r.RunID"))) {
        // left(10) keeps the date part of a 'yyyy-MM-dd HH:mm:ss' value.
        const QDate start = QDate::fromString(run[1].toString().left(10), Qt::ISODate);
        const QDate end = QDate::fromString(run[2].toString().left(10), Qt::ISODate);
        ASSERT_TRUE(start.isValid() && end.isValid() && start < end);
        // The loop starts on the first day of the start month, so a run starting mid-month still
        // needs that month's row. Each month up to the end date needs exactly one MeteoData row.
        for (QDate month(start.year(), start.month(), 1); month <= end;
             month = month.addMonths(1)) {
            QSqlQuery query(db());
            query.prepare(QStringLiteral("SELECT COUNT(*) FROM MeteoData WHERE MeteoStationCode "
                                         "= ? AND Year = ? AND Month = ?"));
            query.addBindValue(run[0]);
            query.addBindValue(month.year());
            query.addBindValue(month.month());
            ASSERT_TRUE(query.exec() && query.next());
            EXPECT_EQ(query.value(0).toInt(), 1) << month.toString(Qt::ISODate).toStdString();
        }
    }
}

// Every table's rows must have as many columns as the catalogue lists. Demo tables may hold no
// null at all. Non-null values must fit the text width, the value range when one is given, and the
// stored date-time format.
TEST_F(DemoDataTest, demoRowsAreCompleteAndEveryValueFitsItsColumn)
{
    // The demo fills every column of its rows (the reference rows may leave some empty).
    const QStringList demoTables = {QStringLiteral("KeldarMap"),
                                    QStringLiteral("MapxProject"),
                                    QStringLiteral("Projects"),
                                    QStringLiteral("Runs"),
                                    QStringLiteral("SimulationParameters"),
                                    QStringLiteral("SegmentOutput"),
                                    QStringLiteral("HydrologyOutput"),
                                    QStringLiteral("Locations"),
                                    QStringLiteral("LocationxWaterBody"),
                                    QStringLiteral("WaterBodies"),
                                    QStringLiteral("HydrologyWatercourse"),
                                    QStringLiteral("HydrologyPond"),
                                    QStringLiteral("Sediment"),
                                    QStringLiteral("SedimentxBuildingBlock"),
                                    QStringLiteral("BuildingBlocks"),
                                    QStringLiteral("MeteoStations"),
                                    QStringLiteral("MeteoData"),
                                    QStringLiteral("Substances"),
                                    QStringLiteral("Substance_Macro"),
                                    QStringLiteral("ApplicationSchemes"),
                                    QStringLiteral("KeldarApplications")};
    for (const QString &table : tableNames()) {
        SCOPED_TRACE(table.toStdString());
        const std::vector<FieldInfo> &fields = fieldsOf(table);
        for (const QVariantList &row : rows(db(), QStringLiteral("SELECT * FROM %1").arg(table))) {
            ASSERT_EQ(row.size(), qsizetype(fields.size()));
            for (std::size_t i = 0; i < fields.size(); ++i) {
                const FieldInfo &field = fields[i];
                const QVariant &value = row[qsizetype(i)];
                SCOPED_TRACE(field.name.toStdString());
                if (demoTables.contains(table)) {
                    EXPECT_FALSE(value.isNull());
                }
                if (value.isNull()) {
                    continue;
                }
                if (field.type == FieldType::Text) {
                    EXPECT_LE(value.toString().size(), field.width)
                        << value.toString().toStdString();
                }
                if (field.minValue) {
                    EXPECT_GE(value.toDouble(), *field.minValue);
                    EXPECT_LE(value.toDouble(), *field.maxValue);
                }
                if (field.type == FieldType::DateTime) {
                    EXPECT_TRUE(QDateTime::fromString(value.toString(),
                                                      QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                    .isValid())
                        << value.toString().toStdString();
                }
            }
        }
    }
}

// Without a projects folder argument, the demo project is placed under the user's home folder.
TEST_F(InitDatabaseTest, demoIsPlacedInTheUsersProjectsFolderByDefault)
{
    const QString file = path(QStringLiteral("home-demo.sqlite"));
    initDatabaseFile(file, true);
    Connection connection(file);
    EXPECT_EQ(connection.value(QStringLiteral("SELECT Path FROM Projects WHERE ProjectID = 1"))
                  .toString(),
              QDir::homePath() + QStringLiteral("/MirleProjects/Demo"));
}
