#pragma once

#include "core/graphs/GraphPages.h"
#include "core/graphs/GraphRun.h"
#include "core/graphs/RunComparison.h"
#include "core/shell/Prompter.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace keldar::app {

/// What the run-selection dialog is given and gives back.
struct CompareSelection
{
    bool measuredAllowed = false; ///< the measured page may be offered
    bool measuredChosen = false;  ///< in: open on the measured page; out: confirmed there
    bool byDistance = false;      ///< measured data by distance and depth layer, else by time
    std::optional<graphs::RunContext> otherRun; ///< out: the calculated run chosen
    QString waterFile;
    QString sedimentFile;
    QString waterChoice;    ///< "Distance:" or "Sample time:"
    QString sedimentChoice; ///< "Depth layer:" or "Time:"
    bool showWaterDeviation = true;
    bool showSedimentDeviation = true;
};

/// The measured files that last loaded and the standard-deviation choices, remembered by a
/// concentration window for as long as it is open.
struct MeasuredMemory
{
    QString waterFile;
    QString sedimentFile;
    bool showWaterDeviation = true;
    bool showSedimentDeviation = true;
};

/// The dialogs and windows the comparison cycle shows. The graph windows use the real ones.
class ComparisonDialogs
{
public:
    virtual ~ComparisonDialogs() = default;
    /// The run-selection dialog; false when it was closed without confirming.
    virtual bool selectRun(CompareSelection &selection) = 0;
    /// "Select distances" (captioned `caption` when given) over `items`.
    virtual std::optional<int> selectDistance(const QString &caption, const QStringList &items) = 0;
    /// The time-step dialog captioned `caption`.
    virtual std::optional<graphs::ModelTime>
    selectTime(const QString &caption, const std::vector<graphs::ModelTime> &times) = 0;
    /// Shows the comparison windows modally.
    virtual void showRunComparison(const graphs::RunComparison &comparison) = 0;
    virtual void showMeasuredComparison(const graphs::MeasuredComparison &comparison,
                                        bool showWaterDeviation, bool showSedimentDeviation) = 0;
};

/// The comparison cycle of chart `chart` of `page` (opened on `current`): the run-selection
/// dialog, then the other run's chart or the measured data in a comparison window, and the
/// dialog again until it is closed. The other run's missing files give their messages and the
/// dialog again; conversion errors are shown and the dialog comes again.
void runComparisonCycle(graphs::GraphPage &page, std::size_t chart,
                        const graphs::RunContext &current, ComparisonDialogs &dialogs,
                        Prompter &prompter, MeasuredMemory &memory);

} // namespace keldar::app
