/*
 * Builds the description of one run for the graph windows from that run's own input records: where
 * its output file lies, the pond flag, the water-body and sediment factors, and the identifying
 * texts. A record that is absent leaves its fields at their defaults, and a missing name becomes
 * an empty text.
 */
#include "core/graphs/GraphRun.h"

#include "core/txw/RunInput.h"

namespace keldar::graphs {

RunContext runContextOf(const txw::RunInput &input)
{
    RunContext context;
    RunOutput &out = context.output;
    out.runFile = runFileFor(input.runFilesFolder, input.run.RunID);
    out.pond = input.isPond();
    if (input.waterBody) {
        out.concSuspSolid = input.waterBody->ConcSuspSolid;
        // Without a water body record, totalLength stays empty and concSuspSolid keeps its
        // default.
        context.totalLength = input.waterBody->TotalLength;
    }
    const txw::Sediment &sediment = input.sediment;
    // The top layer's block is read only when the layer names one; otherwise porosity and bulk
    // density keep their defaults.
    if (!sediment.layers.empty() && !sediment.layers.front().BuildingBlockID.isEmpty()) {
        const txw::BuildingBlock &block = sediment.layers.front().block;
        out.porosity = block.Porosity;
        out.bulkDensity = block.BulkDensity;
    }
    RunIdentification &id = context.identification;
    id.project = input.projectName;
    id.location = input.location ? input.location->Name : QString();
    id.runId = input.run.RunID;
    // The water body's name, as the other rows show names; its code when it has none.
    id.waterBody = input.waterBody && !input.waterBody->Waterbody.isEmpty()
                       ? input.waterBody->Waterbody
                       : input.run.WaterbodyCode;
    id.substance = input.substance ? input.substance->Name : QString();
    id.crop = input.crop ? input.crop->Name : QString();
    return context;
}

} // namespace keldar::graphs
