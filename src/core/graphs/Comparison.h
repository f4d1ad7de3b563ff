#pragma once

#include <QString>

namespace keldar::graphs {

/// The charts that offer a comparison with another run or with measured data.
enum class CompareChart {
    WaterFlux,
    SubstanceFlux,
    Outflow,
    WaterDepth,
    WaterConcentrationTime,
    SedimentConcentrationTime,
    WaterConcentrationDistance,
    SedimentConcentrationDepth,
};

/// The texts of a comparison window: its caption and the captions of its two chart groups.
struct ComparisonCaptions
{
    QString window;
    QString main;
    QString comparison;
};

/// The base run file of a run of another project, in that project's run-files folder, named as
/// runFileFor names it (the RunID as stored, or padded to 9 characters when only that exists).
QString otherRunFile(const QString &projectPath, const QString &runId);

/// True when `chart` may be compared with measured concentrations.
bool allowsMeasuredData(CompareChart chart);

/// Captions of a comparison with another run. `currentSelection` and `otherSelection` are the
/// distances or positions chosen for the f(t) charts (ignored by the others).
ComparisonCaptions runComparisonCaptions(CompareChart chart, const QString &currentRunFile,
                                         const QString &otherRunFile,
                                         const QString &currentSelection = QString(),
                                         const QString &otherSelection = QString());

/// Captions of a comparison with measured data (concentration charts only): the f(t) charts
/// name the chosen water distance and sediment depth layer.
ComparisonCaptions measuredComparisonCaptions(CompareChart chart, const QString &currentRunFile,
                                              const QString &waterSelection = QString(),
                                              const QString &sedimentSelection = QString());

} // namespace keldar::graphs
