/*
 * Builds a RunSetup from a parsed input file and checks it. readRunSetup reads section 1 (run
 * names, period, output interval, switches), then the water layer, the hydrology, the output
 * segments, ktop, the loadings and the substance. This order is required: the cross-section needs
 * the bottom width and slope, the output segments need the segment count, ktop needs the number of
 * sediment layers, and the default drift end needs the total length. Values that cannot be used
 * throw InputError. Problems that are tolerated are added to warnings, and the reader's own notes
 * are appended last.
 */
#include "RunSetup.h"

#include "fileio/RunFileName.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace keldar::standin {

namespace {

// Section numbers of the "Section N" frames that InputFile keys its entries by.
constexpr int runSection = 1;
constexpr int waterSection = 2;
constexpr int hydrologySection = 3;
constexpr int loadingsSection = 4;
constexpr int substanceSection = 5;
// 4.3e-5 m2/d is the 43 mm2/d named in the warning below.
constexpr double defaultDiffusionM2PerDay = 4.3e-5;

void requireNonNegative(double value, const std::string &what)
{
    if (value < 0.0) {
        throw InputError("The " + what + " must not be negative.");
    }
}

void readWaterLayer(const InputFile &input, RunSetup &setup, std::vector<std::string> &warnings)
{
    // The lesedit list sets the number of segments; !(length > 0) rejects zero and negative
    // lengths.
    setup.segmentLengthsM = input.numbers(waterSection, "lesedit");
    for (double length : setup.segmentLengthsM) {
        if (!(length > 0.0)) {
            throw InputError("Every segment length (lesedit, section 2) must be positive.");
        }
    }
    // -1 marks an absent nxnodit. A mismatch only warns, because the lesedit list wins.
    const long long declared = input.integer(waterSection, "nxnodit", -1);
    if (declared >= 0 && declared != static_cast<long long>(setup.segmentLengthsM.size())) {
        warnings.push_back("nxnodit says " + std::to_string(declared) + " segments but lesedit lists " +
                           std::to_string(setup.segmentLengthsM.size()) + "; the lesedit list is used.");
    }
    setup.bottomWidthM = input.number(waterSection, "wibot");
    setup.sideSlope = input.number(waterSection, "sisl");
    requireNonNegative(setup.bottomWidthM, "bottom width (wibot)");
    requireNonNegative(setup.sideSlope, "side slope (sisl)");
    // coss and dwmp are divided by 1000 into the kg-based fields; a missing value gives 0.
    setup.suspendedSolidsKgPerM3 = input.optionalNumber(waterSection, "coss").value_or(0.0) / 1000.0;
    setup.omSuspendedSolids = input.optionalNumber(waterSection, "raomss").value_or(0.0);
    setup.macrophytesKgPerM2 = input.optionalNumber(waterSection, "dwmp").value_or(0.0) / 1000.0;
    requireNonNegative(setup.suspendedSolidsKgPerM3, "concentration of suspended solids (coss)");
    requireNonNegative(setup.macrophytesKgPerM2, "dry weight of macrophytes (dwmp)");

    const std::size_t nx = setup.segmentLengthsM.size();
    setup.initialWaterGPerM3.assign(nx, 0.0);
    // A single castwl value fills every segment. Otherwise values are copied by position over the
    // zeros set above: with 3 segments, "1 2" gives 1, 2, 0 and a warning.
    if (input.has(waterSection, "castwl")) {
        const std::vector<double> values = input.numbers(waterSection, "castwl");
        if (values.size() == 1) {
            setup.initialWaterGPerM3.assign(nx, values.front());
        } else {
            if (values.size() != nx) {
                warnings.push_back("castwl lists " + std::to_string(values.size()) +
                                   " initial concentrations for " + std::to_string(nx) +
                                   " segments; missing ones are 0, extra ones are ignored.");
            }
            std::copy_n(values.begin(), std::min(nx, values.size()), setup.initialWaterGPerM3.begin());
        }
    }

    // Without lesewb the thickness list stays as RunSetup defines it.
    if (input.has(waterSection, "lesewb")) {
        setup.sedimentThicknessM = input.numbers(waterSection, "lesewb");
    }
    const std::size_t nz = setup.sedimentThicknessM.size();
    // The sediment table is the one whose heading starts with bdwb; rows beyond the number of
    // layers are ignored.
    const TableEntry *layers = input.table(waterSection, "bdwb");
    if (nz > 0) {
        if (layers == nullptr || layers->rows.size() < nz) {
            throw InputError("The sediment table (bdwb, section 2) must have one row per sediment "
                             "segment (" + std::to_string(nz) + ").");
        }
        for (std::size_t k = 0; k < nz; ++k) {
            const auto &row = layers->rows[k];
            std::vector<double> values;
            for (const std::string &token : row) {
                const auto value = parseNumber(token);
                if (!value) {
                    throw InputError("Row " + std::to_string(k + 1) + " of the sediment table (bdwb, "
                                     "section 2) holds '" + token + "', which is not a number.");
                }
                values.push_back(*value);
            }
            // The first four columns are bulk density (> 0), porosity (greater than 0, at most 1),
            // tortuosity and organic matter (both >= 0), and the layer thickness must be positive;
            // extra columns are ignored.
            if (values.size() < 4 || !(values[0] > 0.0) || !(values[1] > 0.0) || values[1] > 1.0 ||
                values[2] < 0.0 || values[3] < 0.0 || !(setup.sedimentThicknessM[k] > 0.0)) {
                throw InputError("Row " + std::to_string(k + 1) + " of the sediment table (bdwb, "
                                 "section 2) or its thickness (lesewb) is not usable: bulk density, "
                                 "porosity (0-1], tortuosity and organic matter ratio are needed.");
            }
            setup.bulkDensityKgPerM3.push_back(values[0]);
            setup.porosity.push_back(values[1]);
            setup.tortuosity.push_back(values[2]);
            setup.omSediment.push_back(values[3]);
        }
    } else {
        warnings.push_back("The input has no sediment segments (lesewb); no exchange with sediment.");
    }
    // castwb is spread like castwl, but a count that does not match the layers gives no warning.
    setup.initialSedimentGPerM3.assign(nz, 0.0);
    if (input.has(waterSection, "castwb")) {
        const std::vector<double> values = input.numbers(waterSection, "castwb");
        if (values.size() == 1) {
            setup.initialSedimentGPerM3.assign(nz, values.front());
        } else {
            std::copy_n(values.begin(), std::min(nz, values.size()), setup.initialSedimentGPerM3.begin());
        }
    }
}

void readHydrology(const InputFile &input, RunSetup &setup, std::vector<std::string> &warnings)
{
    // op_powc 0 selects a pond; missing or any other value means a water course.
    setup.pond = input.integer(hydrologySection, "op_powc", 1) == 0;
    const double depth = input.number(hydrologySection, "wdh");
    if (!(depth > 0.0)) {
        // No depth is assumed: concentrations from a made-up depth would look valid and be wrong.
        throw InputError("The water depth (wdh, section 3) is " + fixed(depth, 2) +
                         " m: it must be greater than 0. Enter the water body's water depth.");
    }
    setup.depthM = depth;
    // Trapezoid cross-section (b + s·h)·h: b = 1 m, s = 1 and h = 0.3 m give 0.39 m2.
    const double crossSection = (setup.bottomWidthM + setup.sideSlope * setup.depthM) * setup.depthM;
    if (!(crossSection > 0.0)) {
        throw InputError("The water body has no cross-section: bottom width and side slope are 0.");
    }
    // A pond ignores u. A water course with positive u gets flow u·A, e.g. 1000 m/d over 0.39 m2
    // gives 390 m3/d; otherwise the base flow key for the water body type is used.
    const double velocity = setup.pond ? 0.0 : input.optionalNumber(hydrologySection, "u").value_or(0.0);
    if (velocity > 0.0) {
        setup.flowM3PerDay = velocity * crossSection;
    } else {
        setup.flowM3PerDay = input.optionalNumber(hydrologySection, setup.pond ? "qbasepo" : "qbasewc")
                                 .value_or(0.0);
    }
    requireNonNegative(setup.flowM3PerDay, "flow through the water body");
    // Zero flow is accepted and only warned about.
    if (setup.flowM3PerDay == 0.0) {
        warnings.push_back("There is no flow through the water body: nothing flows out.");
    }
}

void readLoadings(const InputFile &input, RunSetup &setup, std::vector<std::string> &warnings)
{
    // Drift is on unless op_ldsd is 0; the runoff route needs op_ldro exactly 1.
    setup.driftOn = input.integer(loadingsSection, "op_ldsd", 1) != 0;
    setup.runoffRoute = input.integer(loadingsSection, "op_ldro", 0) == 1;
    warnings.push_back("Drainage and runoff entries are not simulated by this stand-in; the "
                       "lateral-entry file (rodr) is not read.");
    // ntldsd says how many table rows are read. More than the table holds throws, and a negative
    // count reads none, so a missing table is never read.
    const long long count = input.integer(loadingsSection, "ntldsd", 0);
    const TableEntry *table = input.table(loadingsSection, "chatldsd");
    const std::size_t rows = table == nullptr ? 0 : table->rows.size();
    if (count > static_cast<long long>(rows)) {
        throw InputError("ntldsd (section 4) asks for " + std::to_string(count) +
                         " spray-drift events but the table chatldsd lists " + std::to_string(rows) + ".");
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(0LL, count)); ++i) {
        const auto &row = table->rows[i];
        const std::string number = std::to_string(i + 1);
        if (row.size() < 3) {
            throw InputError("Spray-drift event " + number + " (chatldsd, section 4) needs a date, "
                             "a rate and a deposition.");
        }
        // Each event needs a date, a rate and a non-negative deposition in its first three
        // columns; extra columns are ignored.
        const auto time = parseFileDate(row[0], true);
        const auto rate = parseNumber(row[1]);
        const auto deposition = parseNumber(row[2]);
        if (!time || !rate || !deposition || *deposition < 0.0) {
            throw InputError("Spray-drift event " + number + " (chatldsd, section 4) is malformed: '" +
                             row[0] + "' '" + row[1] + "' '" + row[2] + "'.");
        }
        setup.events.push_back({*time, *rate, *deposition});
    }
    // Drift defaults to the whole length, from 0 to the sum of the segment lengths.
    const double length = setup.totalLengthM();
    setup.driftStartM = input.optionalNumber(loadingsSection, "stxldsd").value_or(0.0);
    setup.driftEndM = input.optionalNumber(loadingsSection, "enxldsd").value_or(length);
    // An empty stretch is kept; it only warns.
    if (setup.driftEndM <= setup.driftStartM) {
        warnings.push_back("The drift stretch stxldsd-enxldsd is empty; drift covers no water.");
    }
}

void readSubstance(const InputFile &input, RunSetup &setup, std::vector<std::string> &warnings)
{
    // Optional substance properties default to 0; the two Kom values and the two half-lives must
    // be present.
    setup.substanceName = input.optionalText(substanceSection, "suname");
    setup.molarMass = input.optionalNumber(substanceSection, "mamol").value_or(0.0);
    setup.saturatedVapourPressurePa = input.optionalNumber(substanceSection, "psat").value_or(0.0);
    setup.vapourPressureTemperatureK = input.optionalNumber(substanceSection, "tepsat").value_or(0.0);
    setup.solubilityGPerM3 = input.optionalNumber(substanceSection, "cosol").value_or(0.0);
    setup.solubilityTemperatureK = input.optionalNumber(substanceSection, "tesol").value_or(0.0);
    setup.kdMacrophytesM3PerKg = input.optionalNumber(substanceSection, "kdmpdit").value_or(0.0);
    setup.komSuspendedM3PerKg = input.number(substanceSection, "kdomssdit");
    setup.komSedimentM3PerKg = input.number(substanceSection, "kdomwb1");
    // The Freundlich exponent defaults to 1; any other value is stored but only warned about.
    setup.freundlichSediment = input.optionalNumber(substanceSection, "exfrwb").value_or(1.0);
    requireNonNegative(setup.kdMacrophytesM3PerKg, "macrophyte sorption coefficient (kdmpdit)");
    requireNonNegative(setup.komSuspendedM3PerKg, "Kom of suspended solids (kdomssdit)");
    requireNonNegative(setup.komSedimentM3PerKg, "Kom of sediment (kdomwb1)");
    if (setup.freundlichSediment != 1.0) {
        warnings.push_back("The stand-in uses linear sorption; the Freundlich exponent exfrwb (" +
                           fixed(setup.freundlichSediment, 2) + ") is not used.");
    }
    setup.dt50WaterD = input.number(substanceSection, "dt50wl");
    setup.dt50SedimentD = input.number(substanceSection, "dt50wb");
    if (!(setup.dt50WaterD > 0.0) || !(setup.dt50SedimentD > 0.0)) {
        throw InputError("The half-lives dt50wl and dt50wb (section 5) must be positive.");
    }
    setup.dt50WaterTemperatureK = input.optionalNumber(substanceSection, "tedt50wl").value_or(0.0);
    setup.dt50SedimentTemperatureK = input.optionalNumber(substanceSection, "tedt50wb").value_or(0.0);
    setup.activationEnergyJPerMol = input.optionalNumber(substanceSection, "aetf").value_or(0.0);
    // kdfw is given in mm2/d and divided by 1e6 to give m2/d; a missing or non-positive value
    // falls back to the default.
    const double diffusionMm2PerDay = input.optionalNumber(substanceSection, "kdfw").value_or(0.0);
    if (diffusionMm2PerDay > 0.0) {
        setup.diffusionM2PerDay = diffusionMm2PerDay / 1.0e6;
    } else {
        setup.diffusionM2PerDay = defaultDiffusionM2PerDay;
        warnings.push_back("The diffusion coefficient kdfw is not positive; 43 mm2/d is used.");
    }
}

} // namespace

double RunSetup::totalLengthM() const
{
    // Sum of the segment lengths; 0 when there are none.
    return std::accumulate(segmentLengthsM.begin(), segmentLengthsM.end(), 0.0);
}

const std::vector<std::string> &supportedSwitches()
{
    // The switches that OutputFiles looks up; each one is stored by readRunSetup.
    static const std::vector<std::string> names = {"op_hyb", "op_mfl", "op_cwa", "op_cs1", "op_mwa",
                                                   "op_msa", "op_dba", "op_db1", "op_mob"};
    return names;
}

RunSetup readRunSetup(const InputFile &input, const std::string &runId,
                      std::vector<std::string> &warnings)
{
    RunSetup setup;
    setup.runId = runId;
    // The padded run id becomes the base name of every output file.
    setup.baseName = fileio::paddedRunId(runId);
    setup.projectName = input.optionalText(runSection, "prname");
    setup.locationName = std::string(trim(input.optionalText(runSection, "locname")));
    setup.runComment = input.optionalText(runSection, "runcom");
    setup.meteoFile = input.optionalText(runSection, "met");

    const auto start = parseFileDate(input.text(runSection, "stdate"), false);
    const auto last = parseFileDate(input.text(runSection, "endate"), false);
    if (!start || !last) {
        throw InputError("The simulation period (stdate, endate in section 1) must be two dates "
                         "such as '01-Jan-1992'.");
    }
    setup.start = *start;
    // The end is 24 hours after the last date, so the whole end day is simulated: equal start and
    // end dates give one day.
    setup.end = *last + 24;
    if (setup.end <= setup.start) {
        throw InputError("The end date of the simulation (endate) lies before its start date (stdate).");
    }
    // The output interval must be whole hours from 1 to 24; missing means 1.
    const long long interval = input.integer(runSection, "deltouth", 1);
    if (interval < 1 || interval > 24) {
        throw InputError("The output interval deltouth (section 1) must lie between 1 and 24 hours.");
    }
    setup.outputIntervalHours = static_cast<int>(interval);

    for (const std::string &name : supportedSwitches()) {
        // A missing switch is stored as off.
        setup.switches[name] = input.integer(runSection, name, 0) != 0;
    }
    // These switches are only warned about; no file is written for them.
    for (const char *name : {"op_rc1", "op_rc2", "op_mw1", "op_ms1"}) {
        if (input.integer(runSection, name, 0) != 0) {
            warnings.push_back(std::string("The output switch ") + name +
                               " is not supported by this stand-in; that file is not written.");
        }
    }

    readWaterLayer(input, setup, warnings);
    readHydrology(input, setup, warnings);

    const auto nx = static_cast<long long>(setup.segmentLengthsM.size());
    if (input.has(runSection, "iwbsy")) {
        // Values must be whole segment numbers from 1 to the segment count. Valid values are kept
        // in order until 9 are held, and the next valid one stops the loop with a warning. With 5
        // segments, "2 7 2.5" keeps only 2. A repeated segment is kept and gets a file of its own.
        for (double value : input.numbers(runSection, "iwbsy")) {
            const auto segment = static_cast<long long>(value);
            if (static_cast<double>(segment) != value || segment < 1 || segment > nx) {
                warnings.push_back("Output segment " + fixed(value, 0) + " (iwbsy) does not exist; ignored.");
            } else if (setup.outputSegments.size() == 9) {
                warnings.push_back("Only the first 9 output segments (iwbsy) get files of their own.");
                break;
            } else {
                setup.outputSegments.push_back(static_cast<int>(segment));
            }
        }
    }
    if (setup.outputSegments.empty()) {
        // Without a usable iwbsy, output goes to the last segment.
        setup.outputSegments.push_back(static_cast<int>(nx));
    }
    const auto nz = static_cast<long long>(setup.sedimentThicknessM.size());
    const long long ktop = input.integer(runSection, "ktop", 1);
    // ktop is clamped to 1..number of layers, or to 0 when there is no sediment: with 3 layers,
    // ktop 5 becomes 3 and gives a warning.
    setup.topSegments = static_cast<int>(std::clamp(ktop, nz > 0 ? 1LL : 0LL, nz));
    if (ktop != setup.topSegments) {
        warnings.push_back("ktop " + std::to_string(ktop) + " is outside the sediment profile; " +
                           std::to_string(setup.topSegments) + " segments are used.");
    }

    readLoadings(input, setup, warnings);
    readSubstance(input, setup, warnings);
    // The reader's notes on lines it could not place come after the setup's own warnings.
    for (const std::string &note : input.notes()) {
        warnings.push_back(note);
    }
    return setup;
}

} // namespace keldar::standin
