/*
 * Tests for the drift model: number formatting and limit parsing, the built-in crop, water body
 * and CTB tables, the closed-form drift curves, and the NL, FOCUS and CTB scenario families.
 * Scenario tests follow the call order the model needs. OpenScenario resets a TSituation for a
 * family, SelectWaterBody sets the water body, and an Assemble call fills the crop record and
 * computes SurfaceWaterDrift and BankToBankDrift. Expected drifts are pinned to six decimals and
 * to their display text. A local adaptive Simpson integrator checks the closed-form curve means,
 * and one test scans the model sources for Qt includes.
 */
#include "driftcalc/model/Drift.h"
#include "driftcalc/model/Format.h"
#include "driftcalc/model/Scenarios.h"
#include "driftcalc/model/Tables.h"

#include "Situations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>

using namespace qvr;

namespace {

using test::focusSituation;
using test::nlSituation;

// Adaptive Simpson step. It splits [a, b] at m and builds a Simpson estimate for each half. If
// their sum is within a relative 1e-13 of whole, or depth is used up, it returns the sum plus the
// Richardson term (left + right - whole) / 15. Otherwise it recurses into both halves, passing
// down known end and midpoint values, so each call evaluates f at only two new points. Depth
// bounds the recursion depth, not the total number of calls.
double simpson(const std::function<double(double)> &f, double a, double b, double fa, double fm,
               double fb, double whole, int depth)
{
    const double m = (a + b) / 2;
    const double lm = (a + m) / 2;
    const double rm = (m + b) / 2;
    const double flm = f(lm);
    const double frm = f(rm);
    const double left = (m - a) / 6 * (fa + 4 * flm + fm);
    const double right = (b - m) / 6 * (fm + 4 * frm + fb);
    if (depth <= 0 || std::fabs(left + right - whole) <= 1e-13 * std::fabs(whole))
        return left + right + (left + right - whole) / 15;
    return simpson(f, a, m, fa, flm, fm, left, depth - 1) +
           simpson(f, m, b, fm, frm, fb, right, depth - 1);
}

double integrate(const std::function<double(double)> &f, double a, double b)
{
    // Seeds the recursion with the one-panel Simpson estimate over the whole interval and a depth
    // limit of 40.
    const double fa = f(a);
    const double fb = f(b);
    const double fm = f((a + b) / 2);
    return simpson(f, a, b, fa, fm, fb, (b - a) / 6 * (fa + 4 * fm + fb), 40);
}

} // namespace

TEST(ModelSources, includeNoQtHeader)
{
    const std::filesystem::path folder =
        std::filesystem::path(KELDAR_SOURCE_DIR) / "src" / "driftcalc" / "model";
    // Matches an #include, with optional spaces around '#' and after "include", whose header name
    // starts with Q or qt inside either quotes or angle brackets.
    const std::regex qtInclude(R"(^\s*#\s*include\s*[<"](Q|qt)[^>"]*[>"])");
    int files = 0;
    // directory_iterator does not descend into subfolders, so only .h and .cpp files directly in
    // the model folder are checked.
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        const auto ext = entry.path().extension();
        if (ext != ".h" && ext != ".cpp")
            continue;
        ++files;
        std::ifstream in(entry.path());
        std::string text;
        int lineNo = 0;
        while (std::getline(in, text)) {
            ++lineNo;
            EXPECT_FALSE(std::regex_search(text, qtInclude))
                << entry.path() << ":" << lineNo << ": " << text;
        }
    }
    // Requiring more than 5 files keeps a wrong folder path from passing with nothing checked.
    EXPECT_GT(files, 5);
}

TEST(Format, roundsHalfAwayFromZeroOnTheExactValue)
{
    struct Case { double value; int decimals; const char *text; };
    // 24.25 and 0.125 are exact in binary and round up, so ties are not rounded to even. 2.675
    // gives 2.67 because the nearest double lies just below 2.675. -0.0001 gives "0.000" with no
    // minus sign, and -2.5 rounds away from zero to -3.
    const Case cases[] = {
        {24.25, 1, "24.3"}, {24.75, 1, "24.8"}, {25.25, 1, "25.3"}, {0.125, 2, "0.13"},
        {2.675, 2, "2.67"}, {13.6, 0, "14"},    {-0.25, 3, "-0.250"}, {-0.0001, 3, "0.000"},
        {9.9999, 3, "10.000"}, {0.5, 0, "1"},   {-2.5, 0, "-3"},     {1785.0 / 1000, 3, "1.785"},
        {0, 2, "0.00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatFixed(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
}

TEST(Format, driftDisplayRulePicksDecimalsFromTheUnroundedValue)
{
    struct Case { double value; const char *text; };
    // Decimals are chosen from the unrounded value: two below 1, one from 1 to below 10, none from
    // 10 up. So 0.996796 shows as "1.00", while 9.96 shows as "10.0". displayDrift is the same
    // text with a leading space.
    const Case cases[] = {{0.994, "0.99"}, {0.996796, "1.00"}, {1, "1.0"},  {9.94, "9.9"},
                          {9.96, "10.0"},  {10, "10"},         {13.6, "14"}, {0, "0.00"},
                          {2.235196, "2.2"}, {11.402099, "11"}};
    for (const Case &c : cases) {
        EXPECT_EQ(formatDrift(c.value), c.text) << c.value;
        EXPECT_EQ(displayDrift(c.value), std::string(" ") + c.text) << c.value;
    }
}

TEST(Format, parsesLimitsStrictly)
{
    // Surrounding whitespace, a leading sign and an exponent are accepted.
    EXPECT_EQ(parseLimit(" 1.0"), 1.0);
    EXPECT_EQ(parseLimit("\t0.5  "), 0.5);
    EXPECT_EQ(parseLimit("2e-1"), 0.2);
    EXPECT_EQ(parseLimit("+3"), 3.0);
    EXPECT_EQ(parseLimit("-1"), -1.0);
    // Any trailing text, blank input, non-finite or overflowing values, hex, a comma decimal, a
    // doubled sign or an inner space gives an empty optional.
    for (const char *bad : {"abc", "", "   ", "1.0abc", "nan", "inf", "-inf", "1e400", "0x10",
                            "1,5", "++1", "+-1", "1 2"})
        EXPECT_FALSE(parseLimit(bad).has_value()) << bad;
}

TEST(Tables, haveTheirShapes)
{
    // The first NL crop type has 6 techniques and the other six have one each, which gives the 12
    // filled reference crops checked below.
    const int techniques[] = {6, 1, 1, 1, 1, 1, 1};
    int filled = 0;
    for (int i = 0; i < nlCropTypeCount; ++i) {
        EXPECT_EQ(nlCropTypes[static_cast<std::size_t>(i)].techniques, techniques[i]);
        for (const ReferenceCrop &r : referenceCrops[static_cast<std::size_t>(i)])
            filled += r.filled ? 1 : 0;
    }
    EXPECT_EQ(filled, 12);
    EXPECT_EQ(focusCrops.size(), 28U);
    EXPECT_EQ(ctbTable.size(), 13U);
    const auto nl = PrepareWaterBodies(Family::Nl);
    const auto focus = PrepareWaterBodies(Family::Focus);
    ASSERT_EQ(nl.size(), 1U);
    ASSERT_EQ(focus.size(), 3U);
    EXPECT_EQ(nl[0].WaterBodyType, "ditch (Dutch std.)");
    EXPECT_EQ(nl[0].BankToBankWidth, 4.0);
    EXPECT_EQ(focus[0].BankToBankWidth, 2.0);
    EXPECT_EQ(focus[1].BankToBankWidth, 3.0);
    EXPECT_EQ(focus[2].BankToBankWidth, 36.0);
    EXPECT_EQ(focus[2].WaterBodyType, "pond (FOCUS-like)");
}

TEST(Tables, nlWorkingGridMatchesTheReferenceTable)
{
    const TableGrid grid = nlCropGrid(PrepareNLScenarios());
    // Each row holds the crop type, the technique and five values with three decimals. The flower
    // bulb row shows that negative values keep their sign.
    const std::vector<std::vector<std::string>> expected = {
        {"potato", "conventional", "0.500", "0.125", "0.750", "0.500", "0.500"},
        {"potato", "+raised boom", "0.500", "0.125", "0.750", "0.700", "0.500"},
        {"potato", "+air assistance", "0.500", "0.125", "0.750", "0.500", "0.500"},
        {"potato", "+raised boom & air assist.", "0.500", "0.125", "0.750", "0.700", "0.500"},
        {"potato", "+drift reducing nozzles", "0.500", "0.875", "1.500", "0.500", "0.500"},
        {"potato", "+dr.red.nozz. & air assist.", "0.500", "0.875", "1.500", "0.500", "0.500"},
        {"flower bulb", "conventional", "-0.250", "1.500", "1.500", "0.500", "0.300"},
        {"sugar beet", "conventional", "0.750", "0.000", "0.500", "0.500", "0.500"},
        {"cereals", "conventional", "0.250", "0.250", "0.250", "0.500", "0.500"},
        {"fruit trees, in leaf", "conventional", "0.000", "1.500", "3.000", "0.000", "2.500"},
        {"fruit trees, leafless", "conventional", "0.000", "1.500", "3.000", "0.000", "2.500"},
        {"bare soil", "conventional", "0.250", "0.250", "0.250", "0.500", "0.050"},
    };
    EXPECT_EQ(grid.rows, expected);
    EXPECT_EQ(grid.header.size(), 7U);
    EXPECT_EQ(grid.hints.size(), 7U);
}

TEST(Tables, focusGridHasTheExtendedRows)
{
    const TableGrid grid = focusCropGrid();
    // 28 FOCUS crops plus 20 rows marked " (ext.)" give 48 rows. The header has 9 columns.
    ASSERT_EQ(grid.rows.size(), 48U);
    int extended = 0;
    for (const auto &row : grid.rows) {
        ASSERT_EQ(row.size(), 9U);
        if (row[0].ends_with(" (ext.)"))
            ++extended;
    }
    EXPECT_EQ(extended, 20);
    // Crops without a fitted equivalent show "(no equiv fit)" and "(undef)" wherever a value
    // depends on that equivalent.
    const std::vector<std::string> maize = {"maize",   "(no equiv fit)", "(undef)",
                                            "(undef)", "0.800",          "(undef)",
                                            "(undef)", "1.800",          "(undef)"};
    const std::vector<std::string> potatoesNozzles = {
        "potatoes (ext.)", "potato", "+drift reducing nozzles", "0.500", "1.500", "2.125",
        "0.500",           "0.600",  "0.500"};
    bool sawMaize = false;
    bool sawPotatoes = false;
    for (const auto &row : grid.rows) {
        sawMaize = sawMaize || row == maize;
        sawPotatoes = sawPotatoes || row == potatoesNozzles;
        if (row[0] == "appln, hand (crop > 50 cm)") {
            EXPECT_EQ(row[1], "cereals");
            EXPECT_EQ(row[4], "3.000");
        }
    }
    EXPECT_TRUE(sawMaize);
    EXPECT_TRUE(sawPotatoes);
    const TableGrid water = waterGrid(PrepareWaterBodies(Family::Focus), Family::Focus);
    ASSERT_EQ(water.rows.size(), 3U);
    // The pond row shows "(var)" in place of a fixed value.
    EXPECT_EQ(water.rows[2],
              (std::vector<std::string>{"pond (FOCUS-like)", "3.000", "30.000", "(var)", "36.000"}));
}

TEST(Curves, closedFormIntegralsMatchNumericalIntegration)
{
    const WorkingCropTable working = PrepareNLScenarios();
    for (int i = 0; i < nlCropTypeCount; ++i) {
        // For every NL situation, MeanDrift over the surface water range [B, C], the bank-to-bank
        // range [A, D] and A to 56 m must match the numerical integral of Deposit divided by the
        // width, within a relative 1e-9.
        for (int n = 0; n < nlCropTypes[static_cast<std::size_t>(i)].techniques; ++n) {
            TSituation s = nlSituation(i, n);
            const Geometry g = driftGeometry(s);
            auto f = [&](double x) { return Deposit(s.Crop, x); };
            for (const auto &[a, b] : {std::pair{g.A, g.D}, std::pair{g.B, g.C},
                                       std::pair{g.A, 56.0}}) {
                const double exact = MeanDrift(s.Crop, a, b);
                const double numeric = integrate(f, a, b) / (b - a);
                EXPECT_NEAR(exact, numeric, 1e-9 * std::fabs(numeric))
                    << s.Crop.CropType << " / " << s.Crop.ApplicationType << " [" << a << ", "
                    << b << "]";
            }
        }
    }
}

TEST(Curves, powerCurveIsZeroBehindTheSourceAndDoubleExponentialExtendsThere)
{
    // Type 0 with technique 1 uses a power curve. Its cumulative drift and deposit are zero at the
    // source and behind it.
    const TSituation raised = nlSituation(0, 1);
    EXPECT_EQ(CumulativeDrift(raised.Crop, 0.0), 0.0);
    EXPECT_EQ(CumulativeDrift(raised.Crop, -1.0), 0.0);
    EXPECT_EQ(Deposit(raised.Crop, -0.5), 0.0);
    const TSituation conventional = nlSituation(0, 0);
    // The conventional curve keeps going behind the source, with a finite negative cumulative
    // value.
    const double below = CumulativeDrift(conventional.Crop, -1.0);
    EXPECT_TRUE(std::isfinite(below));
    EXPECT_LT(below, 0.0);
    TCropRec limit;
    limit.CurveCode = curvePower;
    limit.CurveCoef = {0.0, 0.0, 1.0, 0.0};
    // MeanDrift returns 1/(e - 1) over [1, e], a width of e - 1, so the integral of these
    // coefficients over that interval is 1.
    EXPECT_NEAR(MeanDrift(limit, 1.0, std::exp(1.0)), 1.0 / (std::exp(1.0) - 1.0), 1e-15);
}

TEST(NlScenarios, driftOnTheDutchDitchForEverySituation)
{
    struct Row { int type; int technique; double a, b, c, d; double sw; const char *swText;
                 double btb; const char *btbText; };
    // In every row B - A = 1.5, C - B = 1 and D - A = 4. Surface water drift is the mean over [B,
    // C] and bank-to-bank drift the mean over [A, D], as the range texts checked below confirm.
    const Row rows[] = {
        {0, 0, 0.625, 2.125, 3.125, 4.625, 2.235196, " 2.2", 6.422746, " 6.4"},
        {0, 1, 0.625, 2.125, 3.125, 4.625, 4.344150, " 4.3", 11.402099, " 11"},
        {0, 2, 0.625, 2.125, 3.125, 4.625, 0.274679, " 0.27", 5.758282, " 5.8"},
        {0, 3, 0.625, 2.125, 3.125, 4.625, 1.282736, " 1.3", 7.382183, " 7.4"},
        {0, 4, 1.375, 2.875, 3.875, 5.375, 0.864982, " 0.86", 1.597647, " 1.6"},
        {0, 5, 1.375, 2.875, 3.875, 5.375, 0.205863, " 0.21", 0.686390, " 0.69"},
        {1, 0, 1.25, 2.75, 3.75, 5.25, 1.076060, " 1.1", 2.054166, " 2.1"},
        {2, 0, 0.75, 2.25, 3.25, 4.75, 2.146282, " 2.1", 6.773576, " 6.8"},
        {3, 0, 0.5, 2.0, 3.0, 4.5, 5.830951, " 5.8", 8.320555, " 8.3"},
        {4, 0, 3.0, 4.5, 5.5, 7.0, 6.815558, " 6.8", 7.492832, " 7.5"},
        {5, 0, 3.0, 4.5, 5.5, 7.0, 17.038896, " 17", 18.732081, " 19"},
        {6, 0, 0.5, 2.0, 3.0, 4.5, 1.749827, " 1.7", 3.080763, " 3.1"},
    };
    const WorkingCropTable working = PrepareNLScenarios();
    for (const Row &r : rows) {
        TSituation s;
        OpenScenario(s, Family::Nl);
        SelectWaterBody(s, PrepareWaterBodies(Family::Nl).at(0));
        const RangeTexts ranges = AssembleNL(s, working, r.type, r.technique);
        SCOPED_TRACE(s.Crop.CropType + " / " + s.Crop.ApplicationType);
        const Geometry g = driftGeometry(s);
        EXPECT_DOUBLE_EQ(g.A, r.a);
        EXPECT_DOUBLE_EQ(g.B, r.b);
        EXPECT_DOUBLE_EQ(g.C, r.c);
        EXPECT_DOUBLE_EQ(g.D, r.d);
        EXPECT_NEAR(s.SurfaceWaterDrift, r.sw, 1e-6);
        EXPECT_NEAR(s.BankToBankDrift, r.btb, 1e-6);
        EXPECT_EQ(displayDrift(s.SurfaceWaterDrift), r.swText);
        EXPECT_EQ(displayDrift(s.BankToBankDrift), r.btbText);
        EXPECT_EQ(ranges.surfaceWater, rangeText(r.b, r.c));
        EXPECT_EQ(ranges.bankToBank, rangeText(r.a, r.d));
        EXPECT_TRUE(ranges.computed);
        EXPECT_EQ(s.DriftCase, caseNlRefined);
        EXPECT_EQ(s.Crop.CropStage, "undefined");
        EXPECT_EQ(s.Crop.CropEquiv, s.Crop.CropType);
        EXPECT_EQ(s.Crop.ActualHeight, s.Crop.EquivHeight);
        // Only types 4 and 5, the fruit tree rows, measure from the last crop row; all other types
        // measure from the last nozzle.
        EXPECT_EQ(s.CropMode, r.type == 4 || r.type == 5 ? fromLastCropRow : fromLastNozzle);
    }
    EXPECT_EQ(rangeText(0.625, 4.625), "[0.625 - 4.625 m]");
}

TEST(FocusScenarios, useTheReferenceRecordAndShowDistancesFromTheCropEdge)
{
    TSituation s;
    OpenScenario(s, Family::Focus);
    SelectWaterBody(s, PrepareWaterBodies(Family::Focus).at(0));
    // Winter cereals use the cereals reference record (0.5 m) while keeping their own 0.8 m
    // height. The ranges shown differ from the internal geometry, whose A is 0.75 where the shown
    // bank-to-bank range starts at 0.5.
    const FocusAssembly winter = AssembleFocus(s, 1, 0, true);
    ASSERT_TRUE(winter.hasEquivalent);
    EXPECT_EQ(winter.ranges.bankToBank, "[0.500 - 2.500 m]");
    EXPECT_EQ(winter.ranges.surfaceWater, "[1.000 - 2.000 m]");
    EXPECT_DOUBLE_EQ(driftGeometry(s).A, 0.75);
    EXPECT_EQ(displayDrift(s.SurfaceWaterDrift), " 10");
    EXPECT_EQ(displayDrift(s.BankToBankDrift), " 11");
    EXPECT_EQ(s.DriftCase, caseFocusStandard);
    EXPECT_EQ(s.Crop.CropType, "cereals, winter");
    EXPECT_EQ(s.Crop.CropEquiv, "cereals");
    EXPECT_EQ(s.Crop.ActualHeight, 0.8);
    EXPECT_EQ(s.Crop.EquivHeight, 0.5);
    ASSERT_TRUE(winter.message.has_value());
    EXPECT_EQ(winter.message->text, "Best fitting crop: cereals");
    EXPECT_EQ(winter.message->severity, Severity::Information);
    EXPECT_TRUE(winter.message->beep);

    const TSituation grass = focusSituation(5, 0, 1);
    EXPECT_DOUBLE_EQ(driftGeometry(grass).A, 0.75);
    EXPECT_EQ(displayDrift(grass.SurfaceWaterDrift), " 2.1");
    EXPECT_EQ(displayDrift(grass.BankToBankDrift), " 2.9");

    const TSituation potatoes = focusSituation(14, 4, 0);
    EXPECT_EQ(potatoes.Crop.EdgeToBank, 1.5);
    EXPECT_EQ(potatoes.Crop.CropFreeZone, 2.125);
    EXPECT_EQ(potatoes.DriftCase, caseFocusExtended);
    EXPECT_EQ(potatoes.Crop.ApplicationType, "+drift reducing nozzles");

    // Real case for the display rule: drift just below 1 shown as 1.00.
    const TSituation pond = focusSituation(1, 0, 2);
    EXPECT_NEAR(pond.BankToBankDrift, 0.996796, 1e-6);
    EXPECT_EQ(displayDrift(pond.BankToBankDrift), " 1.00");
}

TEST(FocusScenarios, potatoSupplementOnlyForPotatoAndDriftReducingNozzles)
{
    // For these potato crops, only techniques 4 and 5 (the drift reducing nozzle options) add 0.75
    // m to the reference EdgeToBank.
    for (int crop : {4, 14, 20, 26}) {
        for (int n = 0; n < 6; ++n) {
            const TSituation s = focusSituation(crop, n, 0);
            const double expected =
                focusCrops[static_cast<std::size_t>(crop)].EdgeToBank + (n >= 4 ? 0.75 : 0.0);
            EXPECT_DOUBLE_EQ(s.Crop.EdgeToBank, expected) << crop << " " << n;
        }
    }
    const TSituation bulb = focusSituation(19, 0, 0);
    EXPECT_DOUBLE_EQ(bulb.Crop.EdgeToBank, 0.5);
    EXPECT_DOUBLE_EQ(driftGeometry(bulb).A, 0.25);
    const WorkingCropTable working = PrepareNLScenarios();
    // The NL working table carries the same kind of supplement: flower bulbs at 1.5 m, and the
    // last potato technique at 0.875 m.
    EXPECT_DOUBLE_EQ(working[1][0].EdgeToBank, 1.5);
    EXPECT_DOUBLE_EQ(working[0][5].EdgeToBank, 0.875);
}

TEST(FocusScenarios, cropsWithoutEquivalentGiveNoDrift)
{
    int count = 0;
    for (int k = 0; k < static_cast<int>(focusCrops.size()); ++k) {
        const TFocusCrop &f = focusCrops[static_cast<std::size_t>(k)];
        if (f.EquivCrop >= 0)
            continue;
        ++count;
        TSituation s;
        OpenScenario(s, Family::Focus);
        SelectWaterBody(s, PrepareWaterBodies(Family::Focus).at(1));
        // Assembling crop 0 first makes the switch to crop k a change, and only a change returns a
        // message. Assembling k again with false returns none.
        AssembleFocus(s, 0, 0, false);
        const FocusAssembly changed = AssembleFocus(s, k, 0, true);
        EXPECT_FALSE(changed.hasEquivalent);
        // With no equivalent, both drifts are reset to 0 and the curve type is cleared. The crop
        // record keeps the table's name, height and edge distance.
        EXPECT_EQ(s.SurfaceWaterDrift, 0.0);
        EXPECT_EQ(s.BankToBankDrift, 0.0);
        EXPECT_EQ(s.Crop.CropType, f.CropName);
        EXPECT_EQ(s.Crop.CropStage, "undefined");
        EXPECT_EQ(s.Crop.ActualHeight, f.CropHeight);
        EXPECT_EQ(s.Crop.EdgeToBank, f.EdgeToBank);
        EXPECT_EQ(s.Crop.CurveType, "");
        ASSERT_TRUE(changed.message.has_value());
        EXPECT_EQ(changed.message->text,
                  "No best fitting crop available.\r\nCrop is too high (>1m) to estimate spray drift.");
        EXPECT_EQ(changed.message->severity, Severity::Error);
        EXPECT_FALSE(AssembleFocus(s, k, 0, false).message.has_value());
        EXPECT_EQ(focusTechniqueList(k, true), std::vector<std::string>{"(undef)"});
        EXPECT_FALSE(focusTechniqueListEnabled(k, true));
    }
    EXPECT_EQ(count, 13);
}

TEST(FocusScenarios, techniqueListFollowsTheExtendedSwitch)
{
    // With the extended switch off, only "conventional" is offered and the list is disabled. A
    // crop with a single technique stays disabled even when the switch is on.
    EXPECT_EQ(focusTechniqueList(14, false), std::vector<std::string>{"conventional"});
    EXPECT_EQ(focusTechniqueList(14, true).size(), 6U);
    EXPECT_EQ(focusTechniqueList(14, true)[3], "+raised boom & air assist.");
    EXPECT_TRUE(focusTechniqueListEnabled(14, true));
    EXPECT_FALSE(focusTechniqueListEnabled(14, false));
    EXPECT_EQ(focusTechniqueList(1, true).size(), 1U);
    EXPECT_FALSE(focusTechniqueListEnabled(1, true));
    EXPECT_EQ(nlTechniqueList(PrepareNLScenarios(), 0).size(), 6U);
    EXPECT_EQ(nlTechniqueList(PrepareNLScenarios(), 4), std::vector<std::string>{"conventional"});
}

TEST(FocusScenarios, openingResetsWhatTheNlWindowLeft)
{
    TSituation s = nlSituation(4, 0);
    ASSERT_EQ(s.CropMode, fromLastCropRow);
    // Opening FOCUS clears the water body to a default record and sets the standard case.
    // AssembleFocus then replaces the fromLastCropRow mode left by NL type 4 with fromLastNozzle.
    OpenScenario(s, Family::Focus);
    EXPECT_EQ(s.WaterBody, TWaterBodyRec{});
    EXPECT_EQ(s.DriftCase, caseFocusStandard);
    SelectWaterBody(s, PrepareWaterBodies(Family::Focus).at(0));
    AssembleFocus(s, 14, 0, false);
    EXPECT_EQ(s.CropMode, fromLastNozzle);
    EXPECT_EQ(s.WaterBody.WaterBodyType, "ditch (FOCUS-like)");
}

TEST(CtbScenarios, stagesPickTheDriftAndTheStageText)
{
    TSituation s;
    OpenScenario(s, Family::Ctb);
    EXPECT_EQ(s.DriftCase, caseCtb);
    // The bool selects the leafless or in-leaf row for fruit trees. Row 3 has no stage, so it
    // reports "undefined" either way. CTB runs leave bank-to-bank drift at 0.
    AssembleCTB(s, 5, true);
    EXPECT_EQ(s.Crop.CropType, "fruit trees; conventional");
    EXPECT_EQ(s.Crop.CropStage, "leafless");
    EXPECT_EQ(s.SurfaceWaterDrift, 17.0);
    AssembleCTB(s, 8, false);
    EXPECT_EQ(s.Crop.CropStage, "in leaf");
    EXPECT_EQ(displayDrift(s.SurfaceWaterDrift), " 3.4");
    AssembleCTB(s, 3, true);
    EXPECT_EQ(s.Crop.CropStage, "undefined");
    EXPECT_EQ(s.SurfaceWaterDrift, 2.8);
    EXPECT_EQ(s.BankToBankDrift, 0.0);
    EXPECT_EQ(driftCaseText(s.DriftCase), "CTB table");
}
