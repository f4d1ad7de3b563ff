#pragma once

#include "core/graphs/GraphLoaders.h"

#include <QString>
#include <optional>

namespace keldar::txw {
struct RunInput;
}

namespace keldar::graphs {

/// The texts that identify a run on printed and exported graphs.
struct RunIdentification
{
    QString project;
    QString location;
    QString runId;
    QString waterBody;
    QString substance;
    QString crop;
};

/// Everything the graph windows need to know about the run they show, taken from that run's own
/// records (not from whatever rows happen to be current), so a compared run is described and
/// scaled correctly too.
struct RunContext
{
    RunOutput output;                   ///< file, pond flag and factors of the loaders
    std::optional<double> totalLength;  ///< WaterBodies.TotalLength (m); nothing without a record
    RunIdentification identification;
};

/// The context of the run described by `input`: its output files in the run-files folder (see
/// runFileFor), the pond flag, ConcSuspSolid of its water body, Porosity and BulkDensity of the
/// building block of its sediment's top layer (neutral factors 1 when there is none).
RunContext runContextOf(const txw::RunInput &input);

} // namespace keldar::graphs
