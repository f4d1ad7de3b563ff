/*
 * Checks TdmFocusDriftData against a real SQLite file made in a temporary directory from the
 * schema and reference data, plus one flat water body and one crop of a class without regressions.
 * One test compares the lookups row by row with the in-memory reference tables. Another runs the
 * model on both sources with the same choices and compares every field. The last checks the
 * messages for the added rows. Before each test, the fixture opens the file through TdmKeldar and
 * hands it to the data source.
 */
#include "core/drift/TdmFocusDriftData.h"

#include "core/database/DatabaseSetup.h"
#include "core/database/TdmKeldar.h"
#include "core/drift/FocusDriftModel.h"
#include "core/drift/ReferenceDriftData.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

#include <QSqlDatabase>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using namespace keldar::drift;

namespace {

class TdmFocusDriftDataTest : public keldar::test::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The file is created fresh in the temp dir for every test.
        const QString file = path(QStringLiteral("MIRLE_db.sqlite"));
        // CropNr 99 puts the test crop after all reference crops when crops are read in CropNr
        // order.
        keldar::db::createDatabaseFile(file, [](QSqlDatabase &db) {
            keldar::db::createSchema(db);
            keldar::db::loadReferenceData(db);
            // A water body without width and depth, and a drift class without regressions.
            keldar::db::executeScript(
                db,
                QStringLiteral(
                    "INSERT INTO WaterBodies (WaterBodyCode, Width, TotalLength, Depth, "
                    "DistanceBankWater) VALUES ('FLAT', 0, 50, 0, 0.5);\n"
                    "INSERT INTO Crops (CropCode, Name, GanzelmeierCode, DistanceCropBank, CropNr) "
                    "VALUES ('NODATA', 'No regression', 9, 1.0, 99);"),
                QStringLiteral("test rows"));
        });
        dm = std::make_unique<keldar::db::TdmKeldar>(prompter,
                                                     keldar::db::DatabaseOptions{{}, file});
        data = std::make_unique<TdmFocusDriftData>(*dm);
    }

    // Members are destroyed in reverse order of declaration, data, then dm, then prompter, so each
    // goes before what it was built from.
    keldar::test::ScriptedPrompter prompter;
    std::unique_ptr<keldar::db::TdmKeldar> dm;
    std::unique_ptr<TdmFocusDriftData> data;
};

} // namespace

TEST_F(TdmFocusDriftDataTest, readsTheReferenceTablesAsTheInMemoryTablesHoldThem)
{
    auto reference = keldar::test::referenceDriftData();
    const std::vector<DriftCrop> crops = data->cropList();
    ASSERT_EQ(crops.size(), 29U); // 28 reference crops and the test crop, in CropNr order
    EXPECT_EQ(crops.front().cropCode, QStringLiteral("CEREALS_SPRING"));
    EXPECT_EQ(crops.back().cropCode, QStringLiteral("NODATA"));
    // Only the crops of the in-memory table are compared by value; the other reference crops are
    // counted only.
    for (const DriftCrop &expected : reference.crops) {
        const auto found = std::find_if(crops.begin(), crops.end(), [&](const DriftCrop &c) {
            return c.cropCode == expected.cropCode;
        });
        ASSERT_NE(found, crops.end()) << expected.cropCode.toStdString();
        EXPECT_EQ(found->name, expected.name);
        EXPECT_EQ(found->ganzelmeierCode, expected.ganzelmeierCode);
        EXPECT_DOUBLE_EQ(found->distanceCropBankM, expected.distanceCropBankM);
    }

    EXPECT_EQ(data->waterBodyCodes(),
              (QStringList{QStringLiteral("FOCUS_DITCH"), QStringLiteral("FOCUS_POND"),
                           QStringLiteral("FOCUS_STREAM"), QStringLiteral("FLAT")}));
    // The lookup matches codes regardless of case: focus_pond finds FOCUS_POND and returns the
    // stored spelling.
    const auto pond = data->waterBodyInfo(QStringLiteral("focus_pond"));
    ASSERT_TRUE(pond);
    EXPECT_EQ(pond->waterBodyCode, QStringLiteral("FOCUS_POND"));
    EXPECT_EQ(pond->widthM, 30);
    EXPECT_EQ(pond->totalLengthM, 30);
    EXPECT_DOUBLE_EQ(pond->depthM, 1.0);
    EXPECT_DOUBLE_EQ(pond->distanceBankWaterM, 3.0);
    EXPECT_FALSE(data->waterBodyInfo(QStringLiteral("NO_SUCH_WATER")));

    for (const auto &row : reference.regressions) {
        const auto found = data->regressionParameters(row.ganzelmeierCode, row.nrOfApplications);
        ASSERT_TRUE(found) << row.ganzelmeierCode << "/" << row.nrOfApplications;
        EXPECT_DOUBLE_EQ(found->a, row.parameters.a);
        EXPECT_DOUBLE_EQ(found->b, row.parameters.b);
        EXPECT_DOUBLE_EQ(found->c, row.parameters.c);
        EXPECT_DOUBLE_EQ(found->d, row.parameters.d);
        EXPECT_DOUBLE_EQ(found->hingeM, row.parameters.hingeM);
    }
    // Class 7 reads the row of one application; a class without rows gives nothing.
    ASSERT_TRUE(data->regressionParameters(7, 5));
    // Asking class 7 for 5 applications returns its one-application row, with hinge 16.2.
    EXPECT_DOUBLE_EQ(data->regressionParameters(7, 5)->hingeM, 16.2);
    EXPECT_FALSE(data->regressionParameters(9, 1));

    for (const auto &[applications, percentile] : reference.percentiles) {
        EXPECT_EQ(data->driftPercentage(applications), percentile);
    }
    // No percentile exists for 9 applications.
    EXPECT_FALSE(data->driftPercentage(9));

    // The database holds its own mitigation distances, not the in-memory test values.
    EXPECT_EQ(data->mitigationList(),
              (QStringList{QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("15"),
                           QStringLiteral("20"), QStringLiteral("30")}));
    // The queries are left closed, as the module's lookups leave them.
    EXPECT_FALSE(dm->dataSet(QStringLiteral("qryRegParams")).isOpen());
    EXPECT_FALSE(dm->dataSet(QStringLiteral("qryDrift")).isOpen());
}

TEST_F(TdmFocusDriftDataTest, givesTheSameTextsAsTheTablesInMemory)
{
    struct Case
    {
        const char *crop;
        int numberIndex;
        const char *water;
        const char *rate;
    };
    // No mitigation is chosen, since the two sources list different distances.
    const Case cases[] = {
        {"CEREALS_WINTER", 0, "FOCUS_DITCH", "1000"},
        {"POME_STONE_EARLY", 2, "FOCUS_POND", "1000"}, // hinge on the water surface
        {"HOPS", 7, "FOCUS_STREAM", "250"},            // "8 or more"
        {"APPLN_AERIAL", 3, "FOCUS_STREAM", "1000"},   // class 7: one application
    };
    for (const Case &c : cases) {
        // Fresh in-memory tables for each case; the database model shares the fixture's data
        // source.
        auto reference = keldar::test::referenceDriftData();
        FocusDriftModel fromMemory(reference);
        FocusDriftModel fromDatabase(*data);
        // Both models get the same calls in the same order, so any difference in the fields comes
        // from the data source.
        for (FocusDriftModel *model : {&fromMemory, &fromDatabase}) {
            model->activate();
            model->setNumberIndex(c.numberIndex);
            ASSERT_TRUE(model->selectCrop(QString::fromLatin1(c.crop)));
            ASSERT_TRUE(model->selectWaterBody(QString::fromLatin1(c.water)));
            model->setRate(QString::fromLatin1(c.rate));
        }
        // fields() compares every control name and text pair in window order.
        EXPECT_EQ(fromDatabase.fields(), fromMemory.fields()) << c.crop << " " << c.water;
        EXPECT_TRUE(fromDatabase.messages().isEmpty()) << c.crop;
        EXPECT_FALSE(fromDatabase.text(QStringLiteral("edtConcentration")).isEmpty()) << c.crop;
    }
    // One figure written out, so the comparison above cannot pass on two empty windows.
    FocusDriftModel model(*data);
    model.activate();
    ASSERT_TRUE(model.selectCrop(QStringLiteral("CEREALS_WINTER")));
    // 6.4246 is the ditch concentration of the in-memory CEREALS_WINTER case at rate 1000.
    EXPECT_EQ(model.text(QStringLiteral("edtConcentration")), QStringLiteral("6.4246"));
}

TEST_F(TdmFocusDriftDataTest, waterBodyWithoutWidthOrRegressionGivesMessagesNotFigures)
{
    FocusDriftModel model(*data);
    model.activate();
    ASSERT_TRUE(model.selectCrop(QStringLiteral("CEREALS_WINTER")));
    ASSERT_TRUE(model.selectWaterBody(QStringLiteral("FLAT")));
    EXPECT_EQ(model.text(QStringLiteral("edtWidth")), QStringLiteral("0"));
    // With width 0, both edges sit at 0.5 + 0.5 = 1.00 m, so only mean, loading and concentration
    // go empty.
    EXPECT_EQ(model.text(QStringLiteral("edtDistanceCropDrift1")), QStringLiteral("1.00"));
    EXPECT_EQ(model.text(QStringLiteral("edtDistanceCropDrift2")), QStringLiteral("1.00"));
    EXPECT_TRUE(model.text(QStringLiteral("edtDrift3")).isEmpty());
    EXPECT_TRUE(model.text(QStringLiteral("edtMassLoading")).isEmpty());
    EXPECT_TRUE(model.text(QStringLiteral("edtConcentration")).isEmpty());
    // Only one message, the width message, although depth is 0 too.
    ASSERT_EQ(model.messages().size(), 1);
    EXPECT_TRUE(model.messages().front().contains(QStringLiteral("has no width")));

    ASSERT_TRUE(model.selectCrop(QStringLiteral("NODATA")));
    // A class 9 crop shows zero regression parameters, and the regression message is first in the
    // list.
    EXPECT_EQ(model.text(QStringLiteral("edtRegA")), QStringLiteral("0.0000"));
    EXPECT_TRUE(model.messages().front().startsWith(
        QStringLiteral("No drift regression found for drift class 9")));
}
