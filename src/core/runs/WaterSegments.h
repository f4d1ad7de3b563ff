#pragma once

#include <QString>

namespace keldar::runs {

/// The most water-layer segments a water body may have. The segments dialog offers up to 100;
/// a larger count can only come from a damaged or hand-edited water body, and would mean as
/// many rows per run.
constexpr int maxWaterSegments = 1000;

/// nx, the number of water-layer segments: `TotalLength` rounded to an integer, divided by
/// `SegmentLength`, rounded to an integer; both roundings go to the nearest integer, ties to
/// even. 0 when the segment length is not positive or a length is not finite. Throws
/// keldar::Error naming the lengths when the count exceeds maxWaterSegments.
int waterSegmentCount(double totalLengthM, double segmentLengthM);

} // namespace keldar::runs
