/*
 * Drives the graph subcommand, in-process or by launching the built program for pictures, and
 * checks the files it writes, its exit codes and its error text. SetUp creates the demo database
 * and copies one set of fixture output files under two run names, 000000001 and 000000003, so a
 * run can be compared with an identical one. Run 000000002 gets no files and stands for a run
 * without output. json() runs graph for run 000000001 into graph.json and parses it. chart() picks
 * one chart from the result. The cases use 1 for failed runs and 2 for malformed command lines.
 */
#include "cli/Command.h"
#include "core/database/DatabaseSetup.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <sstream>

using namespace keldar::cli;
using keldar::test::fixture;

namespace {

// The demo database with the reader fixtures as the output of its first run (a ditch).
class GraphCommandTest : public keldar::test::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The run files must sit under projects/Demo/keldar, the folder named in the group
        // captions the tests expect.
        database = path(QStringLiteral("Data/MIRLE_db.sqlite"));
        keldar::db::initDatabaseFile(database, true, path(QStringLiteral("projects")));
        const QString folder = path(QStringLiteral("projects/Demo/keldar"));
        ASSERT_TRUE(QDir().mkpath(folder));
        // QFile::copy refuses an existing destination, so any failed copy stops SetUp instead of
        // leaving stale files.
        for (const char *ext : {"hyb", "mfl", "mob", "mwa", "msa", "dba", "db2", "db5", "cwa", "cs1"}) {
            const QString e = QString::fromLatin1(ext);
            ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("graphs/run1.") + e),
                                    folder + QStringLiteral("/000000001.") + e));
            ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("graphs/run1.") + e),
                                    folder + QStringLiteral("/000000003.") + e));
        }
    }

    int run(const QStringList &args)
    {
        out.str("");
        err.str("");
        return runCommandLine(QStringList{QStringLiteral("--database"), database} + args, out, err);
    }

    // Every call writes graph.json over the previous one and expects exit code 0 before parsing
    // it.
    QJsonObject json(const QStringList &args)
    {
        const QString file = path(QStringLiteral("graph.json"));
        EXPECT_EQ(run(QStringList{QStringLiteral("graph"), QStringLiteral("000000001")} + args +
                      QStringList{QStringLiteral("--out"), file}),
                  0)
            << err.str();
        return QJsonDocument::fromJson(keldar::test::readAll(file)).object();
    }

    QString database;
    std::ostringstream out, err;
};

// When runs are compared, each chart in the array belongs to one run, in the order given.
QJsonObject chart(const QJsonObject &doc, int i)
{
    return doc[QStringLiteral("charts")].toArray()[i].toObject();
}

} // namespace

TEST_F(GraphCommandTest, jsonShowsTheChosenSelectionsWithTheRunsFactors)
{
    {
        // A separate named connection in its own scope sets ConcSuspSolid. The handle must be gone
        // before removeDatabase, and the change is on disk before the command opens the file
        // itself.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("g"));
        db.setDatabaseName(database);
        ASSERT_TRUE(db.open());
        QSqlQuery(QStringLiteral("UPDATE WaterBodies SET ConcSuspSolid = 15 WHERE WaterBodyCode = "
                                 "'FOCUS_DITCH'"),
                  db);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("g"));
    const QJsonObject first = json({QStringLiteral("concentration-time")});
    // Without --distance, the first selector starts at item 2.
    EXPECT_EQ(first[QStringLiteral("selectors")].toArray()[0].toObject()[QStringLiteral("current")]
                  .toInt(),
              2);
    const QJsonObject chosen =
        json({QStringLiteral("concentration-time"), QStringLiteral("--distance"),
              QStringLiteral("5"), QStringLiteral("--hide"), QStringLiteral("1.1")});
    const QJsonObject water = chart(chosen, 0);
    EXPECT_EQ(water[QStringLiteral("zoomCaption")].toString(),
              QStringLiteral(" Concentration of pesticide in water [f(t)], at distance (m) : 5"));
    const QJsonArray series = water[QStringLiteral("series")].toArray();
    EXPECT_FALSE(series[0].toObject()[QStringLiteral("active")].toBool());
    // Sorbed on suspended solids is scaled with the ConcSuspSolid of the run's water body
    // (15 mg/L set above): 5e-5 x 15 x 1000.
    const QJsonArray sorbed = series[1].toObject()[QStringLiteral("points")].toArray();
    EXPECT_NEAR(sorbed[0].toArray()[1].toDouble(), 5e-5 * 15 * 1000, 1e-12);

    // --time takes an index and a timestamp joined by '='. The series title repeats the timestamp
    // with a month name and adds a bracketed value.
    const QJsonObject fx = json({QStringLiteral("concentration-distance"), QStringLiteral("--time"),
                                 QStringLiteral("1=05-01-1981 16:00:00")});
    const QJsonObject profile = chart(fx, 0)[QStringLiteral("series")].toArray()[0].toObject();
    EXPECT_EQ(profile[QStringLiteral("title")].toString(),
              QStringLiteral("05-Jan-1981 16:00:00 (0.125)"));
}

TEST_F(GraphCommandTest, wrongCommandLinesAndMissingOutput)
{
    // Each case gives the arguments after graph, the expected exit code and a piece of the
    // expected error text.
    const struct
    {
        QStringList args;
        int code;
        const char *message;
    } cases[] = {
        {{QStringLiteral("000000001"), QStringLiteral("pie"), QStringLiteral("--out"),
          path(QStringLiteral("a.png"))},
         2, "unknown graph kind 'pie'"},
        {{QStringLiteral("000000001"), QStringLiteral("distribution")}, 2, "--out FILE is needed"},
        {{QStringLiteral("000000001"), QStringLiteral("distribution"), QStringLiteral("--distance"),
          QStringLiteral("7"), QStringLiteral("--out"), path(QStringLiteral("a.json"))},
         2, "the items are: 15, 45"},
        {{QStringLiteral("000000001"), QStringLiteral("distribution"), QStringLiteral("--out"),
          path(QStringLiteral("a.gif"))},
         1, "Unknown picture type 'gif'"},
        {{QStringLiteral("999"), QStringLiteral("distribution"), QStringLiteral("--out"),
          path(QStringLiteral("a.json"))},
         1, "there is no run '999'"},
        // The pond run has no output: the messages, and exit code 1 though the file is written.
        {{QStringLiteral("000000002"), QStringLiteral("water-mass-flux"), QStringLiteral("--out"),
          path(QStringLiteral("b.json"))},
         1, "Unable to find the file : "},
    };
    for (const auto &c : cases) {
        // The trace names the message, so a failing case can be told apart from the others.
        SCOPED_TRACE(c.message);
        EXPECT_EQ(run(QStringList{QStringLiteral("graph")} + c.args), c.code);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
    // The pond case writes b.json despite exit code 1, while the refused gif leaves nothing
    // behind.
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("b.json"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("a.gif"))));
}

TEST_F(GraphCommandTest, theProgramDrawsPicturesAndThePrintedPage)
{
    // The real program runs once per picture type, chosen by extension, in black and white at a
    // fixed 640x480. Each run gets at most 60 seconds.
    for (const QString &name : {QStringLiteral("g.png"), QStringLiteral("g.svg"),
                               QStringLiteral("g.pdf")}) {
        QProcess keldar;
        keldar.start(QStringLiteral(KELDAR_BIN_DIR "/keldar"),
                     {QStringLiteral("--database"), database, QStringLiteral("graph"),
                      QStringLiteral("000000001"), QStringLiteral("distribution"),
                      QStringLiteral("--bw"), QStringLiteral("--size"), QStringLiteral("640x480"),
                      QStringLiteral("--out"), path(name)});
        ASSERT_TRUE(keldar.waitForFinished(60000));
        EXPECT_EQ(keldar.exitCode(), 0) << keldar.readAllStandardError().toStdString();
    }
    const QImage image(path(QStringLiteral("g.png")));
    EXPECT_EQ(image.size(), QSize(640, 480));
    EXPECT_NE(image.pixel(320, 100), image.pixel(0, 0)); // something drawn on the white
    // SVG and PDF are checked only by their leading markers.
    EXPECT_TRUE(keldar::test::readAll(path(QStringLiteral("g.svg"))).contains("<svg"));
    EXPECT_TRUE(keldar::test::readAll(path(QStringLiteral("g.pdf"))).startsWith("%PDF"));
}

// The program without its drawing module (a broken installation): JSON is still written, a
// picture is refused with the reason and nothing is written.
TEST_F(GraphCommandTest, withoutTheDrawingModuleOnlyJsonIsWritten)
{
    // The program is copied alone into a new folder, without the files installed next to it.
    const QString alone = path(QStringLiteral("alone/keldar"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("alone"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELDAR_BIN_DIR "/keldar"), alone));
    for (const QString &name : {QStringLiteral("g.json"), QStringLiteral("g.png")}) {
        QProcess keldar;
        keldar.start(alone, {QStringLiteral("--database"), database, QStringLiteral("graph"),
                             QStringLiteral("000000001"), QStringLiteral("distribution"),
                             QStringLiteral("--out"), path(name)});
        ASSERT_TRUE(keldar.waitForFinished(60000));
        const QString message = QString::fromLocal8Bit(keldar.readAllStandardError());
        // JSON needs no drawing module and succeeds. A PNG fails with exit 1 and the reason, and
        // no file is created.
        if (name.endsWith(QLatin1String(".json"))) {
            EXPECT_EQ(keldar.exitCode(), 0) << message.toStdString();
            EXPECT_TRUE(QFile::exists(path(name)));
        } else {
            EXPECT_EQ(keldar.exitCode(), 1);
            EXPECT_TRUE(message.contains(QLatin1String("the drawing module was not found")))
                << message.toStdString();
            EXPECT_FALSE(QFile::exists(path(name)));
        }
    }
}

TEST_F(GraphCommandTest, comparesAChartWithTheSameChartOfAnotherRun)
{
    // --compare 000000003 adds a second chart for that run. --chart 1 selects the chart to
    // compare, and --hide 1.2 turns one series off.
    const QJsonObject doc =
        json({QStringLiteral("concentration-time"), QStringLiteral("--compare"),
              QStringLiteral("000000003"), QStringLiteral("--chart"), QStringLiteral("1"),
              QStringLiteral("--hide"), QStringLiteral("1.2")});
    EXPECT_EQ(doc[QStringLiteral("caption")].toString(),
              QStringLiteral(" Concentration of pesticide in water, f(t) "));
    const QString folder = path(QStringLiteral("projects/Demo/keldar/"));
    // Group captions give each run's output file with its full folder, so the two charts differ
    // only in the run number.
    EXPECT_EQ(chart(doc, 0)[QStringLiteral("groupCaption")].toString(),
              QStringLiteral("Run : ") + folder + QStringLiteral("000000001.cwa,  at distance: 25 "));
    EXPECT_EQ(chart(doc, 1)[QStringLiteral("groupCaption")].toString(),
              QStringLiteral("Run : ") + folder + QStringLiteral("000000003.cwa,  at distance: 25 "));
    EXPECT_EQ(chart(doc, 1)[QStringLiteral("series")].toArray().size(), 3); // 1.2 is off

    // The pond run has no output: no comparison is written.
    EXPECT_EQ(run({QStringLiteral("graph"), QStringLiteral("000000001"),
                   QStringLiteral("water-mass-flux"), QStringLiteral("--compare"),
                   QStringLiteral("000000002"), QStringLiteral("--out"), path(QStringLiteral("c.json"))}),
              1);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("c.json"))));
    // The distribution kind takes no --compare, so this is a command-line error (2).
    EXPECT_EQ(run({QStringLiteral("graph"), QStringLiteral("000000001"),
                   QStringLiteral("distribution"), QStringLiteral("--compare"),
                   QStringLiteral("000000003"), QStringLiteral("--out"), path(QStringLiteral("c.json"))}),
              2);
}

TEST_F(GraphCommandTest, comparesAConcentrationChartWithMeasuredData)
{
    const QString water = fixture(QStringLiteral("graphs/water.dat"));
    const QString sediment = fixture(QStringLiteral("graphs/sediment.dat"));
    // The files in either order; the selections default to the first of each file.
    QJsonObject doc = json({QStringLiteral("concentration-time"), QStringLiteral("--measured"),
                            sediment, QStringLiteral("--measured"), water});
    EXPECT_EQ(doc[QStringLiteral("caption")].toString(),
              QStringLiteral(" Concentration of pesticide in water, f(t) "));
    const QString folder = path(QStringLiteral("projects/Demo/keldar/"));
    EXPECT_EQ(chart(doc, 0)[QStringLiteral("groupCaption")].toString(),
              QStringLiteral("Run : ") + folder + QStringLiteral("000000001.cwa,  at distance: 0 "));
    EXPECT_EQ(chart(doc, 1)[QStringLiteral("groupCaption")].toString(),
              QStringLiteral("Run : ") + folder +
                  QStringLiteral("000000001.cw*,  at distance: 0 - 0.01 "));
    const QJsonArray series = chart(doc, 0)[QStringLiteral("series")].toArray();
    ASSERT_GE(series.size(), 3);
    // Series 1 holds the measurements and is titled with their distance.
    EXPECT_EQ(series[1].toObject()[QStringLiteral("title")].toString(),
              QStringLiteral("Measured 0 m"));

    // For concentration-distance, --measured-water picks a measurement time, and the document
    // switches to depth mode.
    doc = json({QStringLiteral("concentration-distance"), QStringLiteral("--measured"), water,
                QStringLiteral("--measured"), sediment, QStringLiteral("--measured-water"),
                QStringLiteral("06-01-1981 13:00:00")});
    EXPECT_TRUE(doc[QStringLiteral("depthMode")].toBool());
    EXPECT_EQ(chart(doc, 0)[QStringLiteral("series")].toArray()[1].toObject()[QStringLiteral(
                  "title")]
                  .toString(),
              QStringLiteral("Measured 06-01-1981 13:00:00"));

    const QString target = path(QStringLiteral("m.json"));
    // Runs graph for run 000000001 with extra options, always into m.json, and returns only the
    // exit code.
    const auto graph = [&](const QStringList &more) {
        return run(QStringList{QStringLiteral("graph"), QStringLiteral("000000001"),
                               QStringLiteral("concentration-time")} +
                   more + QStringList{QStringLiteral("--out"), target});
    };
    EXPECT_EQ(graph({QStringLiteral("--measured"), water}), 2); // a sediment file is needed
    // 7 is not one of the measured file's items, and the message lists those that are: 0 and 100.
    EXPECT_EQ(graph({QStringLiteral("--measured"), water, QStringLiteral("--measured"), sediment,
                     QStringLiteral("--measured-water"), QStringLiteral("7")}),
              2);
    EXPECT_NE(err.str().find("the items are: 0, 100"), std::string::npos) << err.str();
    // A missing measured file is a run failure (1) that names the path, not a usage error.
    EXPECT_EQ(graph({QStringLiteral("--measured"), water, QStringLiteral("--measured"),
                     path(QStringLiteral("gone.dat"))}),
              1);
    EXPECT_NE(err.str().find("Unable to find the file : " + path(QStringLiteral("gone.dat")).toStdString()),
              std::string::npos)
        << err.str();
    // None of the failing calls above leaves m.json behind.
    EXPECT_FALSE(QFile::exists(target));
    // Measured data is refused for water-mass-flux as a command-line error.
    EXPECT_EQ(run({QStringLiteral("graph"), QStringLiteral("000000001"),
                   QStringLiteral("water-mass-flux"), QStringLiteral("--measured"), water,
                   QStringLiteral("--measured"), sediment, QStringLiteral("--out"), target}),
              2);
}

TEST_F(GraphCommandTest, aFailedWriteIsAnErrorAndLeavesNoFile)
{
    // The parent folder does not exist and is not created, so the write fails and no partial file
    // remains.
    const QString target = path(QStringLiteral("missing-folder/g.json"));
    EXPECT_EQ(run({QStringLiteral("graph"), QStringLiteral("000000001"),
                   QStringLiteral("distribution"), QStringLiteral("--out"), target}),
              1);
    EXPECT_NE(err.str().find("Cannot write '" + target.toStdString() + "'"), std::string::npos)
        << err.str();
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(GraphCommandTest, aCutOrUnreadableOutputFileIsReportedAndFails)
{
    // Each case overwrites run 1's .cwa output with damaged content. It must then fail with a
    // message rather than give an empty chart.
    const QString cwa = path(QStringLiteral("projects/Demo/keldar/000000001.cwa"));
    const QByteArray whole = keldar::test::readAll(cwa);
    // The cut case needs enough data to drop ten bytes before the closing marker.
    ASSERT_GT(whole.size(), 400);
    // The filler is computed, not random, so every run of the test reads the same bytes.
    QByteArray garbage(4000, '\0');
    for (int i = 0; i < garbage.size(); ++i) {
        garbage[i] = char((i * 7919 + 13) % 251);
    }
    const struct
    {
        const char *what;
        QByteArray bytes;
        const char *message;
    } cases[] = {
        {"cut in its last line", whole.left(whole.indexOf("\r\n\r\n* End") - 10), "cwa"},
        {"garbage", garbage, "holds no output records"},
        {"empty", QByteArray(), "holds no output records"},
    };
    // The cut last line is reported with the file's cwa name. Garbage and an empty file both
    // report holding no output records.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        keldar::test::writeAll(cwa, c.bytes);
        EXPECT_EQ(run({QStringLiteral("graph"), QStringLiteral("000000001"),
                       QStringLiteral("concentration-time"), QStringLiteral("--out"),
                       path(QStringLiteral("graph.json"))}),
                  int(ExitError));
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
}
