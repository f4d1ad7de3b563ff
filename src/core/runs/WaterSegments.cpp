/*
 * Turns a water body's total length and segment length into the count of water-layer segments, and
 * rejects counts above maxWaterSegments with an error naming both lengths.
 */
#include "core/runs/WaterSegments.h"

#include "core/shell/Errors.h"

#include <cmath>

namespace keldar::runs {

int waterSegmentCount(double totalLengthM, double segmentLengthM)
{
    if (!(segmentLengthM > 0.0) || !std::isfinite(segmentLengthM) ||
        !std::isfinite(totalLengthM)) {
        return 0;
    }
    // nearbyint follows the default rounding mode: to nearest, ties to even.
    const double n = std::nearbyint(std::nearbyint(totalLengthM) / segmentLengthM);
    // Written negated so that an infinite quotient from a tiny segment length also throws; for
    // example, 1000.4 m in 30 m segments gives 1000 / 30 = 33.33, so 33.
    if (!(n <= maxWaterSegments)) {
        throw Error(QStringLiteral("A water body of %1 m with segments of %2 m would have %3 "
                                   "segments; at most %4 are possible. Correct the segment length "
                                   "of the water body.")
                        .arg(totalLengthM)
                        .arg(segmentLengthM)
                        .arg(n, 0, 'g', 12)
                        .arg(maxWaterSegments));
    }
    // A negative total length gives a negative count, which is returned as 0.
    return n < 0 ? 0 : static_cast<int>(n);
}

} // namespace keldar::runs
