/*
 * Drives the project-export and project-import commands, together with export, calc and results,
 * against SQLite database files made in a temporary directory. The fixture builds a source
 * database that holds the Demo project with its model folder. Its helpers open a database under
 * one named connection to run a statement, read one column or dump every table. Each test exports
 * Demo to a project file, changes the source or a fresh target database, imports, and then checks
 * the printed summary, the table rows and the files under the project folders. Failed imports are
 * checked to leave the target's dump exactly as before.
 */
#include "cli/Command.h"
#include "core/database/DatabaseSetup.h"
#include "core/database/SqlUtil.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <gtest/gtest.h>

#include <map>
#include <sstream>

using namespace keldar::cli;
using keldar::test::readAll;
using keldar::test::writeAll;

namespace {

/// Every row of every table of a database file, in storage order, as text.
using Dump = std::map<QString, QStringList>;

class ProjectFileCommandTest : public keldar::test::TempDirTest
{
protected:
    // Creates the source database with its project folder pa, adds the Demo model folder, and
    // clears KELDAR_MODEL so that a value set in the environment does not reach the commands.
    void SetUp() override
    {
        TempDirTest::SetUp();
        source = path(QStringLiteral("a/MIRLE_db.sqlite"));
        keldar::db::initDatabaseFile(source, true, path(QStringLiteral("pa")));
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("pa/Demo/keldar"))));
        file = path(QStringLiteral("demo.keldar"));
        qunsetenv("KELDAR_MODEL");
    }

    // Prepends --database so the command works on the given file, and empties both streams first
    // so out and err hold only this call's text.
    int run(const QString &database, const QStringList &args)
    {
        out.str("");
        err.str("");
        return runCommandLine(QStringList{QStringLiteral("--database"), database} + args, out, err);
    }

    // Opens the file under a fixed connection name for the body. The inner block destroys the
    // QSqlDatabase handle before removeDatabase, which Qt needs to drop the connection without an
    // in-use warning. The same name can then be reused by the next call.
    template <typename Fn> void withDatabase(const QString &database, Fn &&body)
    {
        const QString name = QStringLiteral("project-file-test");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(database);
            ASSERT_TRUE(db.open());
            body(db);
        }
        QSqlDatabase::removeDatabase(name);
    }

    void execute(const QString &database, const QString &statement)
    {
        withDatabase(database, [&](QSqlDatabase &db) { keldar::db::sql::run(db, statement); });
    }

    QStringList column(const QString &database, const QString &select)
    {
        QStringList values;
        // Collects the first column of each row as text, in the order the query returns them.
        withDatabase(database, [&](QSqlDatabase &db) {
            QSqlQuery query = keldar::db::sql::run(db, select);
            while (query.next()) {
                values << query.value(0).toString();
            }
        });
        return values;
    }

    Dump dump(const QString &database)
    {
        Dump tables;
        // Rows are read in rowid order, and the map sorts tables by name, so two dumps compare
        // equal only when every table has the same rows in the same order.
        withDatabase(database, [&](QSqlDatabase &db) {
            for (const QString &table : db.tables()) {
                QSqlQuery query = keldar::db::sql::run(
                    db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
                QStringList &rows = tables[table];
                while (query.next()) {
                    QStringList values;
                    for (int i = 0; i < query.record().count(); ++i) {
                        // NULL becomes <null> so it is not confused with an empty string; the
                        // cells of a row are joined with '|'.
                        values << (query.isNull(i) ? QStringLiteral("<null>")
                                                   : query.value(i).toString());
                    }
                    rows << values.join(QLatin1Char('|'));
                }
            }
        });
        return tables;
    }

    QString freshDatabase(const QString &name)
    {
        const QString database = path(name + QStringLiteral("/MIRLE_db.sqlite"));
        keldar::db::initDatabaseFile(database, false);
        return database;
    }

    QString source, file;
    std::ostringstream out, err;
};

// The RunIDs of the three Demo runs, in the form the export command takes them.
const QStringList demoRuns = {QStringLiteral("000000001"), QStringLiteral("000000002"),
                              QStringLiteral("000000003")};

/// `bytes` with the time the file was written (to the minute, in the input file's header) put
/// aside: two exports a minute apart differ there and nowhere else.
QByteArray withoutWritingTime(const QByteArray &bytes)
{
    // Matches two digits, a three-letter month, four digits, a comma and hh:mm, and replaces each
    // match with <written>; the Latin-1 round trip keeps every byte.
    static const QRegularExpression stamp(
        QStringLiteral("\\d\\d-[A-Za-z]{3}-\\d{4}, \\d\\d:\\d\\d"));
    return QString::fromLatin1(bytes).replace(stamp, QStringLiteral("<written>")).toLatin1();
}

/// The input or meteo file a `keldar export` printed on line `line`.
QString printedPath(const std::string &text, int line)
{
    // Splits on newlines; value() gives an empty string when the output has fewer lines than asked
    // for.
    return QString::fromStdString(text).split(QLatin1Char('\n')).value(line);
}

TEST_F(ProjectFileCommandTest, aProjectTakenToAFreshDatabaseWritesTheSameModelFiles)
{
    ASSERT_EQ(run(source, {QStringLiteral("project-export"), QStringLiteral("Demo"), file}), ExitOk)
        << err.str();
    // A new database holds the schema and the reference tables; whatever scenario records it
    // is given besides (standard water bodies, hydrology, ...) are not the concern here: records
    // of the same key and other content are renamed, which another test covers.
    const QString target = freshDatabase(QStringLiteral("b"));
    // Emptying these tables in the target leaves the import nothing to clash with, which the
    // renamed count of 0 below confirms.
    for (const char *table : {"Locations", "LocationxWaterBody", "WaterBodies", "HydrologyWatercourse",
                              "HydrologyPond", "Sediment", "SedimentxBuildingBlock", "BuildingBlocks",
                              "MeteoStations", "MeteoData", "Substances", "Substance_Macro",
                              "ApplicationSchemes", "KeldarApplications"}) {
        execute(target, QStringLiteral("DELETE FROM ") + QLatin1String(table));
    }
    ASSERT_EQ(run(target, {QStringLiteral("project-import"), file, QStringLiteral("--folder"),
                           path(QStringLiteral("pb"))}),
              ExitOk)
        << err.str();
    EXPECT_NE(out.str().find("imported as 'Demo'"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("Renamed (the database holds other records under these keys) (0)"),
              std::string::npos)
        << out.str();

    // Each run is exported from both databases, and the first two printed lines name the files
    // that are compared.
    for (const QString &runId : demoRuns) {
        ASSERT_EQ(run(source, {QStringLiteral("export"), runId}), ExitOk) << err.str();
        const std::string fromSource = out.str();
        ASSERT_EQ(run(target, {QStringLiteral("export"), runId}), ExitOk) << err.str();
        const std::string fromTarget = out.str();
        for (int line : {0, 1}) {
            const QString original = printedPath(fromSource, line);
            const QString copy = printedPath(fromTarget, line);
            EXPECT_EQ(QFileInfo(original).fileName(), QFileInfo(copy).fileName());
            EXPECT_TRUE(copy.startsWith(path(QStringLiteral("pb/Demo/keldar/")))) << copy.toStdString();
            QByteArray expected = readAll(original);
            // The source files name the folder pa where the copy names pb, so that one
            // substitution is made before comparing; the writing time is masked on both sides.
            expected.replace(path(QStringLiteral("pa")).toUtf8(), path(QStringLiteral("pb")).toUtf8());
            // An empty expected file would let the comparison pass trivially.
            ASSERT_FALSE(expected.isEmpty());
            EXPECT_EQ(withoutWritingTime(readAll(copy)), withoutWritingTime(expected))
                << copy.toStdString();
        }
    }
}

TEST_F(ProjectFileCommandTest, importIntoTheSameDatabaseAddsACopyThatCalculatesAlike)
{
    // The calculation needs this executable in the build directory; without it the test stops
    // here.
    ASSERT_TRUE(QFileInfo(QStringLiteral(KELDAR_BIN_DIR "/keldar_focus")).isExecutable());
    ASSERT_EQ(run(source, {QStringLiteral("calc"), QStringLiteral("Demo")}), ExitOk) << err.str();
    ASSERT_EQ(run(source, {QStringLiteral("project-export"), QStringLiteral("Demo"), file,
                           QStringLiteral("--with-results")}),
              ExitOk)
        << err.str();
    // A snapshot before importing into the same database, used to show that the import only
    // appends.
    const Dump before = dump(source);

    ASSERT_EQ(run(source, {QStringLiteral("project-import"), file, QStringLiteral("--folder"),
                           path(QStringLiteral("pa"))}),
              ExitOk)
        << err.str();
    const std::string summary = out.str();
    EXPECT_NE(summary.find("imported as 'Demo_2'"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Renamed (the database holds other records under these keys) (0)"),
              std::string::npos)
        << summary;
    // The copied runs get new RunIDs; the first demo run 000000001 becomes 100000001.
    EXPECT_NE(summary.find("000000001 -> 100000001"), std::string::npos) << summary;

    // Nothing that was there changed: every table starts with exactly its old rows.
    const Dump after = dump(source);
    for (const auto &[table, rows] : before) {
        // The old rows must form a prefix of each table in rowid order, so nothing that was there
        // is changed or reordered.
        ASSERT_GE(after.at(table).size(), rows.size()) << table.toStdString();
        EXPECT_EQ(after.at(table).mid(0, rows.size()), rows) << table.toStdString();
    }
    // The number of Substances stays the same because the imported ones match the stored ones,
    // while Runs grows by the three demo runs.
    EXPECT_EQ(after.at(QStringLiteral("Substances")).size(),
              before.at(QStringLiteral("Substances")).size());
    EXPECT_EQ(after.at(QStringLiteral("Runs")).size(), before.at(QStringLiteral("Runs")).size() + 3);

    // The stored run files came along under the new RunIDs.
    const QString copyFolder = path(QStringLiteral("pa/Demo_2/keldar/"));
    // The .txw, .sum and .err files of the second run must be copied byte for byte under its new
    // RunID 100000002.
    for (const char *extension : {".txw", ".sum", ".err"}) {
        EXPECT_EQ(readAll(copyFolder + QStringLiteral("100000002") + QLatin1String(extension)),
                  readAll(path(QStringLiteral("pa/Demo/keldar/000000002")) + QLatin1String(extension)))
            << extension;
    }

    // The copy calculates, and its figures are the original's.
    ASSERT_EQ(run(source, {QStringLiteral("calc"), QStringLiteral("Demo_2"),
                           QStringLiteral("--discard-old-outputs")}),
              ExitOk)
        << err.str();
    // Runs results for one project and drops the first tab-separated field of each line, the
    // RunID, which differs between the original and the copy.
    const auto figures = [&](const QString &project) {
        EXPECT_EQ(run(source, {QStringLiteral("results"), project}), ExitOk) << err.str();
        QStringList lines = QString::fromStdString(out.str()).split(QLatin1Char('\n'));
        for (QString &line : lines) {
            line = line.section(QLatin1Char('\t'), 1); // without the RunID
        }
        return lines;
    };
    const QStringList original = figures(QStringLiteral("Demo"));
    EXPECT_EQ(figures(QStringLiteral("Demo_2")), original);
    // The results must contain the text Available, so two equally empty outputs cannot pass the
    // comparison above.
    EXPECT_TRUE(original.join(QLatin1Char('\n')).contains(QStringLiteral("Available")));
}

TEST_F(ProjectFileCommandTest, aChangedSubstanceInTheDatabaseIsNotOverwritten)
{
    // The demo substance names a metabolite, so that renaming the metabolite renames its parent.
    execute(source, QStringLiteral("UPDATE Substances SET MetSubCode1 = '1_sw' WHERE SubstanceCode = 'KELDARIN'"));
    ASSERT_EQ(run(source, {QStringLiteral("project-export"), QStringLiteral("Demo"), file}), ExitOk);
    // Changed after the export, so the database's 1_sw now differs from the copy in the file.
    execute(source, QStringLiteral("UPDATE Substances SET DT50WatRef = 42 WHERE SubstanceCode = '1_sw'"));
    const Dump before = dump(source);

    // --dry-run prints the plan: 1_sw gets a new key because it differs, and KELDARIN because it
    // names 1_sw; the dump afterwards proves nothing was written.
    ASSERT_EQ(run(source, {QStringLiteral("project-import"), file, QStringLiteral("--dry-run"),
                           QStringLiteral("--as"), QStringLiteral("Shared")}),
              ExitOk)
        << err.str();
    const std::string plan = out.str();
    EXPECT_NE(plan.find("would be imported as 'Shared'"), std::string::npos) << plan;
    EXPECT_NE(plan.find("Substances 1_sw -> New_1_sw"), std::string::npos) << plan;
    EXPECT_NE(plan.find("Substances KELDARIN -> New_KELDARIN"), std::string::npos) << plan;
    EXPECT_NE(plan.find("Locations DEMO_LOC"), std::string::npos) << plan;
    EXPECT_EQ(dump(source), before);

    ASSERT_EQ(run(source, {QStringLiteral("project-import"), file, QStringLiteral("--as"),
                           QStringLiteral("Shared"), QStringLiteral("--folder"),
                           path(QStringLiteral("pa"))}),
              ExitOk)
        << err.str();
    // The stored 1_sw keeps 42, while the new copy has the file's value and points to the renamed
    // metabolite.
    EXPECT_EQ(column(source, QStringLiteral("SELECT DT50WatRef FROM Substances WHERE SubstanceCode = '1_sw'")),
              QStringList{QStringLiteral("42")});
    EXPECT_EQ(column(source, QStringLiteral("SELECT DT50WatRef || ' ' || MetSubCode1 FROM Substances "
                                            "WHERE SubstanceCode = 'New_KELDARIN'")),
              QStringList{QStringLiteral("10.0 New_1_sw")});
    EXPECT_EQ(column(source, QStringLiteral("SELECT COUNT(*) FROM Substance_Macro WHERE "
                                            "SubstanceCode IN ('New_KELDARIN', 'New_1_sw')")),
              QStringList{QStringLiteral("2")});
    // The imported project Shared uses the renamed parent substance.
    EXPECT_EQ(column(source, QStringLiteral("SELECT DISTINCT p.SubstanceCode FROM Projects p JOIN "
                                            "MapxProject m ON m.ProjectID = p.ProjectID JOIN "
                                            "KeldarMap k ON k.MapID = m.MapID WHERE k.Name = 'Shared'")),
              QStringList{QStringLiteral("New_KELDARIN")});

    // A name that is taken is refused with --as, and nothing is imported.
    const Dump imported = dump(source);
    // Importing again under the same --as name fails, and the dump stays as it was after the first
    // import.
    EXPECT_EQ(run(source, {QStringLiteral("project-import"), file, QStringLiteral("--as"),
                           QStringLiteral("Shared")}),
              ExitError);
    EXPECT_NE(err.str().find("A project named 'Shared' exists already"), std::string::npos) << err.str();
    EXPECT_EQ(dump(source), imported);
}

TEST_F(ProjectFileCommandTest, newKeysAreNumberedUntilFreeAndCutToTheColumnWidth)
{
    // A sediment code of the full 20 characters, and a meteo station whose data will differ.
    for (const char *table : {"Sediment", "SedimentxBuildingBlock", "Locations"}) {
        // The sediment code appears in three tables, and all of them are updated so the references
        // still match.
        execute(source, QStringLiteral("UPDATE %1 SET SedimentCode = 'SEDIMENT_OF_20_CHARS' "
                                       "WHERE SedimentCode = 'DEMO_SED'")
                            .arg(QLatin1String(table)));
    }
    // Exporting a run writes model files into pa/Demo/keldar, among them the station's .met file
    // compared at the end, before the project file is made.
    ASSERT_EQ(run(source, {QStringLiteral("export"), demoRuns.front()}), ExitOk) << err.str();
    ASSERT_EQ(run(source, {QStringLiteral("project-export"), QStringLiteral("Demo"), file,
                           QStringLiteral("--with-results")}),
              ExitOk);
    // Both changes come after the export, so the database's sediment and meteo station now differ
    // from the file's and both need new keys.
    execute(source, QStringLiteral("UPDATE SedimentxBuildingBlock SET Thickness = Thickness * 2"));
    execute(source, QStringLiteral("UPDATE MeteoData SET Temperature = Temperature + 1 WHERE Month = 7"));
    // New_DEMO_MET is taken beforehand, so the station's new key moves on to New2_DEMO_MET.
    execute(source, QStringLiteral("INSERT INTO MeteoStations (MeteoStationCode, Name) VALUES "
                                   "('New_DEMO_MET', 'taken')"));

    ASSERT_EQ(run(source, {QStringLiteral("project-import"), file, QStringLiteral("--folder"),
                           path(QStringLiteral("pa"))}),
              ExitOk)
        << err.str();
    const std::string summary = out.str();
    // New_ plus the 20-character code makes 24 characters; cut to 20, it keeps 16 characters of
    // the original: New_SEDIMENT_OF_20_C.
    EXPECT_NE(summary.find("Sediment SEDIMENT_OF_20_CHARS -> New_SEDIMENT_OF_20_C"), std::string::npos)
        << summary;
    EXPECT_NE(summary.find("MeteoStations DEMO_MET -> New2_DEMO_MET"), std::string::npos) << summary;
    // The location points to both, so it differs as well; the substance does not.
    EXPECT_NE(summary.find("Locations DEMO_LOC -> New_DEMO_LOC"), std::string::npos) << summary;
    // Listed without an arrow: the substance has no new key.
    EXPECT_NE(summary.find("  Substances KELDARIN\n"), std::string::npos) << summary;
    EXPECT_EQ(column(source, QStringLiteral("SELECT MeteoStationCode || ' ' || SedimentCode FROM "
                                            "Locations WHERE LocationCode = 'New_DEMO_LOC'")),
              QStringList{QStringLiteral("New2_DEMO_MET New_SEDIMENT_OF_20_C")});
    // The new station gets its own rows of meteo data under its new code.
    EXPECT_EQ(column(source, QStringLiteral("SELECT COUNT(*) FROM MeteoData WHERE "
                                            "MeteoStationCode = 'New2_DEMO_MET'")),
              QStringList{QStringLiteral("24")});
    EXPECT_EQ(column(source, QStringLiteral("SELECT DISTINCT r.LocationCode FROM Runs r JOIN "
                                            "MapxProject m ON m.ProjectID = r.ProjectID JOIN "
                                            "KeldarMap k ON k.MapID = m.MapID WHERE k.Name = 'Demo_2'")),
              QStringList{QStringLiteral("New_DEMO_LOC")});
    // The stored meteo file follows its station's new code.
    EXPECT_EQ(readAll(path(QStringLiteral("pa/Demo_2/keldar/New2_DEMO_MET.met"))),
              readAll(path(QStringLiteral("pa/Demo/keldar/DEMO_MET.met"))));
}

TEST_F(ProjectFileCommandTest, aLockedFocusProjectStaysLocked)
{
    // Every map, run and location is marked before the export, so the import must carry these
    // flags into a fresh database.
    execute(source, QStringLiteral("UPDATE KeldarMap SET Focus = 1"));
    execute(source, QStringLiteral("UPDATE Runs SET Locked = 1"));
    execute(source, QStringLiteral("UPDATE Locations SET Locked = 1"));
    ASSERT_EQ(run(source, {QStringLiteral("project-export"), QStringLiteral("Demo"), file}), ExitOk)
        << err.str();
    const QString target = freshDatabase(QStringLiteral("b"));
    ASSERT_EQ(run(target, {QStringLiteral("project-import"), file, QStringLiteral("--folder"),
                           path(QStringLiteral("pb"))}),
              ExitOk)
        << err.str();
    EXPECT_NE(out.str().find("FOCUS project, locked"), std::string::npos);
    EXPECT_EQ(column(target, QStringLiteral("SELECT Focus FROM KeldarMap WHERE Name = 'Demo'")),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(column(target, QStringLiteral("SELECT DISTINCT Locked FROM Runs")),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(column(target, QStringLiteral("SELECT DISTINCT Locked FROM Locations")),
              QStringList{QStringLiteral("1")});
}

TEST_F(ProjectFileCommandTest, filesThatAreNoProjectFilesAreRefusedAndChangeNothing)
{
    ASSERT_EQ(run(source, {QStringLiteral("project-export"), QStringLiteral("Demo"), file}), ExitOk);
    const QByteArray good = readAll(file);
    const QString target = freshDatabase(QStringLiteral("b"));
    const Dump before = dump(target);

    const QString plainDatabase = freshDatabase(QStringLiteral("plain"));
    QByteArray corrupted = good;
    // 4096 bytes in the middle of a valid file are overwritten with 0x5a, leaving the start of the
    // file intact.
    for (qsizetype i = corrupted.size() / 2; i < corrupted.size() / 2 + 4096; ++i) {
        corrupted[i] = char(0x5a);
    }
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int exitCode;
        const char *message;
    };
    // All five cases end with exit code 2 and a message; a database without any project is told
    // apart from a file that is no project file.
    const std::vector<Case> cases = {
        {"text", QByteArray("RunID;Name\r\n000000001;Ditch\r\n"), 2, "is not a Keldar project file"},
        {"empty", QByteArray(), 2, "is not a Keldar project file"},
        {"plain database", readAll(plainDatabase), 2, "it holds no project"},
        {"cut", good.left(good.size() / 2), 2, "is not a Keldar project file"},
        {"corrupted", corrupted, 2, "is not a Keldar project file"},
    };
    for (const Case &c : cases) {
        const QString bad = path(QStringLiteral("bad.keldar"));
        QFile::remove(bad);
        writeAll(bad, c.bytes);
        EXPECT_EQ(run(target, {QStringLiteral("project-import"), bad}), c.exitCode) << c.name;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << c.name << ": " << err.str();
        // A refused file leaves every table of the target as it was.
        EXPECT_EQ(dump(target), before) << c.name;
    }

    // A file of a newer format names both versions and is refused with its own exit code.
    execute(file, QStringLiteral("UPDATE KeldarProjectFile SET Value = '7' WHERE Name = 'FormatVersion'"));
    // The project file is itself a SQLite database, so execute above could raise its stored
    // FormatVersion to 7; the error names both that version and the highest accepted one, 1.
    EXPECT_EQ(run(target, {QStringLiteral("project-import"), file}), ExitRefused);
    EXPECT_NE(err.str().find("format version 7"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("up to format version 1"), std::string::npos) << err.str();
    EXPECT_EQ(dump(target), before);

    // A file with a table emptied behind the export's back.
    writeAll(file, good);
    // The good bytes are written back first, then the file's Runs table is emptied; the import
    // detects the missing rows and fails with 2.
    execute(file, QStringLiteral("DELETE FROM Runs"));
    EXPECT_EQ(run(target, {QStringLiteral("project-import"), file}), 2);
    EXPECT_NE(err.str().find("rows of the table Runs are missing"), std::string::npos) << err.str();
    EXPECT_EQ(dump(target), before);
}

TEST_F(ProjectFileCommandTest, anUnknownProjectWritesNoFile)
{
    EXPECT_EQ(run(source, {QStringLiteral("project-export"), QStringLiteral("Nope"), file}), ExitError);
    EXPECT_NE(err.str().find("There is no project named 'Nope'"), std::string::npos) << err.str();
    // No file at all, hidden ones included, is left in the temporary directory, so no partial
    // output remains.
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(QDir(path()).entryList(QDir::Files | QDir::Hidden).size(), 0);

    // Nor is the database itself ever overwritten by a project file.
    EXPECT_EQ(run(source, {QStringLiteral("project-export"), QStringLiteral("Demo"), source}), ExitError);
    EXPECT_NE(err.str().find("is the database itself"), std::string::npos) << err.str();
    // Runs still holds the three demo rows, so exporting onto the database's own path wrote
    // nothing into it.
    EXPECT_EQ(column(source, QStringLiteral("SELECT COUNT(*) FROM Runs")), QStringList{QStringLiteral("3")});
}

} // namespace
