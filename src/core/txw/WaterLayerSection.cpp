/*
 * Builds sections 2 and 3 of the model input file as Latin-1 lines, using the key-line and number
 * formats of TxwFormat. Section 2 writes the water layer's segment lengths, properties and initial
 * concentrations, then the sediment segments with one property row per segment. Section 3 writes
 * seepage, the hydrology options and either the pond or the watercourse parameters, taken from
 * fixed key tables in table order. Both functions read only the RunInput and the sediment layers
 * passed in. Each returns its lines starting with the section frame and ending with a "*" line.
 */
#include "core/txw/TxwFormat.h"
#include "core/runs/WaterSegments.h"
#include "core/txw/TxwSections.h"

#include <array>

namespace keldar::txw {

namespace {

/// "  key = n*0." or "  key  = 0." for lists without stored values.
void addZeroList(std::vector<std::string> &lines, std::string_view key, int count)
{
    // A single value (count 0 or 1) is written as a plain "0.", with two blanks between the key
    // and "=". More values use the repeat form: count 6 with key castwb gives "  castwb = 6*0.",
    // padded to 33 characters before the unit.
    if (count < 2) {
        lines.push_back(padTo("  " + std::string(key) + "  = 0.", 33) + "! unit: g/m^3");
    } else {
        lines.push_back(padTo("  " + std::string(key) + " = " + formatInteger(count) + "*0.", 33) +
                        "! unit: g/m^3");
    }
}

/// One line per stored concentration (µg/L or µg/dm³), written in g/m³.
template <typename Row>
void addConcentrations(std::vector<std::string> &lines, std::string_view firstPrefix,
                       const std::vector<Row> &rows)
{
    // Only the first line carries the key and the unit. Every further value goes on its own line,
    // indented 11 blanks to sit under the first. No rows means no lines at all.
    bool first = true;
    for (const Row &row : rows) {
        // Dividing by 1000 turns µg/L into g/m³: 12.5 µg/L becomes 0.0125, which F(4) writes as
        // "0.0125".
        const std::string value = formatF(row.Concentration / 1000.0, 4);
        if (first) {
            lines.push_back(padTo(std::string(firstPrefix) + value, 33) + "! unit: g/m^3");
            first = false;
        } else {
            lines.push_back(padTo(std::string(11, ' ') + value, 33));
        }
    }
}

// One line of section 3: the key already padded to 11 characters, the number format handed to
// keyLine (scientific flag and digit count), and the unit text appended after "! ".
struct HydrologyKey
{
    const char *key;
    bool scientific;
    int digits;
    const char *unit;
};

// Watercourse keys in the order the file lists them. hydrologySectionLines pairs entry i with
// value i of its own array, so both must keep the same order and count.
constexpr std::array<HydrologyKey, 14> watercourseKeys = {{
    {"lerc       ", false, 0, "unit: m"},
    {"botslrc    ", false, 4, "unit: -"},
    {"wibotrc    ", false, 1, "unit: m"},
    {"sislrc     ", true, 1, "unit: -"},
    {"Qbaserc    ", false, 3, "unit: m^3/d"},
    {"arrc       ", false, 0, "unit: ha"},
    {"crestbodyrc", false, 2, "unit: m"},
    {"wicrestrc  ", false, 1, "unit: m"},
    {"kMan1m     ", false, 1, "unit: m^(1/3)/s"},
    {"alphaen    ", false, 1, "unit: -"},
    {"Qbasewc    ", false, 3, "unit: m^3/d"},
    {"arupwc     ", false, 0, "unit: ha"},
    {"leplot     ", false, 0, "unit: m"},
    {"leerwc     ", false, 0, "unit: m"},
}};

// Pond keys, paired by position with the five values built in hydrologySectionLines.
constexpr std::array<HydrologyKey, 5> pondKeys = {{
    {"arpo       ", false, 2, "unit: ha"},
    {"Qbasepo    ", false, 3, "unit: m^3/d"},
    {"crestbodypo", false, 2, "unit: m"},
    {"wicrestpo  ", false, 1, "unit: m"},
    {"arerpo     ", false, 2, "unit: ha"},
}};

} // namespace

std::vector<std::string> waterLayerSectionLines(const RunInput &input,
                                                const std::vector<SedimentLayer> &layers,
                                                bool highKoc)
{
    std::vector<std::string> lines = sectionFrame(2, "Definition of water layer and sediment");
    lines.emplace_back("*");
    // nz counts sediment segments and drives nznowb, the row count of the property table and the
    // zero castwb list. Both counters are summed only when the run has a water body; otherwise
    // they stay 0.
    int nz = 0;
    double sedimentThickness = 0.0;
    if (input.waterBody) {
        for (const SedimentLayer &layer : layers) {
            nz += layer.NumberOfSegments;
            sedimentThickness += layer.Thickness;
        }
        const WaterBody &wb = *input.waterBody;
        // nx is the number of water segments. The lesedit list below writes the segment length
        // once on the key line and nx-1 more times, one per line indented 12 blanks, so nx of 0 or
        // 1 gives only the key line.
        const int nx = runs::waterSegmentCount(wb.TotalLength, wb.SegmentLength);
        // Formatted once and reused for every segment; with 2 decimals a length of 10 is written
        // "10.00".
        const std::string segmentLength = formatFPoint(wb.SegmentLength, 2);
        lines.push_back(keyLine("xdit   ", false, 2, wb.TotalLength) + "unit: m");
        lines.emplace_back("  xfb     = 0.                   ! unit: m");
        lines.emplace_back("  xeb     = 0.                   ! unit: m");
        lines.push_back(padTo("  nxnodit = " + formatInteger(nx), 33) + "! unit: -");
        lines.emplace_back("  nxnofb  = 0                    ! unit: -");
        lines.emplace_back("  nxnoeb  = 0                    ! unit: -");
        lines.emplace_back("  lesefb  = 0.                   ! unit: m");
        lines.push_back(padTo("  lesedit = " + segmentLength, 33) + "! unit: m");
        for (int i = 1; i < nx; ++i) {
            lines.push_back(std::string(12, ' ') + segmentLength);
        }
        lines.emplace_back("* unit:    m");
        lines.emplace_back("  leseeb  = 0.                   ! unit: m");
        lines.push_back(keyLine("wibot  ", false, 2, wb.BottomWidth) + "unit: m");
        // Scientific with 1 digit means E(2, 1): a slope of 1.5 is written "1.5E+0".
        lines.push_back(keyLine("sisl   ", true, 1, wb.SideSlope) + "unit: m");
        lines.push_back(keyLine("wdhfl  ", false, 2, wb.HeightExchPerim) + "unit: m");
        lines.push_back(keyLine("coss   ", false, 0, wb.ConcSuspSolid) + "unit: g/m3");
        lines.push_back(keyLine("raomss ", false, 2, wb.RatioOrganicMatSuspSolid) + "unit: -");
        lines.push_back(keyLine("dwmp   ", false, 0, wb.DryWeightMacrophytes) + "unit: g/m^2");
        // Stored initial water concentrations win. Without them, one zero per water segment is
        // written: a plain "0." for fewer than two segments, "nx*0." otherwise.
        if (!input.initialConcWL.empty()) {
            addConcentrations(lines, "  castwl  = ", input.initialConcWL);
        } else if (nx < 2) {
            lines.push_back(padTo("  castwl  = 0.", 33) + "! unit: g/m^3");
        } else {
            lines.push_back(padTo("  castwl  = " + formatInteger(nx) + "*0.", 33) +
                            "! unit: g/m^3");
        }
        lines.emplace_back("* unit:    g/m^3");
        lines.emplace_back("  coair   = 0.                   ! unit: g/m^3");
        // zwb is the summed thickness of all sediment layers, with 5 decimals: layers of 0.01 and
        // 0.02 m give "0.03000".
        lines.push_back(keyLine("zwb    ", false, 5, sedimentThickness) + "unit: m");
        lines.emplace_back("  zebb    = 0.                   ! unit: m");
    }
    lines.push_back(padTo("  nznowb  = " + formatInteger(nz), 33) + "! unit: -");
    lines.emplace_back("  nznoebb = 0                    ! unit: -");
    // With no sediment layers, the lesewb key is still written, with an empty value list.
    if (layers.empty()) {
        lines.emplace_back("  lesewb  =    ! unit: m");
    }
    bool firstLayer = true;
    // Each layer is split into equal segments. A layer 0.01 m thick with 2 segments gives two
    // entries " 0.00500 ", each the "%8.5f" value with a blank on both sides. A layer with 0
    // segments adds nothing, and its thickness is never divided.
    for (const SedimentLayer &layer : layers) {
        std::string segments;
        for (int i = 0; i < layer.NumberOfSegments; ++i) {
            segments += " " + printfFixed(layer.Thickness / layer.NumberOfSegments, 8, 5) + " ";
        }
        // The first layer's values share the line with the key and the unit; later layers follow
        // on their own lines, indented 11 blanks.
        if (firstLayer) {
            lines.push_back("  lesewb  =" + segments + "    ! unit: m");
            firstLayer = false;
        } else {
            lines.push_back(std::string(11, ' ') + segments);
        }
    }
    // An empty line ends the lesewb list before leseebb.
    lines.emplace_back();
    lines.emplace_back("  leseebb = 0.                   ! unit: m");
    lines.emplace_back("  bdwb                por                 tor                 raomwb");
    // The property row is repeated once per segment, so the table has one row for each lesewb
    // entry. Columns are 8, 19, 19 and 19 wide, with 1, 2, 2 and 3 decimals.
    for (const SedimentLayer &layer : layers) {
        const std::string row = printfFixed(layer.block.BulkDensity, 8, 1) + " " +
                                printfFixed(layer.block.Porosity, 19, 2) + " " +
                                printfFixed(layer.block.Tortuosity, 19, 2) + " " +
                                printfFixed(layer.block.RatioOrganicMatter, 19, 3);
        for (int i = 0; i < layer.NumberOfSegments; ++i) {
            lines.push_back(row);
        }
    }
    lines.emplace_back("* unit: kg/m^3           -                   -                   -");
    lines.push_back(keyLine("ldis", false, 4, input.simulation.DispersionLength) + "unit: m");
    // Stored sediment concentrations are used only when present and the sediment was not switched;
    // otherwise nz zeros are written.
    if (!highKoc && !input.initialConcSediment.empty()) {
        addConcentrations(lines, "  castwb = ", input.initialConcSediment);
    } else {
        // After a switch to the high-Koc sediment the stored values belong to another profile.
        addZeroList(lines, "castwb", nz);
    }
    lines.emplace_back("*");
    return lines;
}

std::vector<std::string> hydrologySectionLines(const RunInput &input)
{
    std::vector<std::string> lines = sectionFrame(3, "Hydrology of water bodies");
    lines.emplace_back("*");
    // A run without a location writes seepage and its concentration as 0; with digits 0, keyLine
    // writes that as "0.".
    const double seepage = input.location ? input.location->Seepage : 0.0;
    const double seepageConc = input.location ? input.location->SeepageConc : 0.0;
    const SimulationParameters &sim = input.simulation;
    lines.push_back(keyLine("qseif", false, 0, seepage) + "unit: m^3/m^2.d");
    lines.push_back(keyLine("colot", false, 0, seepageConc) + "unit: g/m^3");
    // The flow option, time step, water height and velocity lines appear only when the run has a
    // water body; op_powc follows in every case.
    if (input.waterBody) {
        lines.push_back(padTo("  op_vafl = " + formatInteger(sim.opVarFlow), 33) + "! unit: -");
        lines.push_back(padTo("  op_hd = " + formatInteger(sim.opHourDay), 33) + "! unit: -");
        lines.push_back(keyLine("delthy", false, 0, sim.TimestepHydrology) + "unit: s");
        lines.push_back(keyLine("wdh", false, 2, input.waterBody->ConstWaterHeight) + "unit: m");
        lines.push_back(keyLine("u", false, 0, input.waterBody->FlowVelocity) + "unit: m/d");
    }
    lines.push_back(padTo("  op_powc = " + formatInteger(sim.opPondWC), 33) + "! unit: -");
    // A missing pond or watercourse record is replaced by a default-constructed one, so the full
    // key list is always written.
    if (input.isPond()) {
        const HydrologyPond pond = input.hydrologyPond.value_or(HydrologyPond{});
        const std::array<double, 5> values = {pond.Area, pond.Baseflow, pond.WeirHeight,
                                              pond.WeirWidth, pond.AreaErosion};
        for (std::size_t i = 0; i < pondKeys.size(); ++i) {
            const HydrologyKey &k = pondKeys[i];
            lines.push_back(keyLine(k.key, k.scientific, k.digits, values[i]) + k.unit);
        }
    } else {
        const HydrologyWatercourse wc = input.hydrologyWatercourse.value_or(HydrologyWatercourse{});
        // The order here must match watercourseKeys: LengthRC goes under lerc, BottomSlopeRC under
        // botslrc, and so on down to MarginErosion under leerwc.
        const std::array<double, 14> values = {
            wc.LengthRC,       wc.BottomSlopeRC,  wc.BottomWidthRC, wc.SideSlopeRC,  wc.BaseflowRC,
            wc.UpstreamAreaRC, wc.WeirHeightRC,   wc.WeirWidthRC,   wc.KManning,     wc.Alpha,
            wc.BaseflowWC,     wc.UpstreamAreaWC, wc.PlotWidth,     wc.MarginErosion};
        for (std::size_t i = 0; i < watercourseKeys.size(); ++i) {
            const HydrologyKey &k = watercourseKeys[i];
            lines.push_back(keyLine(k.key, k.scientific, k.digits, values[i]) + k.unit);
        }
    }
    lines.emplace_back("*");
    return lines;
}

} // namespace keldar::txw
