/*
 * Exercises the record commands: set, new and delete change records, vary makes runs in bulk from
 * a CSV table, and show, results and export read values back. The database is initialised in a
 * temporary Data folder with a projects folder beside it. SetUp adds a locked standard water body
 * and a Focus project with one run to the records the initialised database already holds. The
 * helpers read the database on a separate named connection, so the checks see what each command
 * left in the file. dump compares the whole database before and after each refused command, which
 * is how the tests show that a failure changes nothing.
 */
#include "cli/Command.h"
#include "core/database/DatabaseSetup.h"
#include "core/database/SqlUtil.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

using namespace keldar::cli;

namespace {

class RecordCommandsTest : public keldar::test::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        database = path(QStringLiteral("Data/MIRLE_db.sqlite"));
        // The tests use run 000000001, project Demo, substance KELDARIN and the DEMO records
        // without inserting them, so these come with the initialised database.
        keldar::db::initDatabaseFile(database, true, path(QStringLiteral("projects")));
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("projects/Demo/keldar"))));
        // A standard record and a Focus project with a run, as the Mirle shell leaves them.
        execute(QStringLiteral("INSERT INTO WaterBodies (WaterBodyCode, Waterbody, Width, "
                               "TotalLength, Depth, Locked) VALUES ('STD_DITCH', 'Ditch', 1, 100, "
                               "0.3, 1)"));
        // MapID 7 with Focus set to 1, linked to project 70 through MapxProject, makes 00001d_pa a
        // run of a Focus project. The set and vary cases below expect that run to be refused.
        execute(QStringLiteral("INSERT INTO KeldarMap (MapID, Name, Description, Focus) VALUES "
                               "(7, 'FocusSW', 'Made by Mirle', 1)"));
        execute(QStringLiteral("INSERT INTO Projects (ProjectID, Name, Path, SubstanceCode) VALUES "
                               "(70, 'FocusSW', '%1', 'KELDARIN')")
                    .arg(path(QStringLiteral("projects/FocusSW"))));
        execute(QStringLiteral("INSERT INTO MapxProject (MapID, ProjectID) VALUES (7, 70)"));
        // Locked is 0 on the run itself, so the refusal of set on this run comes from its Focus
        // project and not from this flag.
        execute(QStringLiteral("INSERT INTO Runs (RunID, ProjectID, LocationCode, WaterbodyCode, "
                               "Name, Selected, Locked) VALUES ('00001d_pa', 70, 'DEMO_LOC', "
                               "'FOCUS_DITCH', 'D1 ditch', 'Yes', 0)"));
        execute(QStringLiteral("INSERT INTO SimulationParameters (RunID) VALUES ('00001d_pa')"));
    }

    int run(const QStringList &args)
    {
        out.str("");
        err.str("");
        return runCommandLine(QStringList{QStringLiteral("--database"), database} + args, out, err);
    }

    /// Runs statements on the test database through a connection of its own; `read` sees the
    /// query of the last one.
    void execute(const QString &statement, const std::function<void(QSqlQuery &)> &read = {})
    {
        // One fixed connection name is reused for every statement. The inner block destroys the
        // QSqlDatabase and QSqlQuery before removeDatabase, which Qt needs so the connection is
        // not dropped while still in use.
        const QString name = QStringLiteral("record-test");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(database);
            // An ASSERT in a void helper returns from execute only; the calling test goes on with
            // whatever the read callback did not fill.
            ASSERT_TRUE(db.open());
            QSqlQuery query = keldar::db::sql::run(db, statement);
            if (read) {
                read(query);
            }
        }
        QSqlDatabase::removeDatabase(name);
    }

    /// Every row of every table, as text: equal dumps mean an unchanged database.
    QString dump()
    {
        QStringList tables;
        // Tables in name order and rows in rowid order make two dumps of an unchanged database
        // equal character for character.
        execute(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
                [&](QSqlQuery &q) {
                    while (q.next()) {
                        tables << q.value(0).toString();
                    }
                });
        QString text;
        for (const QString &table : tables) {
            // The table name is quoted, so a name that is also an SQL word still selects.
            execute(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table),
                    [&](QSqlQuery &q) {
                        while (q.next()) {
                            text += table;
                            for (int i = 0; i < q.record().count(); ++i) {
                                // Each row prints as the table name followed by its values, each
                                // after a '|', for example WaterBodies|STD_DITCH|Ditch|… A NULL
                                // and an empty text both print as nothing.
                                text += QLatin1Char('|') + q.value(i).toString();
                            }
                            text += QLatin1Char('\n');
                        }
                    });
        }
        return text;
    }

    QString scalar(const QString &statement)
    {
        // Stays empty when the statement returns no row, so a missing record compares as an empty
        // string.
        QString value;
        execute(statement, [&](QSqlQuery &q) {
            if (q.next()) {
                value = q.value(0).toString();
            }
        });
        return value;
    }

    QJsonObject shown(const QString &kind, const QString &key)
    {
        // EXPECT rather than ASSERT lets the test continue. If the command fails, the output does
        // not parse as a JSON object and an empty object comes back.
        EXPECT_EQ(run({QStringLiteral("show"), kind, key, QStringLiteral("--json")}), ExitOk)
            << err.str();
        return QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).object();
    }

    static QJsonValue fieldOf(const QJsonArray &fields, const QString &name)
    {
        for (const QJsonValue &f : fields) {
            if (f.toObject()[QStringLiteral("name")].toString() == name) {
                return f.toObject()[QStringLiteral("value")];
            }
        }
        return QJsonValue(QJsonValue::Undefined);
    }

    QString writeTable(const QString &text)
    {
        // Every call overwrites the same table.csv, so each vary call reads only the table written
        // just before it.
        const QString file = path(QStringLiteral("table.csv"));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        return file;
    }

    QByteArray inputFileOf(const QString &runId)
    {
        // Each export goes to a folder of its own, which is removed after reading. A later export
        // of the same run therefore starts from an empty folder and cannot pass on files left from
        // before.
        const QString dir = path(QStringLiteral("export-") + runId);
        EXPECT_EQ(run({QStringLiteral("export"), runId, QStringLiteral("--dir"), dir}), ExitOk)
            << err.str();
        QFile f(dir + QLatin1Char('/') + runId + QStringLiteral(".txw"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        const QByteArray bytes = f.readAll();
        QDir(dir).removeRecursively();
        return bytes;
    }

    QString database;
    std::ostringstream out, err;
};

} // namespace

TEST_F(RecordCommandsTest, setChangesFieldsUnderTheWindowsRulesOrNothing)
{
    // A null check skips the database check, for usage errors where no record is addressed.
    struct Case
    {
        QStringList args;
        int exit;
        const char *message; ///< part of standard error
        const char *check;   ///< SQL giving the value after the command
        const char *expected;
    };
    // The cases run in order on one database, so the changes of the first two cases are still
    // there for the later ones. The StartDate is given as day-month-year, 01-03-1992, and read
    // back as 1992-03-01 00:00:00. In the Latitude case, Altitude=5 is valid, yet Altitude stays 1
    // because Latitude 90.5 fails.
    const Case cases[] = {
        // A good change, a run's simulation parameter and a child row.
        {{QStringLiteral("water-body"), QStringLiteral("FOCUS_DITCH"),
          QStringLiteral("Depth=0.35")},
         ExitOk, "", "SELECT Depth FROM WaterBodies WHERE WaterBodyCode='FOCUS_DITCH'", "0.35"},
        {{QStringLiteral("run"), QStringLiteral("000000001"), QStringLiteral("TimestepOutput=2"),
          QStringLiteral("StartDate=01-03-1992")},
         ExitOk, "", "SELECT TimestepOutput || ' ' || StartDate FROM SimulationParameters WHERE "
                     "RunID='000000001'",
         "2 1992-03-01 00:00:00"},
        // Out of the field's range: every field of the command or none.
        {{QStringLiteral("location"), QStringLiteral("DEMO_LOC"), QStringLiteral("Altitude=5"),
          QStringLiteral("Latitude=90.5")},
         ExitRefused, "90.5 is not a valid value for field 'Latitude'. The allowed range is -90 to 90",
         "SELECT Altitude FROM Locations WHERE LocationCode='DEMO_LOC'", "1"},
        // A standard (locked) record and a run of a Focus project.
        {{QStringLiteral("water-body"), QStringLiteral("STD_DITCH"), QStringLiteral("Depth=0.5")},
         ExitRefused, "Record is locked because it is a MIRLE or other predefined input",
         "SELECT Depth FROM WaterBodies WHERE WaterBodyCode='STD_DITCH'", "0.3"},
        {{QStringLiteral("run"), QStringLiteral("00001d_pa"), QStringLiteral("Name=mine")},
         ExitRefused, "Record is locked because it is a MIRLE or other predefined input",
         "SELECT Name FROM Runs WHERE RunID='00001d_pa'", "D1 ditch"},
        // The run's water body must be one linked to its location.
        {{QStringLiteral("run"), QStringLiteral("000000001"),
          QStringLiteral("WaterbodyCode=STD_DITCH")},
         ExitRefused, "Water body 'STD_DITCH' is not linked to location 'DEMO_LOC'",
         "SELECT WaterbodyCode FROM Runs WHERE RunID='000000001'", "FOCUS_DITCH"},
        // A wrong command line.
        {{QStringLiteral("water-body"), QStringLiteral("FOCUS_DITCH"), QStringLiteral("Deepness=1")},
         ExitUsage, "a water-body has no field 'Deepness'", nullptr, nullptr},
        {{QStringLiteral("water-body"), QStringLiteral("FOCUS_DITCH"), QStringLiteral("Depth=deep")},
         ExitUsage, "Depth: 'deep' is not a number", nullptr, nullptr},
        {{QStringLiteral("lake"), QStringLiteral("X"), QStringLiteral("Depth=1")}, ExitUsage,
         "'lake' is not a kind of record", nullptr, nullptr},
        {{QStringLiteral("substance"), QStringLiteral("NOPE"), QStringLiteral("Kom=1")}, ExitUsage,
         "there is no substance 'NOPE'", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        // A database dump is taken only for cases that should fail, because a successful set is
        // meant to change the database.
        const QString before = c.exit == ExitOk ? QString() : dump();
        EXPECT_EQ(run(QStringList{QStringLiteral("set")} + c.args), c.exit) << err.str();
        // For successful cases the message is the empty string, which find always locates at 0, so
        // this check only bites on failures.
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        if (c.check) {
            EXPECT_EQ(scalar(QString::fromLatin1(c.check)), QString::fromLatin1(c.expected));
        }
        // A refused or wrong command must leave every row of every table as it was, not just the
        // field it named.
        if (c.exit != ExitOk) {
            EXPECT_EQ(dump(), before);
        }
    }
}

TEST_F(RecordCommandsTest, childrenAreAddressedByTheirPlaceAndKeepTheirDependentValues)
{
    // Children are addressed by kind, 1-based place and field. Here event.2 is the second event of
    // scheme 1, which appears at index 1 of the shown array.
    ASSERT_EQ(run({QStringLiteral("set"), QStringLiteral("scheme"), QStringLiteral("1"),
                   QStringLiteral("event.2.Rate=0.75")}),
              ExitOk)
        << err.str();
    const QJsonArray events =
        shown(QStringLiteral("scheme"), QStringLiteral("1"))[QStringLiteral("children")]
            .toObject()[QStringLiteral("event")]
            .toArray();
    ASSERT_EQ(events.size(), 2);
    const QJsonArray first = events[0].toObject()[QStringLiteral("fields")].toArray();
    const QJsonArray second = events[1].toObject()[QStringLiteral("fields")].toArray();
    // The first event keeps its rate of 0.5, so only the addressed child changed.
    EXPECT_EQ(fieldOf(first, QStringLiteral("Rate")).toDouble(), 0.5);
    EXPECT_EQ(fieldOf(second, QStringLiteral("Rate")).toDouble(), 0.75);
    // The drift deposition follows the rate, as in the spray-drift events window.
    EXPECT_DOUBLE_EQ(fieldOf(second, QStringLiteral("DriftDeposition")).toDouble(), 0.75 * 1.684);

    // layer.1 is the first layer of the sediment, the row with the lowest rowid, as the check
    // below reads it.
    ASSERT_EQ(run({QStringLiteral("set"), QStringLiteral("sediment"), QStringLiteral("DEMO_SED"),
                   QStringLiteral("layer.1.Thickness=0.02")}),
              ExitOk)
        << err.str();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Thickness FROM SedimentxBuildingBlock WHERE "
                                    "SedimentCode='DEMO_SED' ORDER BY rowid LIMIT 1")),
              QStringLiteral("0.02"));
    // Scheme 1 has two events, so place 9 does not exist and the command line is wrong. Changing
    // the link field SchemeID of a child is refused instead.
    EXPECT_EQ(run({QStringLiteral("set"), QStringLiteral("scheme"), QStringLiteral("1"),
                   QStringLiteral("event.9.Rate=1")}),
              ExitUsage);
    EXPECT_EQ(run({QStringLiteral("set"), QStringLiteral("scheme"), QStringLiteral("1"),
                   QStringLiteral("event.1.SchemeID=2")}),
              ExitRefused);
}

TEST_F(RecordCommandsTest, aCopyShowsTheOriginalsFieldsAndListsBesideItsOwnCodeAndChanges)
{
    // --from copies KELDARIN under the new code, and DT50WatRef=25 is applied to the copy in the
    // same command.
    ASSERT_EQ(run({QStringLiteral("new"), QStringLiteral("substance"), QStringLiteral("KELD_B"),
                   QStringLiteral("--from"), QStringLiteral("KELDARIN"),
                   QStringLiteral("DT50WatRef=25")}),
              ExitOk)
        << err.str();
    const QJsonObject original = shown(QStringLiteral("substance"), QStringLiteral("KELDARIN"));
    const QJsonObject copy = shown(QStringLiteral("substance"), QStringLiteral("KELD_B"));
    const QJsonArray a = original[QStringLiteral("fields")].toArray();
    const QJsonArray b = copy[QStringLiteral("fields")].toArray();
    // Both records list the same fields in the same order, so they are compared by index. Only
    // three may differ: the code, the name (expected as c_Keldarin) and the field set on the
    // command line.
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QString name = a[i].toObject()[QStringLiteral("name")].toString();
        const QJsonValue was = a[i].toObject()[QStringLiteral("value")];
        const QJsonValue is = b[i].toObject()[QStringLiteral("value")];
        if (name == QLatin1String("SubstanceCode")) {
            EXPECT_EQ(is.toString(), QStringLiteral("KELD_B"));
        } else if (name == QLatin1String("Name")) {
            EXPECT_EQ(is.toString(), QStringLiteral("c_Keldarin"));
        } else if (name == QLatin1String("DT50WatRef")) {
            EXPECT_EQ(is.toDouble(), 25.0);
        } else {
            EXPECT_EQ(is, was) << name.toStdString();
        }
    }
    // The copy brings the original's child rows too; its single macro child keeps Koc 100.
    const QJsonArray macro =
        copy[QStringLiteral("children")].toObject()[QStringLiteral("macro")].toArray();
    ASSERT_EQ(macro.size(), 1);
    EXPECT_EQ(fieldOf(macro[0].toObject()[QStringLiteral("fields")].toArray(),
                      QStringLiteral("Koc"))
                  .toDouble(),
              100.0);

    // The code rules: unique, within the field's width.
    EXPECT_EQ(run({QStringLiteral("new"), QStringLiteral("substance"), QStringLiteral("keld_b")}),
              ExitRefused);
    // Above, keld_b differs from the existing KELD_B only in letter case and is refused, so codes
    // are compared without case. This code has 15 characters and is refused for its width.
    EXPECT_EQ(run({QStringLiteral("new"), QStringLiteral("water-body"),
                   QStringLiteral("A_CODE_OF_15_CH")}),
              ExitRefused);

    // A new run of a project calculates without further edits on its sub-project's substance.
    ASSERT_EQ(run({QStringLiteral("new"), QStringLiteral("run"), QStringLiteral("000000101"),
                   QStringLiteral("--project"), QStringLiteral("Demo"), QStringLiteral("--from"),
                   QStringLiteral("000000001"), QStringLiteral("SubstanceCode=KELD_B")}),
              ExitOk)
        << err.str();
    // The SubstanceCode given to the new run ends up on the run's project, while project 1 keeps
    // KELDARIN.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Projects.SubstanceCode FROM Runs JOIN Projects USING "
                                    "(ProjectID) WHERE RunID='000000101'")),
              QStringLiteral("KELD_B"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT SubstanceCode FROM Projects WHERE ProjectID=1")),
              QStringLiteral("KELDARIN"));
    // The same files as run 101 under another spelling.
    EXPECT_EQ(run({QStringLiteral("new"), QStringLiteral("run"), QStringLiteral("101"),
                   QStringLiteral("--project"), QStringLiteral("Demo")}),
              ExitRefused);
}

TEST_F(RecordCommandsTest, deleteAsksAsTheWindowDoesAndKeepsRecordsInUse)
{
    // Without --yes the command prints the window's question and is refused. With --yes it is
    // still refused, because DEMO_SUB is used by a sediment.
    EXPECT_EQ(run({QStringLiteral("delete"), QStringLiteral("building-block"),
                   QStringLiteral("DEMO_SUB")}),
              ExitRefused);
    EXPECT_NE(err.str().find("Delete record ?"), std::string::npos);
    EXPECT_EQ(run({QStringLiteral("delete"), QStringLiteral("building-block"),
                   QStringLiteral("DEMO_SUB"), QStringLiteral("--yes")}),
              ExitRefused);
    EXPECT_NE(err.str().find("Building block is in use by a Sediment"), std::string::npos);
    // A building block made without --from gets default values, here a BulkDensity of 800.
    ASSERT_EQ(run({QStringLiteral("new"), QStringLiteral("building-block"),
                   QStringLiteral("SPARE")}),
              ExitOk)
        << err.str();
    EXPECT_EQ(scalar(QStringLiteral("SELECT BulkDensity FROM BuildingBlocks WHERE "
                                    "BuildingBlockID='SPARE'")),
              QStringLiteral("800"));
    // SPARE is used by nothing, so --yes deletes it, and the count below confirms the row is gone.
    EXPECT_EQ(run({QStringLiteral("delete"), QStringLiteral("building-block"),
                   QStringLiteral("SPARE"), QStringLiteral("--yes")}),
              ExitOk)
        << err.str();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BuildingBlocks WHERE "
                                    "BuildingBlockID='SPARE'")),
              QStringLiteral("0"));
}

TEST_F(RecordCommandsTest, varyMakesOneRunPerRowOnCopiesAndLeavesTheOtherRunsAlone)
{
    // The input files of two existing runs are captured before vary, to show afterwards that vary
    // did not disturb them.
    const QByteArray ditch = inputFileOf(QStringLiteral("000000001"));
    const QByteArray pond = inputFileOf(QStringLiteral("000000002"));
    // Header cells name a record kind and field, or a child by place as in scheme.event.1.Rate.
    // The quoted "0.25" in the second data row reads as the plain number 0.25.
    const QString table =
        writeTable(QStringLiteral("substance.DT50WatRef,substance.Kom,scheme.event.1.Rate,"
                                  "water-body.Depth\n"
                                  "5,10,0.5,0.3\n"
                                  "50,10,\"0.25\",0.3\n"
                                  "200,10000,0.5,0.5\n"));
    ASSERT_EQ(run({QStringLiteral("vary"), QStringLiteral("Demo"), QStringLiteral("000000001"),
                   table}),
              ExitOk)
        << err.str();
    // The new RunIDs are printed one per line, in the order of the table rows.
    EXPECT_EQ(out.str(), "000000004\n000000005\n000000006\n");
    // Each new run gets its own substance copy, named KELDARIN_ plus the RunID and holding that
    // row's values. The LIKE pattern escapes the underscore so it matches a literal _0. The values
    // read back as reals, for example 5.0.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(SubstanceCode || ':' || DT50WatRef || "
                                    "':' || Kom, ' ') FROM Substances WHERE SubstanceCode LIKE "
                                    "'KELD%\\_0%' ESCAPE '\\'")),
              QStringLiteral("KELDARIN_000000004:5.0:10.0 KELDARIN_000000005:50.0:10.0 "
                             "KELDARIN_000000006:200.0:10000.0"));
    // The water body and location are copied per run as well. The water-body copy's code is
    // FOCU_000000005, 14 characters, while the location keeps its whole code, DEMO_LOC_000000005.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Projects.SubstanceCode || ' ' || Runs.WaterbodyCode "
                                    "|| ' ' || Runs.LocationCode FROM Runs JOIN Projects USING "
                                    "(ProjectID) WHERE RunID='000000005'")),
              QStringLiteral("KELDARIN_000000005 FOCU_000000005 DEMO_LOC_000000005"));
    // The second row's scheme copy holds the rate from its quoted cell, 0.25.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Rate FROM KeldarApplications WHERE SchemeID = (SELECT "
                                    "ApplicationSchemeID FROM Runs WHERE RunID='000000005') AND "
                                    "ApplicationNr=1")),
              QStringLiteral("0.25"));
    // The runs that were there before write the same input files.
    EXPECT_EQ(inputFileOf(QStringLiteral("000000001")), ditch);
    EXPECT_EQ(inputFileOf(QStringLiteral("000000002")), pond);
    // A run made by vary exports a non-empty input file, which shows it is complete enough to
    // write.
    EXPECT_FALSE(inputFileOf(QStringLiteral("000000006")).isEmpty());

    // The parameters come back beside the results.
    ASSERT_EQ(run({QStringLiteral("results"), QStringLiteral("Demo"), QStringLiteral("--csv"),
                   QStringLiteral("--with"),
                   QStringLiteral("substance.DT50WatRef,scheme.event.1.Rate")}),
              ExitOk)
        << err.str();
    const QStringList lines = QString::fromStdString(out.str()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(",substance.DT50WatRef,scheme.event.1.Rate")));
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("000000005,")));
    EXPECT_TRUE(lines[5].endsWith(QStringLiteral(",50,0.25"))) << lines[5].toStdString();
    // A field the substance does not have makes --with a usage error.
    EXPECT_EQ(run({QStringLiteral("results"), QStringLiteral("Demo"), QStringLiteral("--with"),
                   QStringLiteral("substance.Colour")}),
              ExitUsage);
}

TEST_F(RecordCommandsTest, varyRefusesTheWholeTableNamingRowAndColumn)
{
    struct Case
    {
        QString table;
        int exit;
        const char *message;
    };
    // Row numbers count the header as row 1, so the first data row is row 2. In the first case,
    // row 2 is valid but is not made, because row 3 fails and the whole table is refused.
    // Malformed CSV, such as an open quote or a row with 3 cells under 2 headers, is a usage error
    // instead.
    const Case cases[] = {
        {QStringLiteral("RunID,location.Latitude\n000000050,52\n000000051,95\n"), ExitRefused,
         "row 3, column location.Latitude: 95 is not a valid value for field 'Latitude'"},
        {QStringLiteral("substance.Kom\n10\nten\n"), ExitRefused,
         "row 3, column substance.Kom: 'ten' is not a number"},
        {QStringLiteral("substance.Colour\n1\n"), ExitRefused,
         "row 1, column substance.Colour: a substance has no field 'Colour'"},
        {QStringLiteral("scheme.event.1.DateOfApplication\n31-04-1992-09\n"), ExitRefused,
         "row 2, column scheme.event.1.DateOfApplication"},
        {QStringLiteral("RunID,substance.Kom\n000000002,10\n"), ExitRefused,
         "row 2, column RunID: RunID '000000002' is already in use"},
        {QStringLiteral("substance.Kom,substance.DT50WatRef\n10,\"5\n"), ExitUsage,
         "a quote is not closed"},
        {QStringLiteral("substance.Kom,substance.DT50WatRef\n10,5,7\n"), ExitUsage,
         "row 2: the row has 3 cells, the header 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        // A fresh dump per case compares against the state just before that vary call.
        const QString before = dump();
        EXPECT_EQ(run({QStringLiteral("vary"), QStringLiteral("Demo"),
                       QStringLiteral("000000001"), writeTable(c.table)}),
                  c.exit);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_EQ(dump(), before);
    }
    // A trial checks and makes nothing.
    const QString before = dump();
    // --dry-run prints the RunIDs it would make, 000000004 and 000000005 for two rows, but the
    // dump shows nothing was written.
    ASSERT_EQ(run({QStringLiteral("vary"), QStringLiteral("Demo"), QStringLiteral("000000001"),
                   writeTable(QStringLiteral("substance.Kom\n10\n20\n")),
                   QStringLiteral("--dry-run")}),
              ExitOk)
        << err.str();
    EXPECT_EQ(out.str(), "000000004\n000000005\n");
    EXPECT_EQ(dump(), before);
    // Nothing is made in a Focus project.
    EXPECT_EQ(run({QStringLiteral("vary"), QStringLiteral("FocusSW"), QStringLiteral("00001d_pa"),
                   writeTable(QStringLiteral("substance.Kom\n10\n"))}),
              ExitRefused);
    // The table is valid, but run 00001d_pa belongs to the Focus project FocusSW, so vary is
    // refused and nothing changes.
    EXPECT_EQ(dump(), before);
}
