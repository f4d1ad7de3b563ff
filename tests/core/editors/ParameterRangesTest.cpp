/*
 * Checks that ranges reach the database module as field limits that refuse out-of-range
 * assignments with a message. SetUp builds a fresh SQLite file in a temporary folder from the
 * schema and a small data script. It then opens the locations table unfiltered and puts it in edit
 * mode, so every refusal call assigns to that one row. Tests load limits either from the range
 * file through LoadParameterRanges or directly through a TdmKeldarRangeSink. The ScriptedPrompter
 * keeps the messages shown so they can be checked.
 */
#include "core/database/ParameterRanges.h"

#include "core/database/DataSet.h"
#include "core/database/DatabaseSetup.h"
#include "core/database/TdmKeldar.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace keldar::db;
using keldar::test::ScriptedPrompter;

namespace {

class ParameterRangesTest : public keldar::test::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        const QString database = path(QStringLiteral("db.sqlite"));
        // The schema must exist before the data script runs, so both happen in this one callback
        // that creates the file.
        createDatabaseFile(database, [](QSqlDatabase &db) {
            createSchema(db);
            executeScript(db,
                          QString::fromUtf8(keldar::test::readAll(
                              keldar::test::fixture(QStringLiteral("database/small.sql")))),
                          QStringLiteral("test fixture"));
        });
        dm = std::make_unique<TdmKeldar>(prompter, DatabaseOptions{{}, database});
        locations = &dm->dataSet(QStringLiteral("tblLocations"));
        // Opening and editing first is needed because refusal calls setValue on the current row.
        dm->OpenUnfiltered(*locations);
        locations->edit();
    }

    /// The refusal of assigning `value` to `column` of the edited location, or "" when accepted.
    QString refusal(const char *column, const QVariant &value)
    {
        // A refused value must also leave the field at its previous value; this is checked before
        // the message is returned.
        const QString name = QString::fromLatin1(column);
        const QVariant before = locations->value(name);
        try {
            locations->setValue(name, value);
        } catch (const FieldValueError &e) {
            EXPECT_EQ(locations->value(name), before);
            return e.message();
        }
        return {};
    }

    ScriptedPrompter prompter;
    std::unique_ptr<TdmKeldar> dm;
    DataSet *locations = nullptr;
};

} // namespace

TEST_F(ParameterRangesTest, theShippedFileLimitsTheFieldsInTheirOwnUnits)
{
    // An empty problem list means every row loaded.
    EXPECT_TRUE(
        LoadParameterRanges(*dm, QStringLiteral(KELDAR_SOURCE_DIR "/data/Param.for")).isEmpty());
    // A successful load shows nothing to the user.
    EXPECT_TRUE(prompter.shown.empty());
    // Seepage: -0.01 to 0.01 m/d in the file, mm/d in the database.
    EXPECT_EQ(refusal("Seepage", 10.0), QString());
    EXPECT_EQ(refusal("Seepage", -10.0), QString());
    // 10.5 is just above the converted maximum of 10, and the message prints both bounds in
    // database units.
    EXPECT_EQ(refusal("Seepage", 10.5),
              QStringLiteral(
                  "10.5 is not a valid value for field 'Seepage'. The allowed range is -10 to 10"));
    EXPECT_EQ(
        refusal("Latitude", 90.5),
        QStringLiteral(
            "90.5 is not a valid value for field 'Latitude'. The allowed range is -90 to 90"));

    DataSet &sediments = dm->dataSet(QStringLiteral("tblSediment"));
    dm->OpenUnfiltered(sediments);
    // A new layer row is inserted so NumberOfSegments can be tried at its bounds: 100 is the
    // maximum and is accepted.
    DataSet &layers = dm->dataSet(QStringLiteral("tblSedimentxBuildingBlock"));
    dm->OpenUnfiltered(layers);
    layers.insert();
    layers.setValue(QStringLiteral("NumberOfSegments"), 100);
    try {
        // 0 lies below the minimum of 1; the refusal must leave the earlier 100 in place.
        layers.setValue(QStringLiteral("NumberOfSegments"), 0);
        ADD_FAILURE() << "0 segments accepted";
    } catch (const FieldValueError &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("0 is not a valid value for field 'NumberOfSegments'. The "
                                 "allowed range is 1 to 100"));
    }
    EXPECT_EQ(layers.integer(QStringLiteral("NumberOfSegments")), 100);
    // The maximum of one row and the minimum of a later one make up the layer thickness range.
    const ColumnInfo &thickness = layers.column(QStringLiteral("Thickness"));
    EXPECT_EQ(thickness.minValue, 1.0e-05);
    EXPECT_EQ(thickness.maxValue, 1.0);
}

TEST_F(ParameterRangesTest, halfRangesKeepTheOtherBoundAndNumbersShowFifteenDigits)
{
    // The sink writes straight into the database module. The table name without its "tbl" prefix
    // reaches the tblLocations data set that refusal edits.
    TdmKeldarRangeSink sink(*dm);
    // Only a maximum is given; the message shows that the lower bound of -90 already on the field
    // stays.
    sink.setFieldRange(QStringLiteral("Locations"), QStringLiteral("Latitude"), std::nullopt, 45.0);
    EXPECT_EQ(refusal("Latitude", -90.0), QString());
    EXPECT_EQ(
        refusal("Latitude", 45.5),
        QStringLiteral(
            "45.5 is not a valid value for field 'Latitude'. The allowed range is -90 to 45"));

    // With only a minimum of 0, even 1e9 is accepted.
    sink.setFieldRange(QStringLiteral("Locations"), QStringLiteral("SeepageConc"), 0.0,
                       std::nullopt);
    EXPECT_EQ(refusal("SeepageConc", 1.0e9), QString());
    EXPECT_FALSE(refusal("SeepageConc", -1.0).isEmpty());
    // A later maximum-only call keeps the minimum of 0 from the call before.
    sink.setFieldRange(QStringLiteral("Locations"), QStringLiteral("SeepageConc"), std::nullopt,
                       1234567.5);
    // The sum is not exactly 1234567.6 in binary. Printing with fifteen significant digits rounds
    // it back to 1234567.6 in the message.
    EXPECT_EQ(refusal("SeepageConc", 0.1 + 1234567.5),
              QStringLiteral("1234567.6 is not a valid value for field 'SeepageConc'. The allowed "
                             "range is 0 to 1234567.5"));
}

TEST_F(ParameterRangesTest, aMissingFileIsReportedAndLimitsNothing)
{
    // The path lies in the empty temporary folder, so no file exists there.
    const QString missing = path(QStringLiteral("Param.for"));
    // A missing file yields a problem and exactly one shown message, and it sets no limit: a
    // seepage of 1000 still passes.
    EXPECT_FALSE(LoadParameterRanges(*dm, missing).isEmpty());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("File '%1' not found").arg(missing));
    EXPECT_EQ(refusal("Seepage", 1000.0), QString());
}
