#pragma once

#include "driftcalc/model/Situation.h"

#include <string>

namespace qvr {

/// True for the curve codes this calculator knows (double exponential and power).
bool isKnownCurve(std::int32_t curveCode);

/// Deposit f(x) of the crop's drift curve at distance x (m) from the spray source, in % of the
/// applied dosage. The power curve is 0 at and behind the source.
double Deposit(const TCropRec &crop, double x);

/// Antiderivative I(x) of the crop's drift curve, in closed form (see Deposit). Unknown curve
/// codes give 0.
double CumulativeDrift(const TCropRec &crop, double x);

/// Mean deposit over the strip [x1, x2] (m), (I(x2) - I(x1)) / (x2 - x1). A strip of width 0
/// gives the deposit at x1.
double MeanDrift(const TCropRec &crop, double x1, double x2);

/// Mean deposit on a strip of the given width whose near edge lies at x. Unlike MeanDrift, a
/// power curve whose integral diverges at the source (exponent >= 1) gives +infinity when the
/// strip starts at or behind the source, since its drift there is unbounded.
double StripDrift(const TCropRec &crop, double x, double width);

/// Cross-section distances (m) measured from the spray source: A top of near bank, B and C the
/// water edges, D top of far bank.
struct Geometry
{
    double A = 0.0;
    double B = 0.0;
    double C = 0.0;
    double D = 0.0;
};

/// Distances the drifts are computed from (by the situation's crop mode).
Geometry driftGeometry(const TSituation &situation);

/// Distances as shown: from the crop edge for the FOCUS-like cases, otherwise driftGeometry.
Geometry shownGeometry(const TSituation &situation);

/// The two range texts of a width-averaged drift ("[0.625 - 4.625 m]").
struct RangeTexts
{
    std::string bankToBank;   ///< A to D
    std::string surfaceWater; ///< B to C
    bool computed = false;    ///< false when the curve code is unknown (drifts set to 0)
};

/// "[" a " - " b " m]" with 3 decimals.
std::string rangeText(double from, double to);

/// Sets both drifts of the situation from its crop's curve and water body and returns the range
/// texts.
RangeTexts WidthAveragedDrift(TSituation &situation);

} // namespace qvr
