#pragma once

namespace keldar::editors {

// The arithmetic of a water body's segments. The number of segments is not stored: the segment
// length is, as the total length divided by the number. Roundings take halves to the even
// neighbour, as the segment lists of a run do.

/// The most segments a water body may have in the segments window.
constexpr int maxSegments = 100;

/// The number of segments a window opens with: the total length divided by the segment length,
/// rounded, at least 1 (1 when the segment length is 0). Not clamped to `maxSegments`.
int segmentsOnOpen(double totalLengthM, double segmentLengthM);

/// The number of segments for a typed segment length, rounded and kept within 1 and
/// `maxSegments`; 0 when the length is 0 (nothing changes then).
int segmentsForLength(double totalLengthM, double segmentLengthM);

/// The segment length of `segments` segments (unrounded).
double segmentLength(double totalLengthM, int segments);

} // namespace keldar::editors
