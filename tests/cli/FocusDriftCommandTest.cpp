/*
 * Runs the focus-drift subcommand in-process against a fresh SQLite file and checks what it
 * prints, either as "name: value" lines or as a JSON object keyed by the same names. SetUp builds
 * the database for each test from the schema, the reference rows and two extra water bodies. run()
 * clears both streams and then calls the command, so each assertion sees only the latest call, and
 * json() parses whatever that call printed. In every expected set, edtDistanceCropDrift2 is
 * edtDistanceCropDrift1 plus edtWidth, edtMassLoading is edtDrift3 times rate/1000, and
 * edtConcentration is edtMassLoading divided by edtDepth.
 */
#include "cli/Command.h"
#include "core/database/DatabaseSetup.h"
#include "support/TempDir.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSqlDatabase>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace keldar::cli;

namespace {

class FocusDriftCommandTest : public keldar::test::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        database = path(QStringLiteral("db.sqlite"));
        keldar::db::createDatabaseFile(database, [](QSqlDatabase &db) {
            keldar::db::createSchema(db);
            keldar::db::loadReferenceData(db);
            // FLAT has zero width and depth and so drives the failure case. MYDITCH gives only
            // bottom width, side slope and water height, so its surface width has to be derived.
            // The inserts run after createSchema because they need the WaterBodies table.
            keldar::db::executeScript(
                db,
                QStringLiteral("INSERT INTO WaterBodies (WaterBodyCode, Width, TotalLength, Depth, "
                               "DistanceBankWater) VALUES ('FLAT', 0, 50, 0, 0.5);"
                               // A water body made in the water-body editor: the model's
                               // geometry, no drift width or depth of its own.
                               "INSERT INTO WaterBodies (WaterBodyCode, TotalLength, "
                               "DistanceBankWater, BottomWidth, SideSlope, ConstWaterHeight) "
                               "VALUES ('MYDITCH', 100, 0.5, 1.0, 0.5, 0.3);"),
                QStringLiteral("test rows"));
        });
    }

    // --database comes before the subcommand name, so args holds only the subcommand's own
    // options.
    int run(const QStringList &args)
    {
        out.str("");
        err.str("");
        return runCommandLine(
            QStringList{QStringLiteral("--database"), database, QStringLiteral("focus-drift")} +
                args,
            out, err);
    }

    // Builds the four options every valid call needs. Values pass through as text, so tests can
    // also hand in invalid ones such as "two" or "1,5".
    static QStringList choice(const char *crop, const char *water, const char *applications,
                              const char *rate)
    {
        return {QStringLiteral("--crop"),         QString::fromLatin1(crop),
                QStringLiteral("--waterbody"),    QString::fromLatin1(water),
                QStringLiteral("--applications"), QString::fromLatin1(applications),
                QStringLiteral("--rate"),         QString::fromLatin1(rate)};
    }

    // A parse error fails the current test and attaches the raw text. The function still returns
    // doc.object(), which is empty for an invalid document, so later checks report failures
    // instead of crashing.
    QJsonObject json()
    {
        QJsonParseError error{};
        const QJsonDocument doc =
            QJsonDocument::fromJson(QByteArray::fromStdString(out.str()), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << out.str();
        return doc.object();
    }

    QString database;
    // The command writes to these instead of the process's standard output and error.
    std::ostringstream out, err;
};

} // namespace

// Pond, three applications at rate 1000, depth 1.00: mass loading 3.8617 × 1000/1000 and
// concentration 3.8617 / 1.00 both equal edtDrift3. Width 30 added to 6.00 gives 36.00. The exact
// text also fixes the field order and each field's decimals.
TEST_F(FocusDriftCommandTest, printsTheOutputFieldsOfTheWindow)
{
    ASSERT_EQ(run(choice("POME_STONE_EARLY", "FOCUS_POND", "3", "1000")), ExitOk) << err.str();
    EXPECT_EQ(out.str(), "edtWidth: 30\n"
                         "edtDepth: 1.00\n"
                         "edtLength: 30\n"
                         "edtDistanceCrop: 3.00\n"
                         "edtDistance: 3.00\n"
                         "edtRegA: 58.7960\n"
                         "edtRegB: -0.8171\n"
                         "edtRegC: 9598.8000\n"
                         "edtRegD: -2.7706\n"
                         "edtChange: 13.6\n"
                         "edtDrift: 77\n"
                         "edtApplications: 3\n"
                         "edtDistanceCropDrift1: 6.00\n"
                         "edtDistanceCropDrift2: 36.00\n"
                         "edtDrift1: 13.5994\n"
                         "edtDrift2: 0.4681\n"
                         "edtDrift3: 3.8617\n"
                         "edtMassLoading: 3.8617\n"
                         "edtConcentration: 3.8617\n");
    EXPECT_EQ(err.str(), "");
}

// Stream, twelve applications at rate 250: 8.2024 × 250/1000 = 2.0506 mass loading, and 2.0506 /
// depth 0.3 = 6.8353 concentration.
TEST_F(FocusDriftCommandTest, jsonHasOneKeyPerOutputControlWithTheShownValue)
{
    QStringList args = choice("hops", "focus_stream", "12", "250");
    args << QStringLiteral("--json");
    ASSERT_EQ(run(args), ExitOk) << err.str();
    // Numbers as JSON numbers, with the digits the window shows.
    EXPECT_EQ(out.str().rfind("{\n  \"edtWidth\": 1,\n", 0), 0U) << out.str();
    // The trailing comma shows that edtDrift3 is not the last key and that its four decimals
    // survive serialisation.
    EXPECT_NE(out.str().find("\"edtDrift3\": 8.2024,"), std::string::npos) << out.str();
    const QJsonObject object = json();
    const QStringList keys = {QStringLiteral("edtWidth"),
                              QStringLiteral("edtDepth"),
                              QStringLiteral("edtLength"),
                              QStringLiteral("edtDistanceCrop"),
                              QStringLiteral("edtDistance"),
                              QStringLiteral("edtRegA"),
                              QStringLiteral("edtRegB"),
                              QStringLiteral("edtRegC"),
                              QStringLiteral("edtRegD"),
                              QStringLiteral("edtChange"),
                              QStringLiteral("edtDrift"),
                              QStringLiteral("edtApplications"),
                              QStringLiteral("edtDistanceCropDrift1"),
                              QStringLiteral("edtDistanceCropDrift2"),
                              QStringLiteral("edtDrift1"),
                              QStringLiteral("edtDrift2"),
                              QStringLiteral("edtDrift3"),
                              QStringLiteral("edtMassLoading"),
                              QStringLiteral("edtConcentration")};
    // QJsonObject::keys() returns its keys sorted, so the expected list is sorted too. Equality
    // then means exactly these 19 keys, none missing and none extra.
    QStringList sortedKeys = keys;
    sortedKeys.sort();
    EXPECT_EQ(object.keys(), sortedKeys);
    // Twelve applications are "8 or more": the one text among numbers.
    for (const QString &key : keys) {
        EXPECT_EQ(object[key].isString(), key == QStringLiteral("edtApplications"))
            << key.toStdString();
    }
    EXPECT_EQ(object[QStringLiteral("edtApplications")].toString(), QStringLiteral("8 or more"));
    // Exact equality holds because the written decimal text parses to the same double as the
    // literal.
    EXPECT_EQ(object[QStringLiteral("edtDrift")].toDouble(), 67.0);
    EXPECT_EQ(object[QStringLiteral("edtDrift3")].toDouble(), 8.2024);
    EXPECT_EQ(object[QStringLiteral("edtMassLoading")].toDouble(), 2.0506);
    EXPECT_EQ(object[QStringLiteral("edtConcentration")].toDouble(), 6.8353);

    // A mitigation distance hides the bank distance: its key stays, with nothing shown.
    args << QStringLiteral("--mitigation") << QStringLiteral("10");
    ASSERT_EQ(run(args), ExitOk) << err.str();
    const QJsonObject mitigated = json();
    EXPECT_EQ(mitigated.keys(), sortedKeys);
    // An empty string, not null or an absent key: the control stays but shows nothing.
    EXPECT_EQ(mitigated[QStringLiteral("edtDistance")], QJsonValue(QString()));
    EXPECT_EQ(mitigated[QStringLiteral("edtDistanceCrop")].toDouble(), 10.0);
    EXPECT_NE(out.str().find("\"edtDistanceCropDrift1\": 10.00,"), std::string::npos);
    // Mitigation 10 becomes edtDistanceCropDrift1, and adding the stream width 1 gives 11.
    EXPECT_EQ(mitigated[QStringLiteral("edtDistanceCropDrift2")].toDouble(), 11.0);
}

TEST_F(FocusDriftCommandTest, waterBodyWithoutWidthLeavesTheMeanEmptyAndFails)
{
    // With width 0, edtDistanceCropDrift2 equals edtDistanceCropDrift1 (1.00) and no mean exists.
    // The fields still print, the three results print blank, and the exit code is ExitError.
    ASSERT_EQ(run(choice("CEREALS_WINTER", "FLAT", "1", "1000")), ExitError) << err.str();
    EXPECT_NE(out.str().find("edtWidth: 0\n"), std::string::npos);
    EXPECT_NE(out.str().find("edtDistanceCropDrift2: 1.00\n"), std::string::npos);
    EXPECT_NE(out.str().find("edtDrift3: \n"), std::string::npos);
    EXPECT_NE(out.str().find("edtMassLoading: \n"), std::string::npos);
    EXPECT_NE(out.str().find("edtConcentration: \n"), std::string::npos);
    EXPECT_EQ(err.str(), "keldar focus-drift: Water body 'FLAT' has no width: no mean deposition "
                         "can be calculated. Its width is computed from the bottom width, side "
                         "slope and water depth; enter its Bottom width (m), Side slope (hor/ver), "
                         "Water depth (m) in the water-body editor.\n");
}

TEST_F(FocusDriftCommandTest, aUsersWaterBodyGetsItsSurfaceWidthFromItsGeometry)
{
    // Bottom 1 m, sides 0.5 hor/ver, 0.3 m deep: 1 + 2 x 0.5 x 0.3 = 1.3 m at the surface.
    QStringList args = choice("CEREALS_WINTER", "MYDITCH", "1", "1000");
    args << QStringLiteral("--json");
    ASSERT_EQ(run(args), ExitOk) << err.str();
    EXPECT_EQ(err.str(), "");
    const QJsonObject object = json();
    // Depth comes from ConstWaterHeight 0.3, and edtDistanceCropDrift2 is 1.0 plus the derived
    // width 1.3.
    EXPECT_EQ(object[QStringLiteral("edtWidth")].toDouble(), 1.3);
    EXPECT_EQ(object[QStringLiteral("edtDepth")].toDouble(), 0.3);
    EXPECT_EQ(object[QStringLiteral("edtDistanceCropDrift2")].toDouble(), 2.3);
    // Field crops, one application: 2.7593 x^-0.9778 averaged from 1.0 to 2.3 m.
    const double power = 1.0 - 0.9778;
    const double mean = 2.7593 * (std::pow(2.3, power) - 1.0) / (power * 1.3);
    EXPECT_NEAR(object[QStringLiteral("edtDrift3")].toDouble(), mean, 1e-4);
    // Dividing by depth 0.3 magnifies the printed value's rounding of up to 5e-5 to about 1.7e-4,
    // hence the looser tolerance.
    EXPECT_NEAR(object[QStringLiteral("edtConcentration")].toDouble(), mean / 0.3, 1e-3);
}

TEST_F(FocusDriftCommandTest, unknownChoicesAndWrongCommandLines)
{
    // An unknown crop fails before anything is printed. The error lists the valid crops, and only
    // its start is checked here.
    EXPECT_EQ(run(choice("NO_CROP", "FOCUS_DITCH", "1", "1000")), ExitError);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(
        err.str().rfind("keldar focus-drift: unknown crop 'NO_CROP'. Crops: CEREALS_SPRING, ", 0),
        0U)
        << err.str();

    EXPECT_EQ(run(choice("MAIZE", "LAKE", "1", "1000")), ExitError);
    // The list is not alphabetical: the reference rows come first, then FLAT and MYDITCH in the
    // order SetUp inserted them.
    EXPECT_EQ(err.str(), "keldar focus-drift: unknown water body 'LAKE'. Water bodies: "
                         "FOCUS_DITCH, FOCUS_POND, FOCUS_STREAM, FLAT, MYDITCH\n");

    QStringList mitigated = choice("MAIZE", "FOCUS_DITCH", "1", "1000");
    // The --name=value form parses, so 7 reaches the value check and is refused as an unknown
    // choice (ExitError) instead of as a usage error.
    mitigated << QStringLiteral("--mitigation=7");
    EXPECT_EQ(run(mitigated), ExitError);
    EXPECT_EQ(err.str(), "keldar focus-drift: unknown mitigation '7'. Choices: FOCUS values, 5, "
                         "10, 15, 20, 30\n");

    // Each of these is malformed rather than unknown. The cases are missing options, zero or
    // non-numeric applications, a comma as decimal separator, an unknown option, and --mitigation
    // with no value.
    const QStringList wrong[] = {
        {QStringLiteral("--crop"), QStringLiteral("MAIZE")},
        choice("MAIZE", "FOCUS_DITCH", "0", "1000"),
        choice("MAIZE", "FOCUS_DITCH", "two", "1000"),
        choice("MAIZE", "FOCUS_DITCH", "1", "1,5"),
        choice("MAIZE", "FOCUS_DITCH", "1", "1000") + QStringList{QStringLiteral("--verbose")},
        choice("MAIZE", "FOCUS_DITCH", "1", "1000") + QStringList{QStringLiteral("--mitigation")},
    };
    for (const QStringList &args : wrong) {
        // The joined arguments label any failing case.
        EXPECT_EQ(run(args), ExitUsage) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(out.str(), "");
        EXPECT_NE(err.str().find("Usage: keldar focus-drift"), std::string::npos);
    }
}

TEST_F(FocusDriftCommandTest, driftClass7IsCalculatedForOneApplicationWithANote)
{
    // Four applications for this crop are shown and calculated as one. The note goes to the error
    // stream while the exit stays ExitOk, so text on that stream alone does not mean failure.
    ASSERT_EQ(run(choice("APPLN_AERIAL", "FOCUS_STREAM", "4", "1000")), ExitOk) << err.str();
    EXPECT_NE(out.str().find("edtApplications: 1\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("edtDrift: 90\n"), std::string::npos);
    EXPECT_NE(out.str().find("edtDrift3: 24.7063\n"), std::string::npos);
    EXPECT_EQ(err.str(), "keldar focus-drift: note: crop 'APPLN_AERIAL' is in drift class 7, "
                         "which is always calculated for 1 application\n");
}
