#pragma once

#include "core/graphs/ModelTime.h"
#include "core/graphs/OutputFile.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace keldar::graphs {

/// What a synthetic output file holds.
struct SyntheticOptions
{
    int segments = 10; ///< water segments (.cwa), sediment layers (.cs#), sampling points (.dat)
    int hours = 24;    ///< simulated hours, one output time per hour
    std::uint64_t seed = 1;
    ModelTime start = 0; ///< first output time minus one hour; 0 means 1 January 1981 00:00
    int fileNumber = 1;  ///< the digit of ".db#" and ".cs#" files (position of the segment)
    bool sedimentMeasures = false; ///< .dat: sediment instead of water
};

/// Writes a realistic file of `kind` in the model's layout (CR LF line ends, a preamble, the
/// header block, the data, a blank line and a trailer where the model writes one): cumulative
/// mass balances, drift and drainage peaks that decay, segment distances every 10 m. Values are
/// deterministic for a seed. Returns the number of bytes written; throws IoError.
qint64 writeSyntheticOutput(OutputKind kind, const QString &path, const SyntheticOptions &options);

/// The kind named by a file extension as used by the command line ("hyb", "db3", "cs1",
/// "dat" for measured water data, "sdat" for measured sediment data).
std::optional<OutputKind> syntheticKindOf(const QString &name, bool &sedimentMeasures,
                                          int &fileNumber);

} // namespace keldar::graphs
