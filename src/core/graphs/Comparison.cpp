/*
 * Builds the caption texts of comparison windows and finds the run file of another project. Each
 * caption names output files derived from a run file: single files by extension, and the sediment
 * concentration files as a ".cw*" pattern beside the run file. runComparisonCaptions pairs the
 * current run with another run. measuredComparisonCaptions pairs the current run's water and
 * sediment files for a measured-data comparison.
 */
#include "core/graphs/Comparison.h"

#include "core/graphs/GraphLoaders.h"
#include "core/shell/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace keldar::graphs {
namespace {

QString runText(const QString &path)
{
    return QStringLiteral("Run : ") + path;
}

QString atDistance(const QString &text, const QString &selection)
{
    // "Run : r.cwa" and "100" give "Run : r.cwa,  at distance: 100 ", with two spaces after the
    // comma and one at the end.
    return text + QStringLiteral(",  at distance: ") + selection + QLatin1Char(' ');
}

// The run file with the extension ".cw*", naming the family of concentration files.
QString concentrationFiles(const QString &runFile)
{
    // completeBaseName drops only the last suffix, so "/p/a.b.run" becomes "/p/a.b.cw*".
    const QFileInfo info(runFile);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".cw*"));
}

} // namespace

QString otherRunFile(const QString &projectPath, const QString &runId)
{
    // Without a run-files folder of its own, the "keldar" folder inside the project is used.
    const QString folder = shell::runFilesFolderOf(projectPath)
                               .value_or(QDir(projectPath).filePath(QStringLiteral("keldar")));
    return runFileFor(folder, runId);
}

bool allowsMeasuredData(CompareChart chart)
{
    // Only the four concentration charts qualify; the flux, outflow and depth charts do not.
    switch (chart) {
    case CompareChart::WaterConcentrationTime:
    case CompareChart::SedimentConcentrationTime:
    case CompareChart::WaterConcentrationDistance:
    case CompareChart::SedimentConcentrationDepth:
        return true;
    default:
        return false;
    }
}

ComparisonCaptions runComparisonCaptions(CompareChart chart, const QString &currentRunFile,
                                         const QString &otherRunFileName,
                                         const QString &currentSelection,
                                         const QString &otherSelection)
{
    const auto file = [](const QString &run, const char *ext) {
        return runText(outputFilePath(run, QLatin1String(ext)));
    };
    // Gives the window caption, then the current run, then the other run; only the two f(t)
    // concentration charts add the selections.
    switch (chart) {
    case CompareChart::WaterFlux:
        return {QStringLiteral(" Water drained or runoff riperian land of "),
                file(currentRunFile, "hyb"), file(otherRunFileName, "hyb")};
    case CompareChart::SubstanceFlux:
        return {QStringLiteral(" Substance drained or runoff riperian land "),
                file(currentRunFile, "mfl"), file(otherRunFileName, "mfl")};
    case CompareChart::Outflow:
        return {QStringLiteral(" Water flow out of water body "), file(currentRunFile, "hyb"),
                file(otherRunFileName, "hyb")};
    case CompareChart::WaterDepth:
        return {QStringLiteral(" Water level in waterbody "), file(currentRunFile, "hyb"),
                file(otherRunFileName, "hyb")};
    case CompareChart::WaterConcentrationTime:
        return {QStringLiteral(" Concentration of pesticide in water, f(t) "),
                atDistance(file(currentRunFile, "cwa"), currentSelection),
                atDistance(file(otherRunFileName, "cwa"), otherSelection)};
    case CompareChart::SedimentConcentrationTime:
        return {QStringLiteral(" Concentration of pesticide in sediment, f(t) "),
                atDistance(runText(concentrationFiles(currentRunFile)), currentSelection),
                atDistance(runText(concentrationFiles(otherRunFileName)), otherSelection)};
    case CompareChart::WaterConcentrationDistance:
        return {QStringLiteral(" Concentration in water layer, f(x) "), file(currentRunFile, "cwa"),
                file(otherRunFileName, "cwa")};
    case CompareChart::SedimentConcentrationDepth:
        return {QStringLiteral(" Concentration of pesticide in sediment [f(z)] "),
                runText(concentrationFiles(currentRunFile)),
                runText(concentrationFiles(otherRunFileName))};
    }
    // Reached only for a value outside the enumerators, giving empty captions.
    return {};
}

ComparisonCaptions measuredComparisonCaptions(CompareChart chart, const QString &currentRunFile,
                                              const QString &waterSelection,
                                              const QString &sedimentSelection)
{
    const QString water = runText(outputFilePath(currentRunFile, QStringLiteral("cwa")));
    const QString sediment = runText(concentrationFiles(currentRunFile));
    // Here the second caption names the sediment files of the same run, not another run. Any chart
    // other than the two f(t) charts, allowed or not, gets the combined f(x)/f(z) caption without
    // selections.
    if (chart == CompareChart::WaterConcentrationTime ||
        chart == CompareChart::SedimentConcentrationTime) {
        return {QStringLiteral(" Concentration of pesticide in water, f(t) "),
                atDistance(water, waterSelection), atDistance(sediment, sedimentSelection)};
    }
    return {QStringLiteral(" Concentration of pesticide in water [f(x)] and sediment [f(z)] "),
            water, sediment};
}

} // namespace keldar::graphs
