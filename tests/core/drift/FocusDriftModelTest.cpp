/*
 * Drives FocusDriftModel the way the window would: activate, then setNumberIndex, selectCrop,
 * selectWaterBody, selectMitigation and setRate. It checks the texts shown per control name
 * through text(), the enable and visibility flags, the message list and the JSON export. The model
 * reads the in-memory reference tables, which some tests copy and extend with rows lacking a
 * regression, a width, a depth or a percentile. Two tests check number formatting and the drift
 * formulas on their own, so a wrong formula can be told apart from a wrong model. Each test builds
 * its own data and model, so no state passes between tests.
 */
#include "core/drift/FocusDriftModel.h"

#include "core/drift/DriftFormat.h"
#include "core/drift/FocusDriftMath.h"
#include "core/drift/ReferenceDriftData.h"

#include <QJsonArray>
#include <cmath>
#include <gtest/gtest.h>

using namespace keldar::drift;
using keldar::test::referenceDriftData;

namespace {

/// The shown results of one pass: distances, drifts, mean, loading, concentration.
struct Shown
{
    // Expected texts in the order expectShown reads them; mean, loading and concentration go to
    // edtDrift3, edtMassLoading and edtConcentration.
    const char *near, *far, *drift1, *drift2, *mean, *loading, *concentration;
};

// Compares the seven result fields; where names the case in each failure so a failing row in a
// table of cases can be found.
void expectShown(const FocusDriftModel &model, const Shown &s, const std::string &where)
{
    EXPECT_EQ(model.text(QStringLiteral("edtDistanceCropDrift1")).toStdString(), s.near) << where;
    EXPECT_EQ(model.text(QStringLiteral("edtDistanceCropDrift2")).toStdString(), s.far) << where;
    EXPECT_EQ(model.text(QStringLiteral("edtDrift1")).toStdString(), s.drift1) << where;
    EXPECT_EQ(model.text(QStringLiteral("edtDrift2")).toStdString(), s.drift2) << where;
    EXPECT_EQ(model.text(QStringLiteral("edtDrift3")).toStdString(), s.mean) << where;
    EXPECT_EQ(model.text(QStringLiteral("edtMassLoading")).toStdString(), s.loading) << where;
    EXPECT_EQ(model.text(QStringLiteral("edtConcentration")).toStdString(), s.concentration)
        << where;
}

} // namespace

TEST(DriftFormat, fixedFormatWithSignificantDigits)
{
    struct Case
    {
        double value;
        int precision, decimals;
        bool thousands;
        const char *expected;
    };
    // formatDriftNumber first rounds to precision significant digits, then prints decimals places.
    // For example, 12345.67891 at 8 digits becomes 12345.679 and prints as 12345.6790, and 1.96 at
    // 6 digits with 1 decimal prints 2.0. Exact positive halves round up (0.125 gives 0.13, 2.5
    // gives 3), a tiny negative prints without a minus sign, and thousands adds comma groups.
    const Case cases[] = {
        {3.31370849, 8, 4, false, "3.3137"},
        {12345.67891, 8, 4, false, "12345.6790"},
        {1.96, 6, 1, false, "2.0"},
        {0.0, 8, 4, false, "0.0000"},
        {-0.5, 8, 4, false, "-0.5000"},
        {0.3, 4, 2, true, "0.30"},
        {1234.5, 4, 2, true, "1,235.00"},
        {11045.694996, 8, 4, false, "11045.6950"},
        {0.000123456789, 8, 4, false, "0.0001"},
        {99999.99999, 8, 4, false, "100000.0000"},
        {2.5, 1, 0, false, "3"},
        {-0.00001, 8, 4, false, "0.0000"},
        {1234567.0, 8, 2, true, "1,234,567.00"},
        {0.125, 8, 2, false, "0.13"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(formatDriftNumber(c.value, c.precision, c.decimals, c.thousands).toStdString(),
                  c.expected)
            << c.value;
    }
    // shownValue returns the rounded number itself rather than text: 1.96 at 6 digits and 1
    // decimal is 2.0.
    EXPECT_DOUBLE_EQ(shownValue(1.96, 6, 1), 2.0);
    // readDriftNumber trims surrounding spaces but takes only a point as decimal separator; a
    // comma gives no value.
    EXPECT_EQ(readDriftNumber(QStringLiteral(" 12.5 ")), 12.5);
    EXPECT_EQ(readDriftNumber(QStringLiteral("1,5")), std::nullopt);
}

// areicMeanDrift takes the near edge, then the width, then the regression; the far edge is near
// plus width, so (1.0, 2.0) spans 1 to 3 m and the first case expects 10 ln(3/1) / 2.
TEST(FocusDriftMath, areicMeanRegimesAroundTheHinge)
{
    // Discontinuous coefficients make each branch visible.
    const RegressionParameters r{10.0, -1.0, 100.0, -2.0, 4.0};
    // Wholly before the hinge: A ln(x2/x1) / W (exponent -1).
    EXPECT_NEAR(*areicMeanDrift(1.0, 2.0, r, 4.0), 10.0 * std::log(3.0) / 2.0, 1e-12);
    // Far edge exactly at the hinge, and 0.0005 m beyond it: still the first branch.
    EXPECT_NEAR(*areicMeanDrift(2.0, 2.0, r, 4.0), 10.0 * std::log(2.0) / 2.0, 1e-12);
    // The far edge is 2 + 2.0005 = 4.0005, yet the expected value takes the A x^B integral over
    // the whole span, with no C x^D part for the 0.0005 m past the hinge.
    EXPECT_NEAR(*areicMeanDrift(2.0, 2.0005, r, 4.0), 10.0 * std::log(4.0005 / 2.0) / 2.0005,
                1e-12);
    // Near edge beyond the hinge: C (x1^-1 - x2^-1) / W.
    EXPECT_NEAR(*areicMeanDrift(5.0, 5.0, r, 4.0), 100.0 * (1.0 / 5 - 1.0 / 10) / 5.0, 1e-12);
    // Near edge at the hinge: the split form, equal to the second branch.
    EXPECT_NEAR(*areicMeanDrift(4.0, 4.0, r, 4.0), 100.0 * (1.0 / 4 - 1.0 / 8) / 4.0, 1e-12);
    // Hinge on the water: both parts.
    EXPECT_NEAR(*areicMeanDrift(2.0, 4.0, r, 4.0),
                (10.0 * std::log(2.0) + 100.0 * (1.0 / 4 - 1.0 / 6)) / 4.0, 1e-12);
    // The point at the hinge uses C x^D.
    EXPECT_DOUBLE_EQ(driftAt(4.0, r, 4.0), 100.0 / 16.0);
    // Just below the hinge the point drift switches back to A x^B: 10 / 3.999.
    EXPECT_DOUBLE_EQ(driftAt(3.999, r, 4.0), 10.0 / 3.999);
    // No width, no distance: nothing, never a division by zero.
    EXPECT_EQ(areicMeanDrift(1.0, 0.0, r, 4.0), std::nullopt);
    // A near edge of 0 also gives no value; the first branch's ln(x2/x1) has no finite value
    // there.
    EXPECT_EQ(areicMeanDrift(0.0, 1.0, r, 4.0), std::nullopt);
    // A depth of 0 gives no concentration instead of dividing by it.
    EXPECT_EQ(concentrationUgPerL(1.0, 0.0), std::nullopt);
    // Mass loading is rate times drift percent over 1000: 1000 x 2.5 / 1000 = 2.5. The HOPS
    // reference case gives 250 x 8.2024 / 1000 = 2.0506.
    EXPECT_DOUBLE_EQ(massLoadingMgPerM2(1000.0, 2.5), 2.5);
}

TEST(FocusDriftModel, referenceCasesThroughTheWindowEvents)
{
    struct Case
    {
        const char *crop;
        int numberIndex;
        const char *water;
        const char *mitigation;
        const char *rate;
        const char *regression[5];
        const char *percentile;
        Shown shown;
    };
    // Near is crop-to-bank plus bank-to-water, and far is near plus width. POME_STONE_EARLY on the
    // ditch gives 3.0 + 0.5 = 3.50 and 4.50, and on the pond 3.0 + 3.0 = 6.00 and 36.00.
    // Concentration is loading over depth: 1.9274 / 0.30 = 6.4246 on the ditch, equal to the
    // loading in the 1 m deep pond.
    const Case cases[] = {
        {"CEREALS_WINTER",
         0,
         "FOCUS_DITCH",
         "FOCUS values",
         "1000",
         {"2.7593", "-0.9778", "2.7593", "-0.9778", "0.0"},
         "90",
         {"1.00", "2.00", "2.7593", "1.4010", "1.9274", "1.9274", "6.4246"}},
        {"POME_STONE_EARLY",
         0,
         "FOCUS_DITCH",
         "FOCUS values",
         "1000",
         {"66.7020", "-0.7520", "3867.9000", "-2.4183", "11.4"},
         "90",
         {"3.50", "4.50", "26.0016", "21.5240", "23.5988", "23.5988", "78.6626"}},
        // Hinge on the water surface of the pond.
        {"POME_STONE_EARLY",
         2,
         "FOCUS_POND",
         "FOCUS values",
         "1000",
         {"58.7960", "-0.8171", "9598.8000", "-2.7706", "13.6"},
         "77",
         {"6.00", "36.00", "13.5994", "0.4681", "3.8617", "3.8617", "3.8617"}},
        // Mitigation distances around the hinge of 11.4 m (no bank distance added).
        {"POME_STONE_EARLY",
         0,
         "FOCUS_DITCH",
         "10.4",
         "1000",
         {"66.7020", "-0.7520", "3867.9000", "-2.4183", "11.4"},
         "90",
         {"10.40", "11.40", "11.4638", "10.7538", "11.0712", "11.0712", "36.9040"}},
        {"POME_STONE_EARLY",
         0,
         "FOCUS_DITCH",
         "10.5",
         "1000",
         {"66.7020", "-0.7520", "3867.9000", "-2.4183", "11.4"},
         "90",
         {"10.50", "11.50", "11.3816", "10.5291", "10.9930", "10.9930", "36.6434"}},
        {"POME_STONE_EARLY",
         0,
         "FOCUS_DITCH",
         "11.4",
         "1000",
         {"66.7020", "-0.7520", "3867.9000", "-2.4183", "11.4"},
         "90",
         {"11.40", "12.40", "10.7538", "8.7751", "9.7171", "9.7171", "32.3904"}},
        {"POME_STONE_EARLY",
         0,
         "FOCUS_DITCH",
         "12",
         "1000",
         {"66.7020", "-0.7520", "3867.9000", "-2.4183", "11.4"},
         "90",
         {"12.00", "13.00", "9.4993", "7.8276", "8.6253", "8.6253", "28.7511"}},
        // "8 or more" reads the rows of 8 applications.
        {"HOPS",
         7,
         "FOCUS_STREAM",
         "FOCUS values",
         "250",
         {"53.2000", "-1.2469", "3010.1000", "-2.7549", "14.6"},
         "67",
         {"4.00", "5.00", "9.4450", "7.1510", "8.2024", "2.0506", "6.8353"}},
        // Class 7 reads the regression of one application whatever was chosen; the percentile
        // is that of one application too.
        {"APPLN_AERIAL",
         3,
         "FOCUS_STREAM",
         "FOCUS values",
         "1000",
         {"50.4700", "-0.3819", "281.1000", "-0.9989", "16.2"},
         "90",
         {"6.00", "7.00", "25.4599", "24.0044", "24.7063", "24.7063", "82.3544"}},
        // B = -1.01 on a 30 m pond.
        {"CEREALS_SPRING",
         1,
         "FOCUS_POND",
         "FOCUS values",
         "1000",
         {"2.4376", "-1.0100", "2.4376", "-1.0100", "0.0"},
         "82",
         {"3.50", "33.50", "0.6878", "0.0703", "0.1792", "0.1792", "0.1792"}},
    };
    // Each case gets fresh tables and a fresh model, so no choice from an earlier case carries
    // over.
    for (const auto &c : cases) {
        auto data = referenceDriftData();
        FocusDriftModel model(data);
        // activate comes before the choices; it fills the first crop and water body, which the
        // selections then replace.
        model.activate();
        // The order a user would take: number first, then crop, water, mitigation and rate.
        model.setNumberIndex(c.numberIndex);
        // ASSERT stops the case if a selection is refused, since the figures below would then
        // belong to other choices.
        ASSERT_TRUE(model.selectCrop(QString::fromLatin1(c.crop)));
        ASSERT_TRUE(model.selectWaterBody(QString::fromLatin1(c.water)));
        ASSERT_TRUE(model.selectMitigation(QString::fromLatin1(c.mitigation)));
        model.setRate(QString::fromLatin1(c.rate));
        const std::string where = std::string(c.crop) + " " + c.water + " " + c.mitigation;
        // The regression shows as A, B, C, D and hinge (edtChange), the parameters to 4 decimals
        // and the hinge to one.
        const char *regFields[] = {"edtRegA", "edtRegB", "edtRegC", "edtRegD", "edtChange"};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(model.text(QString::fromLatin1(regFields[i])).toStdString(), c.regression[i])
                << where;
        }
        // edtDrift shows the percentile for index plus one applications: index 0 gives 90, index 2
        // gives 77, while class 7 reads 90 whatever index was set.
        EXPECT_EQ(model.text(QStringLiteral("edtDrift")).toStdString(), c.percentile) << where;
        expectShown(model, c.shown, where);
        // Complete data leaves the message list empty.
        EXPECT_TRUE(model.messages().isEmpty()) << where;
    }
}

TEST(FocusDriftModel, activationFillsTheFirstChoices)
{
    auto data = referenceDriftData();
    FocusDriftModel model(data);
    // Rate and hinge texts exist before activate, while the drift results stay empty until
    // activate runs the first calculation.
    EXPECT_EQ(model.text(QStringLiteral("edtRate")), QStringLiteral("1000"));
    EXPECT_EQ(model.text(QStringLiteral("edtChange")), QStringLiteral("13.6"));
    EXPECT_EQ(model.text(QStringLiteral("edtDrift1")), QString());
    // FOCUS values comes first, ahead of the mitigation distances from the data.
    EXPECT_EQ(model.mitigationItems().front(), QStringLiteral("FOCUS values"));
    model.activate();
    // activate selects the first crop and water body and shows the crop by its name, not its code.
    EXPECT_EQ(model.text(QStringLiteral("cmbCrop")), QStringLiteral("Cereals, spring"));
    EXPECT_EQ(model.text(QStringLiteral("cmbWater")), QStringLiteral("FOCUS_DITCH"));
    EXPECT_EQ(model.text(QStringLiteral("edtApplications")), QStringLiteral("1"));
    EXPECT_EQ(model.text(QStringLiteral("edtWidth")), QStringLiteral("1"));
    EXPECT_EQ(model.text(QStringLiteral("edtDepth")), QStringLiteral("0.30"));
    EXPECT_EQ(model.text(QStringLiteral("edtLength")), QStringLiteral("100"));
    // edtDistanceCrop is the crop's crop-to-bank distance and edtDistance the water body's
    // bank-to-water distance, 0.5 each, so the near edge is 1.00.
    EXPECT_EQ(model.text(QStringLiteral("edtDistanceCrop")), QStringLiteral("0.50"));
    EXPECT_EQ(model.text(QStringLiteral("edtDistance")), QStringLiteral("0.50"));
    // Cereals, spring on the ditch gives the same mean as the CEREALS_WINTER reference case: both
    // are class 1 with 0.5 m to the bank.
    EXPECT_EQ(model.text(QStringLiteral("edtDrift3")), QStringLiteral("1.9274"));
    // A second activation (after a dialog) keeps the user's choices.
    model.selectWaterBody(QStringLiteral("FOCUS_POND"));
    model.activate();
    EXPECT_EQ(model.text(QStringLiteral("cmbWater")), QStringLiteral("FOCUS_POND"));
    // The field list has the control names in window order.
    EXPECT_EQ(model.fields().front().first, QStringLiteral("cmbCrop"));
    EXPECT_EQ(model.fields().back().first, QStringLiteral("edtConcentration"));
    // 24 controls; the JSON test expects the same count.
    EXPECT_EQ(model.fields().size(), 24u);
}

TEST(FocusDriftModel, class7LocksOneApplicationUntilAnotherCrop)
{
    auto data = referenceDriftData();
    FocusDriftModel model(data);
    model.activate();
    ASSERT_TRUE(model.setNumberIndex(2));
    EXPECT_EQ(model.text(QStringLiteral("edtDrift")), QStringLiteral("77"));
    // Class 7 turns the number choice off and resets it to index 0, so the percentile falls back
    // from 77 to 90.
    model.selectCrop(QStringLiteral("APPLN_AERIAL"));
    EXPECT_FALSE(model.isNumberEnabled());
    EXPECT_EQ(model.numberIndex(), 0);
    EXPECT_EQ(model.text(QStringLiteral("cmbNumber")), QStringLiteral("1"));
    EXPECT_EQ(model.text(QStringLiteral("edtApplications")), QStringLiteral("1"));
    EXPECT_EQ(model.text(QStringLiteral("edtDrift")), QStringLiteral("90"));
    // While locked, setNumberIndex refuses, returns false and leaves index 0.
    EXPECT_FALSE(model.setNumberIndex(4));
    EXPECT_EQ(model.numberIndex(), 0);
    // A crop of another class turns the choice on again but keeps index 0 rather than restoring
    // the earlier 2.
    model.selectCrop(QStringLiteral("HOPS"));
    EXPECT_TRUE(model.isNumberEnabled());
    EXPECT_EQ(model.text(QStringLiteral("cmbNumber")), QStringLiteral("1"));
    EXPECT_TRUE(model.setNumberIndex(7));
    EXPECT_EQ(model.text(QStringLiteral("edtApplications")), QStringLiteral("8 or more"));
    // 53.2000 is A of the class 6 row for 8 applications, so index 7 reads those rows.
    EXPECT_EQ(model.text(QStringLiteral("edtRegA")), QStringLiteral("53.2000"));
}

TEST(FocusDriftModel, mitigationHidesTheBankDistanceAndBack)
{
    auto data = referenceDriftData();
    FocusDriftModel model(data);
    model.activate();
    // CITRUS has 3.0 m crop-to-bank, plus the ditch's 0.5 m, giving 3.50.
    model.selectCrop(QStringLiteral("CITRUS"));
    EXPECT_TRUE(model.isBankDistanceVisible());
    // waterLabelX is the water label's x position, which moves left while the bank distance field
    // is hidden.
    EXPECT_EQ(model.waterLabelX(), 385);
    EXPECT_EQ(model.text(QStringLiteral("edtDistanceCropDrift1")), QStringLiteral("3.50"));
    // A mitigation distance replaces the sum of the two bank distances: near is 5.00 and far 5 + 1
    // = 6.00. edtDistanceCrop shows the mitigation text as chosen, unformatted.
    ASSERT_TRUE(model.selectMitigation(QStringLiteral("5")));
    EXPECT_FALSE(model.isBankDistanceVisible());
    EXPECT_EQ(model.waterLabelX(), 226);
    EXPECT_EQ(model.text(QStringLiteral("edtDistanceCrop")), QStringLiteral("5"));
    EXPECT_EQ(model.text(QStringLiteral("edtDistanceCropDrift1")), QStringLiteral("5.00"));
    EXPECT_EQ(model.text(QStringLiteral("edtDistanceCropDrift2")), QStringLiteral("6.00"));
    // Going back to FOCUS values by index restores the crop's own distance, formatted as 3.00.
    model.setMitigationIndex(0);
    EXPECT_TRUE(model.isBankDistanceVisible());
    EXPECT_EQ(model.waterLabelX(), 385);
    EXPECT_EQ(model.text(QStringLiteral("edtDistanceCrop")), QStringLiteral("3.00"));
    EXPECT_EQ(model.text(QStringLiteral("edtDistanceCropDrift1")), QStringLiteral("3.50"));
    EXPECT_EQ(model.text(QStringLiteral("edtDistanceCropDrift2")), QStringLiteral("4.50"));
}

TEST(FocusDriftModel, distancesFollowEveryChangeNotOnlyTextChanges)
{
    auto data = referenceDriftData();
    // Same bank distance as the ditch, another width.
    data.waterBodies.push_back({QStringLiteral("WIDE_DITCH"), 4, 0, 100, 0.30, 0.5});
    FocusDriftModel model(data);
    model.activate();
    // Before the switch, far is 1.00 + 1 = 2.00.
    EXPECT_EQ(model.text(QStringLiteral("edtDistanceCropDrift2")), QStringLiteral("2.00"));
    model.selectWaterBody(QStringLiteral("WIDE_DITCH"));
    // The near edge text stays 1.00, since both ditches have 0.5 m to the bank. The far edge and
    // drift2 must still follow the new width of 4, which a recalculation only on changed texts
    // would miss.
    EXPECT_EQ(model.text(QStringLiteral("edtDistanceCropDrift1")), QStringLiteral("1.00"));
    EXPECT_EQ(model.text(QStringLiteral("edtDistanceCropDrift2")), QStringLiteral("5.00"));
    // The expected drift2 is A x^B at the new far edge, 2.7593 x 5^-0.9778, in the same format.
    EXPECT_EQ(model.text(QStringLiteral("edtDrift2")),
              formatDriftNumber(2.7593 * std::pow(5.0, -0.9778), 8, 4));
}

TEST(FocusDriftModel, missingDataGivesEmptyFieldsAndAMessageNeverStaleFigures)
{
    auto data = referenceDriftData();
    // Drift class 9 has no regression rows in the reference tables.
    data.crops.push_back({QStringLiteral("NO_CLASS"), QStringLiteral("No class"), 9, 1.0});
    // A water body with width 0 and one with depth 0, otherwise like the ditch.
    data.waterBodies.push_back({QStringLiteral("NO_WIDTH"), 0, 0, 100, 0.30, 0.5});
    data.waterBodies.push_back({QStringLiteral("NO_DEPTH"), 1, 0, 100, 0.0, 0.5});
    data.percentiles.pop_back(); // no percentile for 8 applications
    FocusDriftModel model(data);
    model.activate();
    // Guards the later emptiness checks: the first choices do produce a concentration.
    ASSERT_FALSE(model.text(QStringLiteral("edtConcentration")).isEmpty());

    // No regression row: zeros shown, a message says so, drifts are 0.
    model.selectCrop(QStringLiteral("NO_CLASS"));
    EXPECT_EQ(model.text(QStringLiteral("edtRegA")), QStringLiteral("0.0000"));
    EXPECT_EQ(model.text(QStringLiteral("edtChange")), QStringLiteral("0.0"));
    EXPECT_EQ(model.text(QStringLiteral("edtDrift1")), QStringLiteral("0.0000"));
    EXPECT_EQ(model.text(QStringLiteral("edtDrift3")), QStringLiteral("0.0000"));
    // Exactly one message, naming the class that has no rows.
    ASSERT_EQ(model.messages().size(), 1);
    EXPECT_TRUE(model.messages().front().contains(QStringLiteral("drift class 9")));
    model.setNumberIndex(7);
    // With the row for 8 applications removed, the percentile shows 0 instead of keeping an older
    // value.
    EXPECT_EQ(model.text(QStringLiteral("edtDrift")), QStringLiteral("0"));

    // Width 0: edge drifts only, mean, loading and concentration empty.
    model.selectCrop(QStringLiteral("CEREALS_SPRING"));
    model.selectWaterBody(QStringLiteral("NO_WIDTH"));
    // With no width, the far edge equals the near edge, 0.5 + 0.5 = 1.00. Edge drifts still exist,
    // while the areic mean has no width to divide by.
    EXPECT_EQ(model.text(QStringLiteral("edtDistanceCropDrift2")), QStringLiteral("1.00"));
    EXPECT_FALSE(model.text(QStringLiteral("edtDrift1")).isEmpty());
    EXPECT_EQ(model.text(QStringLiteral("edtDrift3")), QString());
    EXPECT_EQ(model.text(QStringLiteral("edtMassLoading")), QString());
    EXPECT_EQ(model.text(QStringLiteral("edtConcentration")), QString());
    EXPECT_TRUE(model.messages().join(QString()).contains(QStringLiteral("no width")));

    // Depth 0: the concentration alone is empty.
    model.selectWaterBody(QStringLiteral("NO_DEPTH"));
    // Width is back at 1, so mean and loading return; only the division by depth fails.
    EXPECT_FALSE(model.text(QStringLiteral("edtMassLoading")).isEmpty());
    EXPECT_EQ(model.text(QStringLiteral("edtConcentration")), QString());
    EXPECT_TRUE(model.messages().join(QString()).contains(QStringLiteral("no depth")));

    // An empty rate keeps loading and concentration at their previous values, also when
    // another choice recalculates the drifts.
    model.selectWaterBody(QStringLiteral("FOCUS_DITCH"));
    // Kept to compare after the rate is cleared.
    const QString loading = model.text(QStringLiteral("edtMassLoading"));
    const QString concentration = model.text(QStringLiteral("edtConcentration"));
    ASSERT_FALSE(loading.isEmpty());
    ASSERT_FALSE(concentration.isEmpty());
    model.setRate(QString());
    EXPECT_FALSE(model.text(QStringLiteral("edtDrift3")).isEmpty());
    EXPECT_EQ(model.text(QStringLiteral("edtMassLoading")), loading);
    EXPECT_EQ(model.text(QStringLiteral("edtConcentration")), concentration);
    EXPECT_TRUE(model.messages().isEmpty());
    model.setNumberIndex(1);
    EXPECT_EQ(model.text(QStringLiteral("edtMassLoading")), loading);
    EXPECT_EQ(model.text(QStringLiteral("edtConcentration")), concentration);

    // A rate that is no number: the conversion message, no loading.
    model.setRate(QStringLiteral("1,5"));
    EXPECT_EQ(model.text(QStringLiteral("edtMassLoading")), QString());
    // The message list then holds that conversion message alone.
    EXPECT_EQ(model.messages(),
              QStringList({QStringLiteral("'1,5' is not a valid floating point value")}));
}

TEST(FocusDriftModel, unknownWaterBodyAndBadMitigationClearEverything)
{
    // Lists a water body code that the info lookup cannot find, so selectWaterBody can pick a code
    // with no row behind it.
    struct GhostData : keldar::drift::InMemoryFocusDriftData
    {
        QStringList waterBodyCodes() override
        {
            return InMemoryFocusDriftData::waterBodyCodes() + QStringList{QStringLiteral("GHOST")};
        }
    };
    GhostData data;
    // Assigns the reference tables into the base part; GhostData keeps its override of
    // waterBodyCodes.
    static_cast<InMemoryFocusDriftData &>(data) = referenceDriftData();
    // One mitigation that is not a number and one of 0 m.
    data.mitigations.append(QStringLiteral("five"));
    data.mitigations.append(QStringLiteral("0"));
    FocusDriftModel model(data);
    model.activate();
    ASSERT_FALSE(model.text(QStringLiteral("edtDrift3")).isEmpty());

    // Every field that depends on the water body is emptied rather than left at the ditch's
    // figures, and the one message names the code.
    model.selectWaterBody(QStringLiteral("GHOST"));
    for (const char *field : {"edtWidth", "edtDepth", "edtLength", "edtDistance",
                              "edtDistanceCropDrift1", "edtDistanceCropDrift2", "edtDrift1",
                              "edtDrift2", "edtDrift3", "edtMassLoading", "edtConcentration"}) {
        EXPECT_EQ(model.text(QString::fromLatin1(field)), QString()) << field;
    }
    EXPECT_EQ(model.messages(), QStringList({QStringLiteral("Water body 'GHOST' not found.")}));

    model.selectWaterBody(QStringLiteral("FOCUS_DITCH"));
    // An unreadable mitigation empties distances and drifts, and its conversion message replaces
    // the earlier one.
    model.selectMitigation(QStringLiteral("five"));
    EXPECT_EQ(model.text(QStringLiteral("edtDistanceCropDrift1")), QString());
    EXPECT_EQ(model.text(QStringLiteral("edtDrift1")), QString());
    EXPECT_EQ(model.messages(),
              QStringList({QStringLiteral("'five' is not a valid floating point value")}));

    // A 0 m mitigation reads as a number, so the near distance shows 0.00. No drift is shown at 0
    // m, as areicMeanDrift refuses a near edge of 0, and the list holds one message.
    model.selectMitigation(QStringLiteral("0"));
    EXPECT_EQ(model.text(QStringLiteral("edtDistanceCropDrift1")), QStringLiteral("0.00"));
    EXPECT_EQ(model.text(QStringLiteral("edtDrift1")), QString());
    EXPECT_EQ(model.text(QStringLiteral("edtDrift3")), QString());
    EXPECT_EQ(model.messages().size(), 1);
}

TEST(FocusDriftModel, jsonHoldsEveryFieldInOrder)
{
    auto data = referenceDriftData();
    FocusDriftModel model(data);
    model.activate();
    model.selectCrop(QStringLiteral("APPLN_AERIAL"));
    // toJson holds the fields as an array of control and text pairs in window order, next to the
    // flags and the message list.
    const QJsonObject json = model.toJson();
    const QJsonArray fields = json.value(QStringLiteral("fields")).toArray();
    ASSERT_EQ(fields.size(), 24);
    EXPECT_EQ(fields.at(0).toObject().value(QStringLiteral("control")).toString(),
              QStringLiteral("cmbCrop"));
    // Texts are those shown, so the crop appears by name.
    EXPECT_EQ(fields.at(0).toObject().value(QStringLiteral("text")).toString(),
              QStringLiteral("Application, aerial"));
    EXPECT_EQ(fields.at(23).toObject().value(QStringLiteral("text")).toString(),
              model.text(QStringLiteral("edtConcentration")));
    // Class 7 turns the number choice off; the bank distance stays visible because no mitigation
    // is chosen.
    EXPECT_FALSE(json.value(QStringLiteral("numberEnabled")).toBool());
    EXPECT_TRUE(json.value(QStringLiteral("bankDistanceVisible")).toBool());
    EXPECT_TRUE(json.value(QStringLiteral("messages")).toArray().isEmpty());
}
