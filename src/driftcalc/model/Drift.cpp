/*
 * Computes spray-drift deposits from a crop's fitted drift curve and averages them over the
 * cross-section of a water body. Deposit gives the point value and CumulativeDrift its closed-form
 * antiderivative. MeanDrift and StripDrift divide antiderivative differences by the strip width.
 * driftGeometry places the bank and water edges by distance from the spray source, and
 * shownGeometry gives the distances for display. WidthAveragedDrift uses both to write the two
 * drifts into the situation.
 */
#include "driftcalc/model/Drift.h"

#include "driftcalc/model/Format.h"

#include <cmath>
#include <limits>

namespace qvr {

namespace {

// Integral from 0 to x of c·e^(-k t), so it is 0 at x = 0; the k = 0 branch avoids dividing by
// zero. Example: c = 10, k = 0.5, x = 2 gives 20·(1 - e^-1) ≈ 12.64.
double expTerm(double c, double k, double x)
{
    // (c/k)(1 - e^(-k x)); its limit c*x for k = 0.
    if (k == 0.0)
        return c * x;
    return c / k * (1.0 - std::exp(-k * x));
}

} // namespace

bool isKnownCurve(std::int32_t curveCode)
{
    return curveCode == curveDoubleExponential || curveCode == curvePower;
}

double Deposit(const TCropRec &crop, double x)
{
    const auto &c = crop.CurveCoef;
    switch (crop.CurveCode) {
    case curveDoubleExponential:
        return c[0] * std::exp(-c[1] * x) + c[2] * std::exp(-c[3] * x);
    case curvePower:
        // e^c0 · x^-c2; the x > 0 guard keeps pow away from 0 raised to a negative power. Example:
        // c0 = ln 10, c2 = 1, x = 4 gives 2.5.
        return x > 0.0 ? std::exp(c[0]) * std::pow(x, -c[2]) : 0.0;
    default:
        return 0.0;
    }
}

double CumulativeDrift(const TCropRec &crop, double x)
{
    const auto &c = crop.CurveCoef;
    switch (crop.CurveCode) {
    case curveDoubleExponential:
        return expTerm(c[0], c[1], x) + expTerm(c[2], c[3], x);
    case curvePower: {
        if (x <= 0.0)
            return 0.0;
        // x^(1-c2)/(1-c2) is the antiderivative of x^-c2; at c2 = 1 it becomes the logarithm.
        const double exponent = 1.0 - c[2];
        if (exponent == 0.0)
            return std::exp(c[0]) * std::log(x);
        return std::exp(c[0]) * std::pow(x, exponent) / exponent;
    }
    default:
        return 0.0;
    }
}

double MeanDrift(const TCropRec &crop, double x1, double x2)
{
    // Zero width would divide by zero, so the point deposit, the limit of the mean, is used.
    if (x2 == x1)
        return Deposit(crop, x1);
    return (CumulativeDrift(crop, x2) - CumulativeDrift(crop, x1)) / (x2 - x1);
}

double StripDrift(const TCropRec &crop, double x, double width)
{
    // CumulativeDrift returns 0 for x <= 0, so without this branch the quotient would be finite
    // even though the integral diverges.
    if (crop.CurveCode == curvePower && crop.CurveCoef[2] >= 1.0 && x <= 0.0)
        return std::numeric_limits<double>::infinity();
    return MeanDrift(crop, x, x + width);
}

Geometry driftGeometry(const TSituation &situation)
{
    const TCropRec &crop = situation.Crop;
    const TWaterBodyRec &water = situation.WaterBody;
    Geometry g;
    // Example: NozzleToEdge 0.5, EdgeToBank 0.125, BankWidth 1, SurfaceWidth 2 give A 0.625, B
    // 1.625, C 3.625, D 4.625.
    g.A = situation.CropMode == fromLastCropRow ? crop.RowToEdge + crop.EdgeToBank
                                                : crop.NozzleToEdge + crop.EdgeToBank;
    g.B = g.A + water.BankWidth;
    g.C = g.B + water.SurfaceWidth;
    g.D = g.C + water.BankWidth;
    return g;
}

Geometry shownGeometry(const TSituation &situation)
{
    if (situation.DriftCase != caseFocusStandard && situation.DriftCase != caseFocusExtended)
        return driftGeometry(situation);
    const TWaterBodyRec &water = situation.WaterBody;
    Geometry g;
    g.A = situation.Crop.EdgeToBank;
    g.B = g.A + water.BankWidth;
    g.C = g.B + water.SurfaceWidth;
    g.D = g.C + water.BankWidth;
    return g;
}

std::string rangeText(double from, double to)
{
    return "[" + formatLength(from) + " - " + formatLength(to) + " m]";
}

RangeTexts WidthAveragedDrift(TSituation &situation)
{
    // Drifts use driftGeometry, while the range texts use the shown distances.
    const Geometry g = driftGeometry(situation);
    const Geometry shown = shownGeometry(situation);
    RangeTexts texts;
    texts.bankToBank = rangeText(shown.A, shown.D);
    texts.surfaceWater = rangeText(shown.B, shown.C);
    if (!isKnownCurve(situation.Crop.CurveCode)) {
        situation.BankToBankDrift = 0.0;
        situation.SurfaceWaterDrift = 0.0;
        return texts;
    }
    const TWaterBodyRec &water = situation.WaterBody;
    // The integral over A..D is divided by the water body's BankToBankWidth; a zero width falls
    // back to the deposit at A.
    situation.BankToBankDrift =
        water.BankToBankWidth > 0.0
            ? (CumulativeDrift(situation.Crop, g.D) - CumulativeDrift(situation.Crop, g.A)) /
                  water.BankToBankWidth
            : Deposit(situation.Crop, g.A);
    situation.SurfaceWaterDrift =
        water.SurfaceWidth > 0.0
            ? (CumulativeDrift(situation.Crop, g.C) - CumulativeDrift(situation.Crop, g.B)) /
                  water.SurfaceWidth
            : Deposit(situation.Crop, g.B);
    texts.computed = true;
    return texts;
}

} // namespace qvr
