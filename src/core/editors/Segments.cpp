#include "core/editors/Segments.h"

#include <algorithm>
#include <cmath>

namespace keldar::editors {

namespace {

/// To the nearest whole number, halves to the even neighbour (the default rounding mode); 0 for
/// values that are not finite.
double roundHalfEven(double value)
{
    return std::isfinite(value) ? std::nearbyint(value) : 0.0;
}

} // namespace

int segmentsOnOpen(double totalLengthM, double segmentLengthM)
{
    if (segmentLengthM == 0) {
        return 1;
    }
    const double n = roundHalfEven(totalLengthM / segmentLengthM);
    return n < 1 ? 1 : static_cast<int>(std::min(n, 1.0e9));
}

int segmentsForLength(double totalLengthM, double segmentLengthM)
{
    if (segmentLengthM == 0) {
        return 0;
    }
    const double n = roundHalfEven(totalLengthM / segmentLengthM);
    return static_cast<int>(std::clamp(n, 1.0, double(maxSegments)));
}

double segmentLength(double totalLengthM, int segments)
{
    return totalLengthM / segments;
}

} // namespace keldar::editors
