#pragma once

#include "driftcalc/model/Message.h"
#include "driftcalc/model/Situation.h"

#include <string>

namespace qvr {

/// How a crop-free zone search ended.
enum class ZoneOutcome {
    Found,        ///< zone >= 0, shown with 3 decimals
    NotNecessary, ///< zone < 0: even the last row at the top of the bank meets the limit
    TooFar,       ///< not met within 25 m; shown as ">" and the zone at 26 m with 1 decimal
};

/// Result of a crop-free zone search.
struct ZoneResult
{
    ZoneOutcome outcome = ZoneOutcome::Found;
    double zone = 0.0;   ///< zone (m) at the final trial distance
    double x = 0.0;      ///< final trial distance from the curve origin to the near water edge (m)
    double drift = 0.0;  ///< surface-water drift at x
    std::string text;    ///< as shown: " 1.785", " < 0" or ">24.6"
    Messages messages;   ///< in the order the window shows them
    int evaluations = 0; ///< number of drift evaluations
};

inline constexpr const char *hangsOverText = "Edge of crop hangs over top of bank.";
inline constexpr const char *noZoneNecessaryText =
    "No crop free zone necessary:\r\neven last row at top of bank\r\ngives sufficiently low drift.";
inline constexpr const char *invalidLimitText =
    "Enter a valid drift value first\r\n(i.e. floating point value)";

/// Surface-water drift S(x) of the situation with the near water edge at x (m).
double surfaceDriftAt(const TSituation &situation, double x);

/// Crop-free zone (m) that corresponds to the trial distance x.
double zoneFor(const TSituation &situation, double x);

/// Searches the crop-free zone that keeps the surface-water drift below `limit` (% of the applied
/// dosage), in steps of 1, 0.1 and 0.01 m. The situation is not changed.
ZoneResult CalculateZone(const TSituation &situation, double limit);

} // namespace qvr
