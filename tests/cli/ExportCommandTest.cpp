/*
 * Runs the export command end to end against a database that initDatabaseFile creates in a
 * temporary folder. On success the command writes a run's .txw input file and its meteo file, then
 * prints their paths. The fixture puts --database before every command line and clears both
 * captured streams on each call. Tests use execute, which opens a separate named connection, to
 * bring stored records into the state under test before calling run. The cases cover the target
 * folder, the path style, refusals that exit with ExitRefused and leave the folder empty, an
 * unknown run, usage errors, and a full disk that must leave a file written earlier untouched.
 */
#include "cli/Command.h"
#include "core/database/DatabaseSetup.h"
#include "core/database/SqlUtil.h"
#include "support/SmallTmpfs.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <gtest/gtest.h>
#include <sstream>

using namespace keldar::cli;

namespace {

// Both the input file and the meteo file must begin with these two CRLF-ended lines.
const QByteArray fileHeader = "*\r\n*   KELDAR input file\r\n";

class ExportCommandTest : public keldar::test::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // With true, the database comes with the Demo project and the runs 000000001 to 000000003
        // that the tests export. Their files go by default into projects/Demo/keldar below the
        // folder passed as the third argument.
        database = path(QStringLiteral("Data/MIRLE_db.sqlite"));
        keldar::db::initDatabaseFile(database, true, path(QStringLiteral("projects")));
        runFolder = path(QStringLiteral("projects/Demo/keldar"));
        ASSERT_TRUE(QDir().mkpath(runFolder));
    }

    int run(const QStringList &args)
    {
        // Both streams are cleared here, so a test that calls run twice sees only the text of its
        // latest call.
        out.str("");
        err.str("");
        // --database is placed before the command, where the parser takes global options.
        return runCommandLine(QStringList{QStringLiteral("--database"), database} + args, out, err);
    }

    /// Runs a statement on the test database through a connection of its own.
    void execute(const QString &statement)
    {
        const QString name = QStringLiteral("export-test");
        {
            // The inner block destroys this handle before removeDatabase, because Qt expects no
            // QSqlDatabase object to still refer to a connection when that connection is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(database);
            ASSERT_TRUE(db.open());
            keldar::db::sql::run(db, statement);
        }
        QSqlDatabase::removeDatabase(name);
    }

    QString database, runFolder;
    std::ostringstream out, err;
};

} // namespace

TEST_F(ExportCommandTest, writesTheInputAndMeteoFilesOfARunAndPrintsTheirPaths)
{
    ASSERT_EQ(run({QStringLiteral("export"), QStringLiteral("000000002")}), ExitOk) << err.str();
    const QString input = runFolder + QStringLiteral("/000000002.txw");
    const QString meteo = runFolder + QStringLiteral("/DEMO_MET.met");
    // The input path comes first and the meteo path second, each on its own line.
    EXPECT_EQ(out.str(), (input + QLatin1Char('\n') + meteo + QLatin1Char('\n')).toStdString());
    EXPECT_EQ(err.str(), "");
    const QByteArray txw = keldar::test::readAll(input);
    EXPECT_TRUE(txw.startsWith(fileHeader));
    EXPECT_TRUE(txw.contains("op_powc")) << "the hydrology section";
    EXPECT_TRUE(keldar::test::readAll(meteo).startsWith(fileHeader));
}

TEST_F(ExportCommandTest, writesIntoAnotherFolderOnRequest)
{
    const QString dir = path(QStringLiteral("elsewhere/files"));
    ASSERT_EQ(run({QStringLiteral("export"), QStringLiteral("000000001"), QStringLiteral("--dir"),
                   dir}),
              ExitOk)
        << err.str();
    EXPECT_TRUE(keldar::test::readAll(dir + QStringLiteral("/000000001.txw")).startsWith(fileHeader));
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/DEMO_MET.met")));
    // --dir replaces the run folder rather than adding to it, so nothing is written into the
    // default folder.
    EXPECT_TRUE(QDir(runFolder).isEmpty());
}

TEST_F(ExportCommandTest, thePathStyleOfTheInputFileCanBeChosen)
{
    // The C++ escape stores the single-backslash path Lat\Demo.M2T. The default and native styles
    // write it as Lat/Demo.M2T with its case kept, while Windows writes lat\demo.m2t. The value
    // "Windows" passing shows that the style is matched without regard to case.
    execute(QStringLiteral("UPDATE SimulationParameters SET LatEntryFile = 'Lat\\Demo.M2T' "
                           "WHERE RunID = '000000001'"));
    const QString input = runFolder + QStringLiteral("/000000001.txw");
    const struct
    {
        QStringList options;
        const char *line;
    } cases[] = {
        {{}, "  rodr  = 'Lat/Demo.M2T'"},
        {{QStringLiteral("--path-style"), QStringLiteral("native")}, "  rodr  = 'Lat/Demo.M2T'"},
        {{QStringLiteral("--path-style=Windows")}, "  rodr  = 'lat\\demo.m2t'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(run(QStringList{QStringLiteral("export"), QStringLiteral("000000001")} +
                      c.options),
                  ExitOk)
            << err.str();
        // Lines of the input file end in CRLF, so the expected line must be followed by \r\n to
        // match a whole line.
        EXPECT_TRUE(keldar::test::readAll(input).contains(QByteArray(c.line) + "\r\n"));
    }
    // An unknown style is a usage error, not a refusal, and gives the same message form as other
    // choice options.
    EXPECT_EQ(run({QStringLiteral("export"), QStringLiteral("000000001"),
                   QStringLiteral("--path-style"), QStringLiteral("dos")}),
              ExitUsage);
    EXPECT_NE(err.str().find("--path-style must be one of native, windows, not 'dos'"),
              std::string::npos);
}

TEST_F(ExportCommandTest, aRefusedRunExitsWithThreeAndWritesNothing)
{
    // A run without an application scheme is refused before any file is opened: ExitRefused, one
    // message line, and an empty folder.
    execute(QStringLiteral("UPDATE Runs SET ApplicationSchemeID = NULL WHERE RunID = '000000003'"));
    EXPECT_EQ(run({QStringLiteral("export"), QStringLiteral("000000003")}), ExitRefused);
    EXPECT_EQ(err.str(), "keldar export: Please select an application scheme\n");
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(QDir(runFolder).isEmpty());
}

// A value stored by other means than the windows (SQL, an older program) is held to the same
// ranges as typing: the parameter file's, else the column's own. Bounds themselves are allowed.
TEST_F(ExportCommandTest, aStoredValueOutsideItsRangeRefusesTheRunAndWritesNothing)
{
    struct Case
    {
        const char *update;
        const char *message; // empty: the run is written
    };
    // An empty message marks a value at a bound that must still export. For example, 10 is the top
    // of the range 0.01 to 10 and -90 is the bottom of -90 to 90, while 1e300 and 91 are refused.
    const Case cases[] = {
        {"UPDATE WaterBodies SET ConstWaterHeight = 1e300",
         "1e+300 is not a valid value for field 'ConstWaterHeight'. The allowed range is 0.01 to 10 "
         "(table WaterBodies)"},
        {"UPDATE WaterBodies SET ConstWaterHeight = 10", ""},
        {"UPDATE Locations SET Latitude = 91", "91 is not a valid value for field 'Latitude'. "
                                               "The allowed range is -90 to 90 (table Locations)"},
        {"UPDATE Locations SET Latitude = -90", ""},
    };
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.update);
        // A fresh database and an empty run-files folder per case.
        database = path(QStringLiteral("Data/case%1.sqlite").arg(++i));
        keldar::db::initDatabaseFile(database, true, path(QStringLiteral("projects")));
        ASSERT_TRUE(QDir(runFolder).removeRecursively() && QDir().mkpath(runFolder));
        execute(QString::fromLatin1(c.update));
        const int exit = run({QStringLiteral("export"), QStringLiteral("000000003")});
        // Tests for an empty message through its first character being the terminator.
        if (*c.message == 0) {
            EXPECT_EQ(exit, ExitOk) << err.str();
            continue;
        }
        EXPECT_EQ(exit, ExitRefused);
        // The refusal gives a heading line naming the run, then one line per value out of range,
        // each naming the value, the field, its range and its table.
        EXPECT_EQ(err.str(), std::string("keldar export: Run 000000003 has values outside their "
                                         "ranges:\n") + c.message + "\n");
        EXPECT_TRUE(QDir(runFolder).isEmpty());
    }
}

// A modeller's first run on a new database: a location on the FOCUS ditch, its hydrology and
// the FOCUS sediment the database comes with, and a substance at the ends of the real span.
TEST_F(ExportCommandTest, aRunOnTheFocusRecordsOfANewDatabaseIsWritten)
{
    database = path(QStringLiteral("Data/new.sqlite"));
    // With false, the database has no demo project or runs, so every row the run needs is inserted
    // below. The inserts refer to the FOCUS_DITCH water body and hydrology and to FOCUS_SED
    // without creating them.
    keldar::db::initDatabaseFile(database, false);
    const QString folder = path(QStringLiteral("projects/Mine"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/keldar")));
    const char *const statements[] = {
        "INSERT INTO KeldarMap (MapID, Name, Focus) VALUES (1, 'Mine', 0)",
        "INSERT INTO MapxProject (MapID, ProjectID) VALUES (1, 1)",
        "INSERT INTO MeteoStations (MeteoStationCode, Name) VALUES ('MET', 'My station')",
        "INSERT INTO Locations (LocationCode, Name, LocationTypeCode, MeteoStationCode, "
        "SedimentCode, Seepage, SeepageConc) VALUES ('LOC', 'My field', 'DRAINAGE', 'MET', "
        "'FOCUS_SED', 0, 0)",
        "INSERT INTO LocationxWaterBody (LocationWBCode, LocationCode, WaterBodyCode, "
        "HydrologyCode) VALUES ('LOC_D', 'LOC', 'FOCUS_DITCH', 'FOCUS_DITCH')",
        "INSERT INTO Substances (SubstanceCode, IsParent, Name, MolMass, MolEntVap, SlbWatRef, "
        "TemRefSlb, MolEntSlb, DetailedSorption, Kom, ExpFre, ConLiqRef, KomSus, KocSus, "
        "ExpFreSus, ConLiqRefSus, KomSed, KocSed, ExpFreSed, ConLiqRefSed, KsorMph, MolEntTra, "
        "DT50WatRef, TemRefTraWat, DT50SedRef, TemRefTraSed, SubSource) VALUES ('SUB', 1, "
        "'Persistent', 2000, 95000, 0.01, 20, 27000, 1, 5000, 0.9, 1, 5000, 8620, 0.9, 1, 5000, "
        "8620, 0.9, 1, 0, 65400, 0.1, 20, 10000, 20, 4)",
        "INSERT INTO Substance_Macro (SubstanceCode, vap, VpTemp, diffusion) VALUES ('SUB', "
        "1e-10, 20, 4.3e-5)",
        "INSERT INTO ApplicationSchemes (ApplicationSchemeID, Name, StartDistanceDrift, "
        "EndDistanceDrift, StartDistanceLatEntry, EndDistanceLatEntry, opLoadingHourDay, "
        "RatioInfiltration, ThicknessSedEroAdded, opInputUpstreamBound, RatioUpstreamBound, "
        "Locked, AffectingWholeWBLength) VALUES (1, 'One spray', 0, 100, 0, 100, '0', 0, 0.005, "
        "1, 0.2, 0, 0)",
        "INSERT INTO KeldarApplications (ApplicationNr, SchemeID, Rate, CAM, Depi, Perc, "
        "DateOfApplication) VALUES (1, 1, 1.0, 'ground spray', 0, 1.927, '01-05-1992-09')",
        "INSERT INTO Runs (RunID, ProjectID, LocationCode, CropCode, WaterbodyCode, Name, "
        "AppMethod, NumberOfApps, ApplicationSchemeID, Selected, Locked) VALUES ('000000001', 1, "
        "'LOC', 'CEREALS_WINTER', 'FOCUS_DITCH', 'First', 'ground spray', 1, 1, 'Yes', 0)",
        "INSERT INTO SimulationParameters (RunID, StartDate, EndDate, TimestepSediment, "
        "TimestepOutput, TimestepHydrology, NrOfSegmentsOutput, ThicknessSedimentOutput, "
        "NrOfHydrologyCurves, DispersionLength, opSimHydrology, op_cwa, opPondWC, "
        "opLatEntryModel) VALUES ('000000001', '1992-01-01 00:00:00', '1993-04-30 00:00:00', "
        "600, 1, 600, 1, 0.05, 1, 0.015, 1, 1, 1, 2)",
    };
    // The project's Path points at the folder created above, so the run's files are expected in
    // its keldar subfolder.
    execute(QStringLiteral("INSERT INTO Projects (ProjectID, Name, Path, SubstanceCode) VALUES "
                           "(1, 'Mine', '%1', 'SUB')")
                .arg(folder));
    for (const char *statement : statements) {
        execute(QString::fromLatin1(statement));
    }
    // Adds one temperature for each month of 1992 and 1993, which covers the run's span from
    // 1992-01-01 to 1993-04-30.
    for (int year : {1992, 1993}) {
        for (int month = 1; month <= 12; ++month) {
            execute(QStringLiteral("INSERT INTO MeteoData (MeteoStationCode, Year, Month, "
                                   "Temperature) VALUES ('MET', %1, %2, 9.5)")
                        .arg(year)
                        .arg(month));
        }
    }
    ASSERT_EQ(run({QStringLiteral("export"), QStringLiteral("000000001")}), ExitOk) << err.str();
    const QByteArray txw = keldar::test::readAll(folder + QStringLiteral("/keldar/000000001.txw"));
    // Neither coss nor wdh is set by the inserts above, so these lines check values the run takes
    // from records the new database already holds.
    EXPECT_TRUE(txw.contains("  coss    = 15.                  ! unit: g/m3")) << txw.constData();
    EXPECT_TRUE(txw.contains("  wdh = 0.30                     ! unit: m")) << txw.constData();

    // Without its water depth the water body cannot be calculated.
    execute(QStringLiteral("UPDATE WaterBodies SET ConstWaterHeight = NULL WHERE WaterBodyCode = "
                           "'FOCUS_DITCH'"));
    // Once the ditch's ConstWaterHeight is NULL, export is refused and the message points the user
    // at the editor field to fill in.
    EXPECT_EQ(run({QStringLiteral("export"), QStringLiteral("000000001")}), ExitRefused);
    EXPECT_EQ(err.str(), "keldar export: Water body FOCUS_DITCH has no water depth: its field "
                         "ConstWaterHeight (\"Water depth (m) :\" in the water-body editor) must "
                         "be greater than 0.\n");
}

TEST_F(ExportCommandTest, anUnknownRunOrAWrongCommandLineFails)
{
    // An unknown run is an error, not a usage fault, while a missing RUNID or a --dir with no
    // value is a usage error.
    EXPECT_EQ(run({QStringLiteral("export"), QStringLiteral("999")}), ExitError);
    EXPECT_EQ(err.str(), "keldar export: there is no run '999' in a project\n");
    EXPECT_EQ(run({QStringLiteral("export")}), ExitUsage);
    EXPECT_EQ(run({QStringLiteral("export"), QStringLiteral("000000001"), QStringLiteral("--dir")}),
              ExitUsage);
}

TEST_F(ExportCommandTest, aFullDiskKeepsTheOldFilesAndFails)
{
    const keldar::test::SmallTmpfs disk;
    // The test is skipped, not failed, when the small file system cannot be mounted, and reason()
    // says why.
    if (!disk.isMounted()) {
        GTEST_SKIP() << disk.reason();
    }
    const QString dir = QString::fromStdString(disk.path());
    ASSERT_EQ(run({QStringLiteral("export"), QStringLiteral("000000001"), QStringLiteral("--dir"),
                   dir}),
              ExitOk)
        << err.str();
    const QString input = dir + QStringLiteral("/000000001.txw");
    const QByteArray good = keldar::test::readAll(input);
    ASSERT_TRUE(good.startsWith(fileHeader));
    // After the disk is filled, a second export into the same folder must fail with ExitError. Its
    // message must name the file and the system's "No space left on device" text, and the earlier
    // file must keep its exact bytes.
    disk.fill();
    EXPECT_EQ(run({QStringLiteral("export"), QStringLiteral("000000001"), QStringLiteral("--dir"),
                   dir}),
              ExitError);
    EXPECT_NE(err.str().find("000000001.txw"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("No space left on device"), std::string::npos) << err.str();
    EXPECT_EQ(keldar::test::readAll(input), good);
}
