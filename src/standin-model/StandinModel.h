#pragma once

#include "RunSetup.h"
#include "Simulation.h"

#include <ostream>
#include <string>
#include <vector>

namespace keldar::standin {

/// Exit codes of keldar_focus.
inline constexpr int exitNormal = 0;
inline constexpr int exitRunError = 1; ///< the ".err" file says why; no normal end line
inline constexpr int exitUsage = 2;    ///< no usable RunID: nothing is written

/// Runs the stand-in model for `runId` in `folder`: reads "<padded RunID>.txw" and its meteo
/// file, writes the output files, ".sum" and ".err". Messages that cannot go into ".err" are
/// written to `messages`. Returns one of the exit codes above.
int runModel(const std::string &folder, const std::string &runId, std::ostream &messages);

/// Hourly concentrations at the report segment, for the summary.
struct ObservedSeries
{
    Hour start = 0;
    std::vector<double> waterUgPerL;     ///< total concentration in the water layer
    std::vector<double> sedimentUgPerKg; ///< content of the sediment top layer per dry mass
};

/// Lines of the ".sum" file.
std::vector<std::string> summaryLines(const RunSetup &setup, const Simulation &simulation,
                                      const ObservedSeries &series);

} // namespace keldar::standin
