#include "OutputFiles.h"

#include <filesystem>
#include <stdexcept>

namespace keldar::standin {

namespace {
// First header line of every file, written by open before the run id.
const std::string standInLine =
    "* KELDAR stand-in model keldar_focus: NOT the Keldar model; values from a simple mass balance";
} // namespace

// Each column is a blank and the number in scientific form with 5 digits, padded on the left to 12
// characters, so every column is 13 characters wide and the headings line up.
std::string column(double value)
{
    return " " + padLeft(scientific(value, 5), 12);
}

OutputFiles::OutputFiles(const RunSetup &setup, const Simulation &simulation, const std::string &folder)
    : m_setup(setup), m_simulation(simulation), m_folder(folder)
{
    // at() throws std::out_of_range for a switch name that is not in setup.switches; readRunSetup
    // stores every name that supportedSwitches lists, and that list covers each name used here.
    const auto on = [&](const char *name) { return setup.switches.at(name); };
    if (on("op_hyb")) {
        // Pond and water-course files differ in column order (pond: Qout before Qin, no Velocity
        // or Section), and record must write its values in the same order as the heading chosen
        // here.
        if (setup.pond) {
            m_hyb = &open("hyb", {"water balance of the pond",
                                  "*      Dat-Hr            Time          hwb       Volume         Qout"
                                  "          Qin    Residence          Qdr",
                                  "*                         (d)          (m)         (m3)       (m3/d)"
                                  "       (m3/d)          (d)        (m/d)",
                                  "*"});
        } else {
            m_hyb = &open("hyb", {"water balance of the water course",
                                  "*      Dat-Hr            Time          hwb       Volume          Qin"
                                  "         Qout     Velocity      Section    Residence          Qdr",
                                  "*                         (d)          (m)         (m3)       (m3/d)"
                                  "       (m3/d)        (m/d)         (m2)          (d)        (m/d)",
                                  "*"});
        }
    }
    if (on("op_mfl")) {
        // Drainage and runoff are not simulated, so record fills both columns with zeros.
        m_mfl = &open("mfl", {"drainage or runoff entries (not simulated by the stand-in: all 0)",
                              "*      Dat-Hr            Time        Fldr          Qdr",
                              "*                         (d)  (mg/m2.h)       (mm/h)", "*"});
    }
    if (on("op_cwa")) {
        m_cwa = &open("cwa", {"concentrations in the water layer",
                              "*      Dat-Hr            Time  Seg           x        Total    Dissolved"
                              "   Sorb.susp.  Sorb.macro.",
                              "*                         (d)  (-)         (m)       (g/m3)       (g/m3)"
                              "        (g/g)       (g/m3)",
                              "*"});
    }
    if (on("op_mwa")) {
        m_mwa = &open("mwa", {"cumulative mass balance of the water layer (g)",
                              "*      Dat-Hr            Time        Gains       Losses      Initial"
                              "     Loadings     Upstream    From sed.      To sed.  Flowed out"
                              "    Seepage  Transformed  Volatilized    Remaining",
                              "*                         (d)          (g)          (g)          (g)"
                              "          (g)          (g)          (g)          (g)          (g)"
                              "          (g)          (g)          (g)          (g)",
                              "*"});
    }
    if (on("op_msa")) {
        m_msa = &open("msa", {"cumulative mass balance of the sediment (g)",
                              "*      Dat-Hr            Time        Gains       Losses      Initial"
                              "       Eroded   From water   Upw. seep.     To water  Downw. seep."
                              " Transformed    Remaining",
                              "*                         (d)          (g)          (g)          (g)"
                              "          (g)          (g)          (g)          (g)          (g)"
                              "          (g)          (g)",
                              "*"});
    }
    // Shared by the whole-body file and the per-segment db files; only their unit line differs.
    const std::string distributionHeading =
        "*      Dat-Hr            Time        Total    Dissolved   Susp.solid  Macrophytes"
        "  Water layer    Diss.sed.    Sorb.sed.";
    if (on("op_dba")) {
        m_dba = &open("dba", {"distribution of the substance in the whole water body (g)",
                              distributionHeading,
                              "*                         (d)          (g)          (g)          (g)"
                              "          (g)          (g)          (g)          (g)",
                              "*"});
    }
    // n is the position in the outputSegments list, so the extensions run db1, db2, ... in list
    // order and never show the segment number itself; segment is 1-based, hence segment - 1 for
    // the midpoint.
    for (std::size_t n = 0; n < setup.outputSegments.size(); ++n) {
        const auto segment = static_cast<std::size_t>(setup.outputSegments[n]);
        const std::string number = std::to_string(n + 1);
        // The db header shows the midpoint with 3 decimals and the cs header with 2.
        const std::string midpoint = fixed(simulation.segmentMidpointM(segment - 1), 3);
        if (on("op_db1")) {
            m_db.push_back(&open("db" + number,
                                 {"distribution of the substance at one segment (g per m of length)",
                                  "* at segment " + std::to_string(segment) +
                                      " of water layer with midpoint at x = " + midpoint + " m",
                                  distributionHeading,
                                  "*                         (d)        (g/m)        (g/m)        (g/m)"
                                  "        (g/m)        (g/m)        (g/m)        (g/m)",
                                  "*", "*"}));
        }
        // Unlike the other headings, the cs heading ends without a closing "*" line.
        if (on("op_cs1")) {
            m_cs.push_back(&open("cs" + number,
                                 {"concentrations in the sediment beneath one water segment",
                                  "* (middle of segment at distance " +
                                      fixed(simulation.segmentMidpointM(segment - 1), 2) + " m)",
                                  "*      Dat-Hr            Time  Layer       Depth        Total"
                                  "   Pore water       Sorbed",
                                  "*                         (d)    (-)         (m)       (g/m3)"
                                  "       (g/m3)        (g/g)"}));
        }
    }
    if (on("op_mob")) {
        m_mob = &open("mob", {"monthly water and mass balance",
                              "*  imo month  year       Qin (m3)      Qout (m3)    Volume (m3)"
                              "  Residence (d)     Loaded (g)   Flowed out (g) Transformed (g)",
                              "*",
                              "*"});
    }
}

// Destroying m_files destroys each AtomicFile; by the class comment, files that were never
// committed are removed at that point.
OutputFiles::~OutputFiles() = default;

// The file name is the run's base name plus the extension, placed in m_folder. header.front() is
// the title that goes onto the "File" line, so header must not be empty; the remaining entries are
// written verbatim. The returned reference stays valid while m_files grows, because the vector
// holds unique_ptrs and moving them does not move the File objects.
OutputFiles::File &OutputFiles::open(const std::string &extension,
                                     const std::vector<std::string> &header)
{
    auto file = std::make_unique<File>();
    file->name = m_setup.baseName + "." + extension;
    file->path = (std::filesystem::path(m_folder) / file->name).string();
    file->out = std::make_unique<fileio::AtomicFile>(file->path);
    m_files.push_back(std::move(file));
    File &created = *m_files.back();
    line(created, standInLine);
    line(created, "* Run id : " + m_setup.runId);
    line(created, "* File   : " + created.name + " : " + header.front());
    line(created, "*");
    for (std::size_t i = 1; i < header.size(); ++i) {
        line(created, header[i]);
    }
    return created;
}

void OutputFiles::line(File &file, const std::string &text)
{
    // Every line ends in CR LF, whatever the platform.
    file.out->write(text);
    file.out->write("\r\n");
}

std::string OutputFiles::head(Hour time) const
{
    // Timestamp plus the time since the run start in days with 5 decimals, padded to 11
    // characters: 36 hours after start gives 1.50000.
    return timeStamp(time) + " " + padLeft(fixed(static_cast<double>(time - m_setup.start) / 24.0, 5), 11);
}

void OutputFiles::record(Hour time)
{
    const Simulation &sim = m_simulation;
    const std::string start = head(time);
    const std::size_t nx = sim.segmentCount();
    const double flow = sim.flowM3PerDay();
    // Residence time is volume over daily flow; with no flow it is written as 0 instead of
    // dividing by zero. Example: 1000 m3 at 500 m3/d gives 2 d.
    const double residence = flow > 0.0 ? sim.totalVolumeM3() / flow : 0.0;
    if (m_hyb != nullptr) {
        if (m_setup.pond) {
            // Inflow and outflow both use the one steady flow, and the drainage column Qdr is
            // always 0.
            line(*m_hyb, start + column(m_setup.depthM) + column(sim.totalVolumeM3()) + column(flow) +
                             column(flow) + column(residence) + column(0.0));
        } else {
            line(*m_hyb, start + column(m_setup.depthM) + column(sim.totalVolumeM3()) + column(flow) +
                             column(flow) + column(sim.velocityMPerDay()) +
                             column(sim.crossSectionM2()) + column(residence) + column(0.0));
        }
    }
    if (m_mfl != nullptr) {
        line(*m_mfl, start + column(0.0) + column(0.0));
    }
    if (m_cwa != nullptr) {
        // One row per segment, numbered from 1, with the midpoint to 2 decimals.
        for (std::size_t i = 0; i < nx; ++i) {
            line(*m_cwa, start + " " + padLeft(std::to_string(i + 1), 4) +
                             " " + padLeft(fixed(sim.segmentMidpointM(i), 2), 11) +
                             column(sim.totalConcentration(i)) + column(sim.dissolvedConcentration(i)) +
                             column(sim.suspendedContent(i)) + column(sim.macrophyteConcentration(i)));
        }
    }
    const MassTotals &t = sim.totals();
    const double water = sim.waterMassG();
    const double sediment = sim.sedimentMassG();
    if (m_mwa != nullptr) {
        // Gains and losses add up the tracked flows; the upstream, seepage and volatilized columns
        // are written as 0, and Remaining is the water mass now held.
        const double gains = t.initialWater + t.loadings + t.fromSediment;
        const double losses = t.toSediment + t.flowedOut + t.transformedWater;
        line(*m_mwa, start + column(gains) + column(losses) + column(t.initialWater) +
                         column(t.loadings) + column(0.0) + column(t.fromSediment) +
                         column(t.toSediment) + column(t.flowedOut) + column(0.0) +
                         column(t.transformedWater) + column(0.0) + column(water));
    }
    if (m_msa != nullptr) {
        // Mass moving from water to sediment counts as a sediment gain and sediment-to-water as a
        // loss, the reverse of the water balance above.
        const double gains = t.initialSediment + t.toSediment;
        const double losses = t.fromSediment + t.transformedSediment;
        line(*m_msa, start + column(gains) + column(losses) + column(t.initialSediment) + column(0.0) +
                         column(t.toSediment) + column(0.0) + column(t.fromSediment) + column(0.0) +
                         column(t.transformedSediment) + column(sediment));
    }
    // Per-segment masses divided by divisor; record passes the segment length, giving grams per
    // metre. The first column adds water-layer and sediment mass.
    const auto distribution = [&](std::size_t i, double divisor) {
        const double waterLayer = sim.waterMassG(i);
        return column((waterLayer + sim.sedimentMassG(i)) / divisor) +
               column(sim.dissolvedMassG(i) / divisor) + column(sim.suspendedMassG(i) / divisor) +
               column(sim.macrophyteMassG(i) / divisor) + column(waterLayer / divisor) +
               column(sim.sedimentDissolvedMassG(i) / divisor) +
               column(sim.sedimentSorbedMassG(i) / divisor);
    };
    if (m_dba != nullptr) {
        // Dissolved, suspended, macrophyte, pore-water and sorbed masses are summed over the
        // segments, while the total and water-layer columns use the whole-body masses read above.
        double dissolved = 0.0, suspended = 0.0, macrophytes = 0.0, poreWater = 0.0, sorbed = 0.0;
        for (std::size_t i = 0; i < nx; ++i) {
            dissolved += sim.dissolvedMassG(i);
            suspended += sim.suspendedMassG(i);
            macrophytes += sim.macrophyteMassG(i);
            poreWater += sim.sedimentDissolvedMassG(i);
            sorbed += sim.sedimentSorbedMassG(i);
        }
        line(*m_dba, start + column(water + sediment) + column(dissolved) + column(suspended) +
                         column(macrophytes) + column(water) + column(poreWater) + column(sorbed));
    }
    for (std::size_t n = 0; n < m_db.size(); ++n) {
        // m_db[n] was opened for outputSegments[n], so the same 1-based segment is looked up here
        // and turned into a 0-based index.
        const auto i = static_cast<std::size_t>(m_setup.outputSegments[n] - 1);
        line(*m_db[n], start + distribution(i, sim.segmentLengthM(i)));
    }
    for (std::size_t n = 0; n < m_cs.size(); ++n) {
        const auto i = static_cast<std::size_t>(m_setup.outputSegments[n] - 1);
        // The sediment under a segment has one set of concentrations, computed once and repeated
        // for each layer that lies in the box.
        const std::string boxValues = column(sim.sedimentTotalConcentration(i)) +
                                      column(sim.poreWaterConcentration(i)) + column(sim.sorbedContent(i));
        // Extra row for the sediment surface at depth 0.
        line(*m_cs[n], start + "    top" + " " + padLeft(fixed(0.0, 5), 11) + boxValues);
        double depth = 0.0;
        for (std::size_t k = 0; k < m_setup.sedimentThicknessM.size(); ++k) {
            const double thickness = m_setup.sedimentThicknessM[k];
            // Layers with index below boxSegments show the box values; deeper layers are written
            // as zeros.
            const bool inBox = static_cast<int>(k) < sim.boxSegments();
            // Depth is the layer's midpoint below the surface: thicknesses 0.01 and 0.02 give
            // 0.00500 and 0.02000.
            line(*m_cs[n], start + " " + padLeft(std::to_string(k + 1), 6) + " " +
                               padLeft(fixed(depth + thickness / 2.0, 5), 11) +
                               (inBox ? boxValues : column(0.0) + column(0.0) + column(0.0)));
            depth += thickness;
        }
    }
}

void OutputFiles::recordMonth(const MonthTotals &month)
{
    // A month with no hours is skipped, which also keeps the divisions below away from zero.
    if (m_mob == nullptr || month.hours == 0) {
        return;
    }
    // The month number counts only months actually written, starting at 1.
    ++m_monthIndex;
    // Mean volume is volume-hours over hours. Example: 720 hours is 30 days; an outflow of 3000 m3
    // gives 100 m3/d, and a mean volume of 500 m3 then gives a residence of 5 d.
    const double meanVolume = month.volumeHours / month.hours;
    const double outflowPerDay = month.outflowM3 / (month.hours / 24.0);
    const double residence = outflowPerDay > 0.0 ? meanVolume / outflowPerDay : 0.0;
    line(*m_mob, padLeft(std::to_string(m_monthIndex), 6) + " " + std::string(monthName(month.month)) +
                     " " + std::to_string(month.year) + " " + column(month.inflowM3) +
                     column(month.outflowM3) + column(meanVolume) + column(residence) +
                     column(month.loadedG) + column(month.flowedOutG) + column(month.transformedG));
}

void OutputFiles::commit()
{
    // Every file is finished before any is committed, so if finishing one throws, no file of this
    // run has been renamed into place.
    for (auto &file : m_files) {
        file->out->finish();
    }
    for (auto &file : m_files) {
        file->out->commit();
    }
}

// Names come out in the order open created the files.
std::vector<std::string> OutputFiles::fileNames() const
{
    std::vector<std::string> names;
    for (const auto &file : m_files) {
        names.push_back(file->name);
    }
    return names;
}

} // namespace keldar::standin
