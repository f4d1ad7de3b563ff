#include "driftcalc/model/Zone.h"

#include "driftcalc/model/Drift.h"
#include "driftcalc/model/Format.h"

namespace qvr {

double surfaceDriftAt(const TSituation &situation, double x)
{
    return StripDrift(situation.Crop, x, situation.WaterBody.SurfaceWidth);
}

double zoneFor(const TSituation &situation, double x)
{
    const TCropRec &crop = situation.Crop;
    return x - crop.NozzleToEdge - crop.EdgeToBank + crop.CropFreeZone -
           situation.WaterBody.BankWidth;
}

ZoneResult CalculateZone(const TSituation &situation, double limit)
{
    ZoneResult result;
    // Every trial position is a whole number of hundredths of a metre, so the steps do not pile
    // up rounding errors.
    auto driftAt = [&](int hundredths) {
        ++result.evaluations;
        result.x = hundredths / 100.0;
        result.drift = surfaceDriftAt(situation, result.x);
        return result.drift;
    };

    // Phase 1: whole metres.
    int i = 0;
    for (; i <= 25; ++i) {
        if (driftAt(100 * i) < limit)
            break;
    }
    if (i > 25) {
        driftAt(2600);
        result.outcome = ZoneOutcome::TooFar;
        result.zone = zoneFor(situation, result.x);
        result.text = ">" + formatFixed(result.zone, 1);
        return result;
    }

    // Phase 2: tenths, from the last whole metre that did not meet the limit.
    const int start2 = 100 * (i - 1);
    int j = 0;
    for (; j <= 10; ++j) {
        if (driftAt(start2 + 10 * j) < limit)
            break;
    }
    if (j > 10) {
        result.messages.push_back(
            {Severity::Warning, "Unexpected calculation error (in phase 2)", true});
        j = 11;
    }

    // Phase 3: hundredths, from one tenth below where phase 2 stopped.
    const int start3 = start2 + 10 * (j - 1);
    int k = 0;
    for (; k <= 10; ++k) {
        if (driftAt(start3 + k) < limit)
            break;
    }
    if (k > 10)
        result.messages.push_back(
            {Severity::Warning, "Unexpected calculation error (in phase 3)", true});

    result.zone = zoneFor(situation, result.x);
    if (result.zone >= 0.0) {
        result.outcome = ZoneOutcome::Found;
        result.text = " " + formatLength(result.zone);
        if (situation.Crop.CropFreeZone - situation.Crop.EdgeToBank > result.zone)
            result.messages.push_back({Severity::Information, hangsOverText, true});
    } else {
        result.outcome = ZoneOutcome::NotNecessary;
        result.text = " < 0";
        result.messages.push_back({Severity::Information, noZoneNecessaryText, true});
    }
    return result;
}

} // namespace qvr
