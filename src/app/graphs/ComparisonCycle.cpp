/*
 * Runs the compare action for one chart of a graph page. It shows the selection dialog again and
 * again until it is cancelled, and handles one choice per round. A measured choice loads the water
 * and sediment files and shows a measured comparison. A run choice opens the other run as a page
 * of the same kind, asks for a distance or a time as the chart needs, and shows a run comparison.
 * `MeasuredMemory` fills the next selection with the last loaded files and deviation flags.
 */
#include "app/graphs/ComparisonCycle.h"

#include "app/widgets/ErrorDisplay.h"
#include "core/graphs/GraphLoaders.h"
#include "core/graphs/MeasuredGraphs.h"

#include <QDir>
#include <QFileInfo>

namespace keldar::app {
namespace {

// The run file with ".cw*", naming a run's concentration files in dialog captions.
QString concentrationFiles(const QString &runFile)
{
    const QFileInfo info(runFile);
    // `completeBaseName` drops only the last suffix: "/runs/lake.v2.run" gives
    // "/runs/lake.v2.cw*".
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".cw*"));
}

// True as soon as any series has a point; false for a chart with no series.
bool hasPoints(const graphs::ChartModel &chart)
{
    for (const graphs::Series &s : chart.series) {
        if (s.size() > 0) {
            return true;
        }
    }
    return false;
}

/// Counts the messages shown, so that the cycle knows when the other run's files are missing.
class CountingPrompter : public Prompter
{
public:
    explicit CountingPrompter(Prompter &target) : m_target(target) {}
    // Each `ask` is counted before it is passed unchanged to the wrapped prompter.
    Button ask(MessageKind kind, const QString &text, std::vector<Button> buttons,
               Button defaultButton) override
    {
        ++count;
        return m_target.ask(kind, text, std::move(buttons), defaultButton);
    }
    int count = 0;

private:
    Prompter &m_target;
};

void compareMeasured(graphs::GraphPage &page, std::size_t chart, const graphs::RunContext &current,
                     const CompareSelection &selection, ComparisonDialogs &dialogs,
                     Prompter &prompter, MeasuredMemory &memory)
{
    // Both files must load. If either fails, the function returns and the memory keeps its old
    // values.
    graphs::TGraphMeasuredConcentrations measured(prompter);
    if (!measured.LoadMeasuredWater(selection.waterFile) ||
        !measured.LoadMeasuredSediment(selection.sedimentFile)) {
        return;
    }
    // The memory is updated once both files have loaded, even if no comparison can be built from
    // them below.
    memory = {selection.waterFile, selection.sedimentFile, selection.showWaterDeviation,
              selection.showSedimentDeviation};
    auto comparison =
        graphs::compareWithMeasured(page, current.output.runFile, chart, measured,
                                    {selection.waterChoice, selection.sedimentChoice});
    if (!comparison) {
        return;
    }
    dialogs.showMeasuredComparison(*comparison, selection.showWaterDeviation,
                                   selection.showSedimentDeviation);
}

void compareRun(graphs::GraphPage &page, std::size_t chart, const graphs::RunContext &current,
                const graphs::RunContext &otherRun, ComparisonDialogs &dialogs, Prompter &prompter)
{
    const auto kind = graphs::compareChartOf(page.kind(), chart);
    CountingPrompter counting(prompter);
    // The other page reports through the counting prompter, so `count` shows whether opening it or
    // building its chart produced messages.
    const auto other = graphs::GraphPage::create(page.kind(), counting);
    other->open(otherRun);
    const QString otherFile = otherRun.output.runFile;
    // -1 and an empty time stand for "no choice", which is what `ComparePick::None` passes on.
    int item = -1;
    std::optional<graphs::ModelTime> time;
    QString otherSelection;
    switch (graphs::comparePickOf(*kind)) {
    case graphs::ComparePick::None:
        break;
    case graphs::ComparePick::Distance: {
        // The selector with the same index as this chart is used. If it is missing or empty, this
        // comparison ends.
        const QStringList items =
            chart < other->selectors().size() ? other->selectors()[chart].items : QStringList();
        if (items.isEmpty()) {
            return; // the other run has no such file: its message has been shown
        }
        const auto chosen = dialogs.selectDistance(QString(), items);
        // A cancelled dialog or an index outside `items` ends this comparison.
        if (!chosen || *chosen < 0 || *chosen >= items.size()) {
            return;
        }
        item = *chosen;
        otherSelection = items[item];
        break;
    }
    case graphs::ComparePick::Time:
    case graphs::ComparePick::TimeAndPosition: {
        const std::vector<graphs::ModelTime> times = other->outputTimes();
        if (times.empty()) {
            return;
        }
        // `Time` uses a caption with the run's "cwa" output file. `TimeAndPosition` uses the
        // ".cw*" caption and also asks for a position.
        const bool water = graphs::comparePickOf(*kind) == graphs::ComparePick::Time;
        time = dialogs.selectTime(
            water ? QStringLiteral("Select timestep for: ") +
                        graphs::outputFilePath(otherFile, QStringLiteral("cwa"))
                  : QStringLiteral("Select time for: ") + concentrationFiles(otherFile),
            times);
        // A time at or before the zero model time counts as no choice.
        if (!time || *time <= graphs::zeroModelTime) {
            return;
        }
        if (!water) {
            // Positions always come from the first selector, whatever the chart index.
            const QStringList positions =
                other->selectors().empty() ? QStringList() : other->selectors()[0].items;
            if (positions.isEmpty()) {
                return;
            }
            const auto chosen = dialogs.selectDistance(
                QStringLiteral("select distance for: ") + concentrationFiles(otherFile), positions);
            if (!chosen || *chosen < 0 || *chosen >= positions.size()) {
                return;
            }
            item = *chosen;
        }
        break;
    }
    }
    const auto theirs = other->comparisonChart(chart, item, time);
    // An empty chart stops the comparison only if the other run showed messages; an empty chart
    // with no messages is still compared.
    if (!theirs || (!hasPoints(*theirs) && counting.count > 0)) {
        return; // nothing of the other run could be drawn
    }
    const graphs::RunComparison comparison = graphs::compareWithChart(
        page, current.output.runFile, *theirs, otherFile, chart, otherSelection);
    dialogs.showRunComparison(comparison);
}

} // namespace

// Returns when the chart has no comparison kind or when the selection dialog is cancelled.
void runComparisonCycle(graphs::GraphPage &page, std::size_t chart,
                        const graphs::RunContext &current, ComparisonDialogs &dialogs,
                        Prompter &prompter, MeasuredMemory &memory)
{
    const auto kind = graphs::compareChartOf(page.kind(), chart);
    if (!kind) {
        return;
    }
    // This flag carries over between rounds, so after a measured comparison the dialog opens with
    // measured data chosen again.
    bool measuredPage = false;
    for (;;) {
        CompareSelection selection;
        selection.measuredAllowed = graphs::allowsMeasuredData(*kind);
        selection.byDistance = graphs::measuredByDistance(*kind);
        selection.measuredChosen = selection.measuredAllowed && measuredPage;
        selection.waterFile = memory.waterFile;
        selection.sedimentFile = memory.sedimentFile;
        selection.showWaterDeviation = memory.showWaterDeviation;
        selection.showSedimentDeviation = memory.showSedimentDeviation;
        if (!dialogs.selectRun(selection)) {
            return;
        }
        measuredPage = selection.measuredAllowed && selection.measuredChosen;
        // Each comparison runs through `runGuarded` with the prompter, and then the loop shows the
        // selection dialog again.
        runGuarded(prompter, [&] {
            if (measuredPage) {
                compareMeasured(page, chart, current, selection, dialogs, prompter, memory);
            } else if (selection.otherRun) {
                compareRun(page, chart, current, *selection.otherRun, dialogs, prompter);
            }
        });
    }
}

} // namespace keldar::app
