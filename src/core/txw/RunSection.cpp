/*
 * Builds the file header and section 1 (run characteristics) of the model input file from a
 * `RunInput`, as lines without line ends for the caller to join. `runSectionLines` fills section 1
 * in a fixed order. It calls `lateralEntryPath` for the drainage or runoff entry file and
 * `countTopSegments` for the sediment output depth. It reads only the layers it is handed, so the
 * caller decides between the normal and the high-Koc sediment. Fixed widths come from `padTo`
 * (cuts and pads) and `padAtLeast` (only pads), so long values are cut only where `padTo` or
 * `quotedPadded` is used.
 */
#include "core/shell/Numbers.h"
#include "core/shell/Version.h"
#include "core/txw/TxwFormat.h"
#include "core/txw/TxwSections.h"

#include <array>

namespace keldar::txw {

namespace {

/// Tolerance for comparing depths summed from layer thicknesses: far below the thinnest segment
/// the checks allow (0.00001 m), far above the rounding error of the sums.
constexpr double depthTolerance = 1e-9;

/// P(width, prefix + "'" + value + "'"), cutting the value rather than the closing quote.
std::string quotedPadded(std::string_view prefix, const std::string &value, std::size_t width)
{
    // The room left for the value is the width minus the prefix and the two quotes, or 0 when they
    // do not fit. With the "  prname  = " prefix (12 characters) and width 50, at most 36
    // characters of the value are kept.
    const std::size_t room = width > prefix.size() + 2 ? width - prefix.size() - 2 : 0;
    std::string line(prefix);
    line.append("'").append(value.substr(0, room)).append("'");
    return padTo(line, width);
}

// Any backslash, slash or drive colon makes `lateralEntryPath` use the file name as it stands
// instead of placing it in a project subfolder.
bool hasDirectoryPart(const QString &path)
{
    return path.contains(QLatin1Char('\\')) || path.contains(QLatin1Char('/')) ||
           path.contains(QLatin1Char(':'));
}

// One output switch of section 1: its key in the file, the `SimulationParameters` member holding
// its value and the description that follows the run id in the line's comment.
struct OutputOption
{
    const char *key;
    int SimulationParameters::*field;
    const char *text;
};

// The loop in `runSectionLines` writes these entries in this order, one line each.
constexpr std::array<OutputOption, 13> outputOptions = {{
    {"op_hyb", &SimulationParameters::op_hyb, ".hyb (water balance)"},
    {"op_mfl", &SimulationParameters::op_mfl, ".mfl (echo of drainage or runoff entries)"},
    {"op_rc1", &SimulationParameters::op_rc1, ".rc1 (basic information on repr. channel)"},
    {"op_rc2", &SimulationParameters::op_rc2, ".rc2 (additional information on repr. channel)"},
    {"op_cwa", &SimulationParameters::op_cwa, ".cwa (concentrations water layer)"},
    {"op_cs1", &SimulationParameters::op_cs1, ".cs1 (concentrations sediment sub-system)"},
    {"op_mwa", &SimulationParameters::op_mwa, ".mwa (mass balance water layer)"},
    {"op_mw1", &SimulationParameters::op_mw1, ".mw1 (mass balance segment water layer)"},
    {"op_msa", &SimulationParameters::op_msa, ".msa (mass balance all sediment sub-systems)"},
    {"op_ms1", &SimulationParameters::op_ms1, ".ms1 (mass balance sediment sub-system)"},
    {"op_dba", &SimulationParameters::op_dba, ".dba (distribution substance in total water body)"},
    {"op_db1", &SimulationParameters::op_db1, ".db1 (distribution substance segmentnr wl)"},
    {"op_mob", &SimulationParameters::op_mob, ".mob (monthly water and mass balance)"},
}};

} // namespace

// 79 characters wide, the same width as the end-of-file line.
std::string dashLine()
{
    return "*" + std::string(78, '-');
}

// 16 characters of text plus 63 dashes, so 79 characters like `dashLine`.
std::string endOfFileLine()
{
    return "*----END OF FILE" + std::string(63, '-');
}

std::vector<std::string> headerLines(const RunInput &input, const QString &fileName,
                                     const QString &creationStamp)
{
    // Without a scheme, or with a scheme that has no applications, the header shows a rate of 0.
    double firstRate = 0.0;
    if (input.scheme && !input.scheme->applications.empty()) {
        firstRate = input.scheme->applications.front().Rate;
    }
    // A run without a crop leaves the crop field empty.
    const std::string crop = input.crop ? fileText(input.crop->Name) : std::string();
    const std::string model = fileText(shell::modelVersionText());
    const std::string gui = fileText(shell::guiVersionText());
    return {
        "*",
        "*   KELDAR input file",
        "*   for KELDAR model version   : " + model,
        "*   made by KELDAR GUI version : " + gui,
        "*",
        "*   File name           : " + fileText(fileName),
        "*   Contents            : Input for " + model + " simulation",
        "*   Creation            : " + fileText(creationStamp),
        "*",
        "*   Characteristics of run",
        "*   Run id                                : " + fileText(input.run.RunID),
        "*   Substance                             : " + fileText(input.project.SubstanceCode),
        "*   Crop                                  : " + crop,
        "*   Water body type                       : " + fileText(input.run.WaterbodyCode),
        "*   Application method                    : " + fileText(input.run.AppMethod),
        "*   Application rate of first application : " + printfFixed(firstRate, 3, 4) + " kg/ha",
        "*   Number of applications                : " + formatInteger(input.run.NumberOfApps),
        "*   Loading route(s)                      : ",
        "*   Remarks                               : ",
        "*" + std::string(43, ' '),
        "*" + std::string(43, ' '),
        "*",
    };
}

// Four lines: a dash line, a lone "*", the numbered title and another dash line.
std::vector<std::string> sectionFrame(int number, std::string_view title)
{
    return {dashLine(), "*", "*   Section " + formatInteger(number) + ": " + std::string(title),
            dashLine()};
}

// Windows builds write Windows-style paths by default and all other builds native ones.
ModelPathStyle defaultModelPathStyle()
{
#ifdef Q_OS_WIN
    return ModelPathStyle::Windows;
#else
    return ModelPathStyle::Native;
#endif
}

QString modelPathStyleName(ModelPathStyle style)
{
    return style == ModelPathStyle::Windows ? QStringLiteral("windows") : QStringLiteral("native");
}

// The match ignores case, so "Windows" and "NATIVE" are found too; any other name gives no style.
std::optional<ModelPathStyle> modelPathStyleNamed(const QString &name)
{
    for (const ModelPathStyle style : {ModelPathStyle::Windows, ModelPathStyle::Native}) {
        if (name.compare(modelPathStyleName(style), Qt::CaseInsensitive) == 0) {
            return style;
        }
    }
    return std::nullopt;
}

// The stored entry file is placed in a folder only for locked runs whose file name has no
// directory part and that have a location. RUNOFF locations go to project\PRZM\crop folder, with
// "_" and the crop number added for the two vegetable crops. DRAINAGE locations go to
// project\MACRO\crop folder. Any other type keeps the bare name. Example: project "C:\P\", RUNOFF,
// crop folder "cereals", file "x.p2t" in Windows style gives "c:\p\przm\cereals\x.p2t".
std::string lateralEntryPath(const RunInput &input, ModelPathStyle pathStyle)
{
    const QString &latEntry = input.simulation.LatEntryFile;
    const QChar separator =
        pathStyle == ModelPathStyle::Windows ? QLatin1Char('\\') : QLatin1Char('/');
    QString path = latEntry;
    if (input.run.Locked && !hasDirectoryPart(latEntry) && input.location) {
        QString projectFolder = input.project.Path;
        // One trailing separator is dropped so that joining with `separator` does not double it.
        if (projectFolder.endsWith(QLatin1Char('\\')) || projectFolder.endsWith(QLatin1Char('/'))) {
            projectFolder.chop(1);
        }
        const QString type = input.location->LocationTypeCode.toUpper();
        const QString cropFolder = input.crop ? input.crop->Dir_name : QString();
        QString folder;
        if (type == QLatin1String("RUNOFF")) {
            folder = projectFolder + separator + QStringLiteral("PRZM") + separator + cropFolder;
            if (input.run.CropCode == QLatin1String("Vegetables, leafy") ||
                input.run.CropCode == QLatin1String("Vegetables, root")) {
                folder += QLatin1Char('_') + input.run.CropNr;
            }
        } else if (type == QLatin1String("DRAINAGE")) {
            folder = projectFolder + separator + QStringLiteral("MACRO") + separator + cropFolder;
        }
        if (!folder.isEmpty()) {
            // With an empty crop folder the folder already ends in a separator, so none is added.
            if (!folder.endsWith(separator)) {
                folder += separator;
            }
            path = folder + latEntry;
        }
    }
    // Native style keeps the case and turns every backslash, including those of the stored project
    // path, into a slash. Windows style keeps the separators but lowercases all ASCII letters.
    if (pathStyle == ModelPathStyle::Native) {
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return quotedText(path);
    }
    return lowerAscii(quotedText(path));
}

// Counts the segments, from the top, whose upper edge lies above the output thickness; both
// thicknesses are rounded to 5 decimals first. Example: output 0.05 m and a 0.1 m layer of 10
// segments. The segments starting at 0, 0.01, 0.02, 0.03 and 0.04 are counted, which gives 5. The
// tolerance keeps a sum that lands a hair above or below 0.05 from changing the count.
int countTopSegments(double thicknessOutput, const std::vector<SedimentLayer> &layers)
{
    const double top = shell::RoundToDecimals(thicknessOutput, 5);
    double depth = 0.0;
    int count = 0;
    for (const SedimentLayer &layer : layers) {
        // Layers without segments add no depth and are skipped, which also avoids dividing by
        // zero.
        if (layer.NumberOfSegments <= 0) {
            continue;
        }
        const double segment = shell::RoundToDecimals(layer.Thickness, 5) / layer.NumberOfSegments;
        for (int i = 0; i < layer.NumberOfSegments; ++i) {
            if (depth < top - depthTolerance) {
                ++count;
                depth += segment;
            }
        }
    }
    return count;
}

// Unlike `countTopSegments`, this uses unrounded thicknesses and also counts a segment that starts
// exactly at the eroded depth. Example: 0.02 m eroded with 0.01 m segments counts those starting
// at 0, 0.01 and 0.02, which gives 3.
int countErosionSegments(double erodedThickness, const std::vector<SedimentLayer> &layers)
{
    double depth = 0.0;
    int count = 0;
    for (const SedimentLayer &layer : layers) {
        if (layer.NumberOfSegments <= 0) {
            continue;
        }
        const double segment = layer.Thickness / layer.NumberOfSegments;
        for (int i = 0; i < layer.NumberOfSegments; ++i) {
            if (depth <= erodedThickness + depthTolerance) {
                ++count;
                depth += segment;
            }
        }
    }
    return count;
}

std::vector<std::string> runSectionLines(const RunInput &input,
                                         const std::vector<SedimentLayer> &layers,
                                         ModelPathStyle pathStyle)
{
    const SimulationParameters &sim = input.simulation;
    std::vector<std::string> lines = sectionFrame(1, "Run characteristics");
    lines.emplace_back("*");
    lines.push_back(quotedPadded("  prname  = ", quotedText(input.projectName), 50) +
                    " ! Name of project (max 25 pos) ");
    const QString locationName = input.location ? input.location->Name : QString();
    // The name is cut or padded to 25 characters inside the quotes, then the whole field to 50.
    lines.push_back(padTo("  locname = '" + padTo(quotedText(locationName), 25) + "'", 50) +
                    " ! Name of location (max 25 pos) ");
    std::string comment;
    // A locked run always gets the fixed "FOCUS Run" comment, even when it has a comment of its
    // own.
    if (input.run.Locked) {
        comment = padTo("  runcom  = 'FOCUS Run'", 50);
    } else if (!input.run.Comment.isEmpty()) {
        comment = quotedPadded("  runcom  = ", quotedText(input.run.Comment), 50);
    } else {
        comment = padTo("  runcom  = 'Not a FOCUS Run Step-3 run'", 50);
    }
    lines.push_back(comment + " ! Comments for run (max 50 pos) ");
    lines.push_back(padTo("  op_hyd  = " + formatInteger(sim.opSimHydrology), 50) +
                    " ! Hydrology simulation control option");
    lines.emplace_back();
    const QString stationCode = input.location ? input.location->MeteoStationCode : QString();
    // `padAtLeast` never cuts, so a long station code makes the line longer than 50.
    lines.push_back(padAtLeast("  met   = '" + quotedText(stationCode) + ".met'", 50));
    lines.push_back("  rodr  = '" + lateralEntryPath(input, pathStyle) + "'");
    lines.emplace_back();
    lines.push_back(padTo("  stdate = '" + fileDate(sim.StartDate) + "'", 33) + " ! unit: -");
    lines.push_back(padTo("  endate = '" + fileDate(sim.EndDate) + "'", 33) + " ! unit: -");
    lines.emplace_back();
    const QDate stationStart = input.meteoStation ? input.meteoStation->StartDate : QDate();
    const QDate stationEnd = input.meteoStation ? input.meteoStation->EndDate : QDate();
    // A missing meteo station gives null dates, which `fileMonth` prints as date zero.
    lines.push_back(padTo("  chastdatemet = '" + fileMonth(stationStart) + "'", 33));
    lines.push_back(padTo("  chaendatemet = '" + fileMonth(stationEnd) + "'", 33));
    lines.emplace_back();
    // Fixed notation with 0 decimals prints a whole number with a trailing point, such as "600.".
    lines.push_back(keyLine("deltwb     ", false, 0, sim.TimestepSediment) + "unit: -");
    lines.push_back(padTo("  deltouth    = " + formatInteger(sim.TimestepOutput), 32) +
                    " ! unit: -");
    lines.push_back(padTo("  nwbsy       = " + formatInteger(sim.NrOfSegmentsOutput), 32) +
                    " ! unit: -");
    std::string segments;
    // The segment numbers are joined by commas without spaces; no rows leave the value empty.
    for (const SegmentOutputRow &row : input.segmentOutput) {
        if (!segments.empty()) {
            segments.push_back(',');
        }
        segments.append(formatInteger(row.SegmentNr));
    }
    lines.push_back(padAtLeast("  iwbsy       = " + segments, 50) + "! unit: -");
    // The count comes from the layers passed in, so a high-Koc file counts its own layers.
    lines.push_back(
        "  ktop        = " + formatInteger(countTopSegments(sim.ThicknessSedimentOutput, layers)) +
        "                ! unit: -");
    // Without hydrology output rows, one curve at hour 04 of the start date is written, whatever
    // `NrOfHydrologyCurves` holds.
    if (input.hydrologyOutput.empty()) {
        lines.emplace_back("  ntcurve     = 1                ! unit: -");
        lines.push_back("  tcurvedate  = '" + fileDate(sim.StartDate) + "-04' ! unit: -");
    } else {
        lines.push_back(padTo("  ntcurve     = " + formatInteger(sim.NrOfHydrologyCurves), 32) +
                        " ! unit: -");
        bool first = true;
        for (const HydrologyOutputRow &row : input.hydrologyOutput) {
            const std::string date = "'" + fileDateHour(row.CurveDate, row.Hour) + "'";
            if (first) {
                lines.push_back("  tcurvedate  = " + date + " ! unit: -");
                first = false;
            } else {
                // The 16 spaces line each further date up under the first, after "  tcurvedate  =
                // ".
                lines.push_back(std::string(16, ' ') + date);
            }
        }
    }
    lines.emplace_back();
    const std::string runId = fileText(input.run.RunID);
    for (const OutputOption &option : outputOptions) {
        // The description follows the run id without a space, as in "! R1.hyb (water balance)".
        lines.push_back(
            padTo("  " + std::string(option.key) + " = " + formatInteger(sim.*option.field), 33) +
            "! " + runId + option.text);
    }
    lines.emplace_back("*");
    return lines;
}

} // namespace keldar::txw
