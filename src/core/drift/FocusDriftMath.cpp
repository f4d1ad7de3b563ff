/*
 * Evaluates the piecewise power-law drift curve and derives the window's results from it. Point
 * drift uses driftAt. The mean over the water surface is the integral of the curve divided by the
 * width. Mass loading and concentration then follow by unit conversion.
 */
#include "core/drift/FocusDriftMath.h"

#include <cmath>

namespace keldar::drift {
namespace {

/// The integral of factor * x^exponent from `from` to `to` (both > 0).
double powerIntegral(double factor, double exponent, double from, double to)
{
    const double e1 = exponent + 1.0;
    // An exponent of -1 has no power antiderivative. For example, 2 x^-1 from 1 to 4 gives 2 ln 4,
    // about 2.77.
    if (std::fabs(e1) < 1e-12) {
        return factor * std::log(to / from);
    }
    return factor * (std::pow(to, e1) - std::pow(from, e1)) / e1;
}

} // namespace

double driftAt(double distanceM, const RegressionParameters &regression, double hingeM)
{
    if (distanceM >= hingeM) {
        return regression.c * std::pow(distanceM, regression.d);
    }
    return regression.a * std::pow(distanceM, regression.b);
}

std::optional<double> areicMeanDrift(double nearM, double widthM,
                                     const RegressionParameters &regression, double hingeM)
{
    if (!(widthM > 0.0) || !(nearM > 0.0)) {
        return std::nullopt;
    }
    const double farM = nearM + widthM;
    double total = 0.0;
    // The hinge counts as beyond the far edge even when it lies up to 1 mm before it, so the whole
    // surface then uses A x^B.
    if (hingeM + 0.001 > farM) {
        total = powerIntegral(regression.a, regression.b, nearM, farM);
    } else if (nearM > hingeM) {
        total = powerIntegral(regression.c, regression.d, nearM, farM);
    } else {
        // The hinge lies on the water surface (hinge >= near > 0).
        total = powerIntegral(regression.a, regression.b, nearM, hingeM) +
                powerIntegral(regression.c, regression.d, hingeM, farM);
    }
    // Dividing by the width turns the integral into the mean deposition in %.
    const double mean = total / (farM - nearM);
    if (!std::isfinite(mean)) {
        return std::nullopt;
    }
    return mean;
}

double massLoadingMgPerM2(double rateGPerHa, double meanDriftPercent)
{
    // 1 g/ha is 0.1 mg/m², and the drift is a percentage. So 100 g/ha at 2.5 % gives 100 × 2.5 /
    // 1000 = 0.25 mg/m².
    return rateGPerHa * meanDriftPercent / 1000.0;
}

std::optional<double> concentrationUgPerL(double massLoadingMgPerM2, double depthM)
{
    if (!(depthM > 0.0)) {
        return std::nullopt;
    }
    // mg/m² over m gives mg/m³, which equals µg/L. For example, 0.25 mg/m² over 0.3 m gives about
    // 0.833 µg/L.
    return massLoadingMgPerM2 / depthM;
}

} // namespace keldar::drift
