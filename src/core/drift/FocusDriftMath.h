#pragma once

#include "core/drift/FocusDriftData.h"

#include <optional>

namespace keldar::drift {

/// Drift deposition in % of the application rate at `distanceM` from the crop edge:
/// C x^D from the hinge `hingeM` on (a point exactly at the hinge included), A x^B before it.
double driftAt(double distanceM, const RegressionParameters &regression, double hingeM);

/// The mean drift deposition (%) over a water surface from the near edge `nearM` to
/// nearM + `widthM`, integrating the curve piecewise around the hinge: wholly before it when
/// hinge + 0.001 m lies beyond the far edge, wholly after it when the near edge lies beyond the
/// hinge, else split at the hinge. An exponent of -1 uses the logarithmic integral. Nothing for a
/// width or near distance of 0 or less, or a result that is not a finite number.
std::optional<double> areicMeanDrift(double nearM, double widthM,
                                     const RegressionParameters &regression, double hingeM);

/// Mass loading in mg per m² of water surface: rate (g ai/ha) × mean drift (%) / 1000.
double massLoadingMgPerM2(double rateGPerHa, double meanDriftPercent);

/// Nominal concentration in µg/L: mass loading (mg/m²) / depth (m); nothing for a depth of 0
/// or less.
std::optional<double> concentrationUgPerL(double massLoadingMgPerM2, double depthM);

} // namespace keldar::drift
