/*
 * Tests CalculateZone, which searches for the position x where surface-water drift first falls
 * below a limit. It reports the outcome, the formatted zone text, messages and the number of
 * evaluations. allSituations lists every NL crop type with each of its techniques. It also lists
 * every FOCUS-like crop that has an NL equivalent, on each of three water bodies. The results are
 * checked against fixed cases and against a brute-force walk of surfaceDriftAt over a 0.01 m grid.
 */
#include "driftcalc/model/Drift.h"
#include "driftcalc/model/Format.h"
#include "driftcalc/model/Scenarios.h"
#include "driftcalc/model/Zone.h"

#include "Situations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace qvr;

namespace {

using test::focusSituation;
using test::nlSituation;

// FOCUS-like crops with a negative EquivCrop are skipped; the others take their technique count
// from the equivalent NL crop type.
std::vector<TSituation> allSituations()
{
    std::vector<TSituation> list;
    for (int i = 0; i < nlCropTypeCount; ++i)
        for (int n = 0; n < nlCropTypes[static_cast<std::size_t>(i)].techniques; ++n)
            list.push_back(nlSituation(i, n));
    for (int k = 0; k < static_cast<int>(focusCrops.size()); ++k) {
        const int e = focusCrops[static_cast<std::size_t>(k)].EquivCrop;
        if (e < 0)
            continue;
        for (int n = 0; n < nlCropTypes[static_cast<std::size_t>(e)].techniques; ++n)
            for (int w = 0; w < 3; ++w)
                list.push_back(focusSituation(k, n, w));
    }
    return list;
}

// Label for SCOPED_TRACE, so that a failure names the crop, application and water body.
std::string name(const TSituation &s)
{
    return s.Crop.CropType + " / " + s.Crop.ApplicationType + " / " + s.WaterBody.WaterBodyType;
}

} // namespace

TEST(Zone, searchesInSteps)
{
    // text is the formatted zone, x the search position where drift fell below the limit, and
    // hangsOver expects exactly one beeping message.
    struct Case { int type; int technique; double limit; const char *text; double x;
                  bool hangsOver; };
    const Case cases[] = {
        {0, 0, 1.0, " 1.785", 3.16, false},
        {0, 0, 0.5, " 4.965", 6.34, false},
        {0, 0, 5.0, " 0.125", 1.50, true},
        {0, 0, 0.04, " 23.125", 24.50, false},
        // Power curve: the strip at or behind the source has unbounded drift.
        {0, 1, 1.0, " 3.205", 4.58, false},
        {0, 1, 0.5, " 5.085", 6.46, false},
        {0, 1, 5.0, " 0.595", 1.97, true},
        // Fruit trees count from the last crop row; the zone keeps its formula.
        {4, 0, 1.0, " 12.270", 12.27, false},
    };
    for (const Case &c : cases) {
        const TSituation s = nlSituation(c.type, c.technique);
        const ZoneResult r = CalculateZone(s, c.limit);
        SCOPED_TRACE(name(s) + " L=" + std::to_string(c.limit));
        EXPECT_EQ(r.outcome, ZoneOutcome::Found);
        EXPECT_EQ(r.text, c.text);
        EXPECT_NEAR(r.x, c.x, 1e-12);
        // The drift reported at the found position must lie strictly below the limit.
        EXPECT_LT(r.drift, c.limit);
        if (c.hangsOver) {
            ASSERT_EQ(r.messages.size(), 1U);
            EXPECT_EQ(r.messages[0].text, "Edge of crop hangs over top of bank.");
            EXPECT_TRUE(r.messages[0].beep);
        } else {
            EXPECT_TRUE(r.messages.empty());
        }
    }
}

// These limits are never reached, so the outcome is TooFar with x fixed at 26.0 and a text that
// starts with ">".
TEST(Zone, tooFarShowsTheZoneAtTwentySixMetres)
{
    const TSituation potato = nlSituation(0, 0);
    for (double limit : {0.01, 0.035}) {
        const ZoneResult r = CalculateZone(potato, limit);
        EXPECT_EQ(r.outcome, ZoneOutcome::TooFar);
        EXPECT_EQ(r.text, ">24.6");
        EXPECT_TRUE(r.messages.empty());
        EXPECT_EQ(r.x, 26.0);
    }
    // Exact binary ties round away from zero.
    EXPECT_EQ(CalculateZone(nlSituation(3, 0), 0.001).text, ">24.3");
    EXPECT_EQ(CalculateZone(focusSituation(1, 0, 0), 0.001).text, ">25.3");
    EXPECT_EQ(CalculateZone(nlSituation(5, 0), 0.5).text, ">26.0");
}

TEST(Zone, noZoneNecessaryBelowZero)
{
    // A limit of 20 is already met at the start of the search, so no zone is needed and a beeping
    // message says so.
    const ZoneResult winter = CalculateZone(focusSituation(1, 0, 0), 20.0);
    EXPECT_EQ(winter.outcome, ZoneOutcome::NotNecessary);
    EXPECT_EQ(winter.text, " < 0");
    ASSERT_EQ(winter.messages.size(), 1U);
    EXPECT_EQ(winter.messages[0].text,
              "No crop free zone necessary:\r\neven last row at top of bank\r\ngives sufficiently "
              "low drift.");
    EXPECT_TRUE(winter.messages[0].beep);

    const ZoneResult bulb = CalculateZone(focusSituation(19, 0, 0), 60.0);
    EXPECT_EQ(bulb.outcome, ZoneOutcome::NotNecessary);
    // A NotNecessary result can still carry a negative x, here -0.22 m.
    EXPECT_NEAR(bulb.x, -0.22, 1e-12);
}

TEST(Zone, aZoneOfExactlyZeroIsAZoneNotNoZone)
{
    TSituation s = nlSituation(0, 0);
    const ZoneResult before = CalculateZone(s, 1.0);
    ASSERT_EQ(before.outcome, ZoneOutcome::Found);
    // A bank as wide as the zone was puts the zone at exactly 0 m (same x: the drift does not
    // depend on the bank).
    s.WaterBody.BankWidth =
        before.x - s.Crop.NozzleToEdge - s.Crop.EdgeToBank + s.Crop.CropFreeZone;
    const ZoneResult zero = CalculateZone(s, 1.0);
    EXPECT_EQ(zero.x, before.x);
    EXPECT_EQ(zero.zone, 0.0);
    EXPECT_EQ(zero.outcome, ZoneOutcome::Found);
    EXPECT_EQ(zero.text, " " + formatLength(0.0));
    for (const Message &m : zero.messages)
        EXPECT_EQ(m.text.find("No crop free zone necessary"), std::string::npos);
}

TEST(Zone, stopsAtTheFirstHundredthBelowTheLimitForRandomLimits)
{
    // The fixed seed makes the run repeatable; limits are drawn log-uniformly between 0.02 and 50.
    std::mt19937 random(20260212);
    std::uniform_real_distribution<double> logLimit(std::log(0.02), std::log(50.0));
    for (const TSituation &s : allSituations()) {
        for (int trial = 0; trial < 40; ++trial) {
            const double limit = std::exp(logLimit(random));
            const ZoneResult r = CalculateZone(s, limit);
            SCOPED_TRACE(name(s) + " L=" + std::to_string(limit));
            ASSERT_TRUE(r.messages.empty() || r.messages[0].text.find("Unexpected") ==
                                                  std::string::npos);
            // No search may need more than 49 drift evaluations.
            EXPECT_LE(r.evaluations, 49);
            if (r.outcome == ZoneOutcome::TooFar) {
                // TooFar is accepted only if drift at 25 m is still at or above the limit.
                EXPECT_GE(surfaceDriftAt(s, 25.0), limit);
                continue;
            }
            // x must lie on the 0.01 m grid.
            const long hundredths = std::lround(r.x * 100);
            EXPECT_NEAR(r.x, static_cast<double>(hundredths) / 100.0, 1e-12);
            EXPECT_LT(surfaceDriftAt(s, r.x), limit);
            // The grid point before is above the limit, unless the search started at -1.1 m.
            if (hundredths > -110) {
                EXPECT_GE(surfaceDriftAt(s, static_cast<double>(hundredths - 1) / 100.0), limit);
            }
            // Compare with a fine grid walked from the far end: the first point below the limit.
            long fine = -110;
            while (fine < 2600 && surfaceDriftAt(s, static_cast<double>(fine) / 100.0) >= limit)
                ++fine;
            // A fine walk that stops at once gives -110, the start of the search; std::max keeps
            // the expected value at that start.
            EXPECT_EQ(hundredths, std::max(fine, -110L));
        }
    }
}

TEST(Zone, ownDriftAsLimitGivesTheCurrentZone)
{
    for (const TSituation &s : allSituations()) {
        // Situations measured from the last crop row are skipped.
        if (s.CropMode == fromLastCropRow)
            continue;
        // With a limit just above the current drift, the zone found must equal the current
        // CropFreeZone or lie one hundredth beyond it.
        const ZoneResult r = CalculateZone(s, s.SurfaceWaterDrift * (1 + 1e-6));
        SCOPED_TRACE(name(s));
        EXPECT_GE(r.zone, s.Crop.CropFreeZone - 1e-9);
        EXPECT_LE(r.zone, s.Crop.CropFreeZone + 0.01 + 1e-9);
    }
}

TEST(Zone, leavesTheSituationAlone)
{
    const TSituation before = nlSituation(0, 0);
    TSituation copy = before;
    // CalculateZone must not change the situation: the copy still equals the original, stored
    // drift included.
    CalculateZone(copy, 1.0);
    EXPECT_EQ(copy, before);
    EXPECT_NEAR(copy.SurfaceWaterDrift, 2.235196, 1e-6);
}

TEST(Zone, endsForExtremeLimits)
{
    const TSituation s = nlSituation(0, 0);
    // A limit of 0 is never reached and stops as TooFar after 27 evaluations; a huge limit gives
    // NotNecessary at the search start of -1.1 m.
    const ZoneResult never = CalculateZone(s, 0.0);
    EXPECT_EQ(never.outcome, ZoneOutcome::TooFar);
    EXPECT_EQ(never.evaluations, 27);
    const ZoneResult negative = CalculateZone(s, -5.0);
    EXPECT_EQ(negative.outcome, ZoneOutcome::TooFar);
    const ZoneResult always = CalculateZone(s, 1e300);
    EXPECT_EQ(always.outcome, ZoneOutcome::NotNecessary);
    EXPECT_LE(always.evaluations, 49);
    EXPECT_NEAR(always.x, -1.1, 1e-12);
}
