#include "StandinModel.h"

#include "InputFile.h"
#include "OutputFiles.h"
#include "fileio/RunFileName.h"

#include <filesystem>
#include <memory>

namespace keldar::standin {

namespace {

// Accepts only a name that stays inside the run folder: empty, "." and ".." are refused, as is any
// name with a path separator, a drive colon or a control character; "meteo.met" passes,
// "sub/meteo.met" and "C:x" do not.
bool isPlainFileName(const std::string &name)
{
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    for (char c : name) {
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32) {
            return false;
        }
    }
    return true;
}

// Lines of the ".err" file: a header, each collected warning in order, then either the normal end
// line or the error with the note that no results were written.
std::vector<std::string> errorFileLines(const std::string &runId, const std::string &baseName,
                                        const std::vector<std::string> &warnings,
                                        const std::string &error)
{
    std::vector<std::string> lines = {
        "* KELDAR stand-in model keldar_focus: warnings and errors of run " + runId,
        "* This program is a STAND-IN for the Keldar model, not the model itself;",
        "* its results come from a simple mass balance.",
        "* Input file : " + baseName + ".txw",
        "*",
        "* Warning and error messages",
    };
    for (const std::string &warning : warnings) {
        lines.push_back("Warning: " + warning);
    }
    if (error.empty()) {
        lines.push_back("End of simulation");
    } else {
        lines.push_back("Error: " + error);
        lines.push_back("Simulation stopped; no results were written.");
    }
    return lines;
}

/// Runs the simulation and writes the output files; returns the lines of the summary, which is
/// written last, after the error file: a run that stops before has no summary.
std::vector<std::string> simulate(const std::string &folder, const std::string &runId,
                                  std::vector<std::string> &warnings)
{
    // base is folder/padded RunID with no extension; ".txw" is appended as text.
    const std::filesystem::path base = std::filesystem::path(folder) / fileio::paddedRunId(runId);
    const std::string inputPath = base.string() + ".txw";
    // Checked before reading so the ".err" file names the missing file rather than a read failure.
    if (!std::filesystem::exists(inputPath)) {
        throw InputError("The input file " + fileio::paddedRunId(runId) + ".txw is missing from the folder " +
                         folder + ".");
    }
    const InputFile input = InputFile::read(inputPath);
    const RunSetup setup = readRunSetup(input, runId, warnings);

    std::unique_ptr<MeteoData> meteo;
    // An unnamed or missing meteo file only warns; meteo then stays null and is passed to
    // Simulation as a null pointer.
    if (setup.meteoFile.empty()) {
        warnings.push_back("The input names no meteo file (met); the reference temperatures of the "
                           "half-lives are used.");
    } else if (!isPlainFileName(setup.meteoFile)) {
        throw InputError("The meteo file name '" + setup.meteoFile + "' (met, section 1) must be a "
                         "plain file name in the run folder.");
    } else {
        const std::string meteoPath = (std::filesystem::path(folder) / setup.meteoFile).string();
        if (std::filesystem::exists(meteoPath)) {
            meteo = std::make_unique<MeteoData>(MeteoData::read(meteoPath));
        } else {
            warnings.push_back("The meteo file " + setup.meteoFile + " is missing; the reference "
                               "temperatures of the half-lives are used.");
        }
    }
    // These events only get a warning here; summaryLines also leaves them out of its application
    // count.
    for (const DriftEvent &event : setup.events) {
        if (event.time < setup.start || event.time >= setup.end) {
            warnings.push_back("The spray-drift event of " + timeStamp(event.time) +
                               " lies outside the simulation period and is ignored.");
        }
    }

    Simulation simulation(setup, meteo.get(), warnings);
    OutputFiles files(setup, simulation, folder);
    ObservedSeries series;
    series.start = setup.start;
    // The last segment, 0-based: the downstream end whose values form the summary series.
    const std::size_t reportSegment = simulation.segmentCount() - 1;
    // The loop runs over start..end inclusive, so the series holds (end - start) + 1 values, the
    // last being the state at end; a two-day period gives 49 values.
    for (Hour hour = setup.start;; ++hour) {
        // No events are applied at the end hour itself, matching the warning above for events at
        // or after end.
        if (hour < setup.end) {
            simulation.applyEvents(hour);
        }
        // Records at start and every outputIntervalHours after it; with an interval of 24, at
        // start, start + 24, start + 48 and so on.
        if ((hour - setup.start) % setup.outputIntervalHours == 0) {
            files.record(hour);
        }
        // Read after this hour's events, so an entry at this hour already shows; the factors 1000
        // and 1e6 convert to ug/L and ug/kg.
        series.waterUgPerL.push_back(simulation.totalConcentration(reportSegment) * 1000.0);
        series.sedimentUgPerKg.push_back(simulation.sedimentContentGPerKg(reportSegment) * 1.0e6);
        // Breaks before advance so the end state is recorded but not stepped further.
        if (hour == setup.end) {
            break;
        }
        simulation.advance(hour);
        const Hour next = hour + 1;
        // A month is closed when the next hour is midnight on the 1st, or when it is the end, so a
        // last partial month is closed too.
        if ((next % 24 == 0 && civilDate(next / 24).day == 1) || next == setup.end) {
            files.recordMonth(simulation.closeMonth(next));
        }
    }
    simulation.reportMissingTemperatures();
    // Output files are committed only after the whole loop ran without throwing.
    files.commit();
    // The summary lines are returned, not written: runModel writes them after the ".err" file.
    return summaryLines(setup, simulation, series);
}

} // namespace

int runModel(const std::string &folder, const std::string &runId, std::ostream &messages)
{
    // Nothing is written for an unusable RunID; only the usage text and exitUsage.
    if (!fileio::isUsableRunId(runId)) {
        messages << "Usage: keldar_focus RUNID\n"
                 << "Runs the stand-in model for the run whose input file <RUNID padded with 0 to 9 "
                    "characters>.txw lies in the working folder.\n";
        return exitUsage;
    }
    const std::string baseName = fileio::paddedRunId(runId);
    const std::string errorPath = (std::filesystem::path(folder) / (baseName + ".err")).string();
    std::vector<std::string> warnings;
    std::string error;
    std::vector<std::string> summary;
    try {
        // Any std::exception from reading, simulating or writing outputs becomes the error text;
        // warnings gathered up to then stay for the ".err" file.
        summary = simulate(folder, runId, warnings);
    } catch (const std::exception &e) {
        error = e.what();
    }
    // A failure to write ".err" or ".sum" itself can only be reported through messages.
    try {
        writeLines(errorPath, errorFileLines(runId, baseName, warnings, error));
        if (error.empty()) {
            writeLines((std::filesystem::path(folder) / (baseName + ".sum")).string(), summary);
        }
    } catch (const std::exception &e) {
        messages << e.what() << '\n';
        return exitRunError;
    }
    // A stopped run has its reason both in ".err" and on messages.
    if (!error.empty()) {
        messages << "keldar_focus: " << error << '\n';
        return exitRunError;
    }
    return exitNormal;
}

} // namespace keldar::standin
