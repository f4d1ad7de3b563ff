#pragma once

#include "core/graphs/ChartModel.h"
#include "core/graphs/GraphRun.h"
#include "core/shell/Prompter.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace keldar::graphs {

/// The eight graphs of the graph choice, in the order of its list.
enum class GraphKind {
    WaterMassFlux,
    WaterFluxLevel,
    ResidenceTime,
    ConcentrationTime,
    ConcentrationDistance,
    Distribution,
    MassBalanceWater,
    MassBalanceSediment,
};

constexpr int graphKindCount = 8;

/// The item text of `kind` in the graph choice.
QString graphChoiceText(GraphKind kind);
/// The short name of `kind` on the command line ("distribution").
QString graphKindName(GraphKind kind);
std::optional<GraphKind> graphKindFromName(const QString &name);

/// One chart of a graph window with the texts around it.
struct GraphChart
{
    QString name;         ///< the chart's control name ("WaterFluxGraph")
    QString groupCaption; ///< caption of the group box around it
    QString zoomCaption;  ///< caption of its zoom window
    bool blackAndWhiteOption = false; ///< stacked areas: may print with hatching
    ChartModel model;
};

/// A selector of a graph window: a combo box of segments, positions or times.
struct GraphSelector
{
    QString name;   ///< control name ("cmbWaterSegment")
    QString label;  ///< "Distance (m) :"
    QString option; ///< command-line option that sets it ("distance")
    std::size_t chart = 0; ///< the chart it belongs to
    QStringList items;
    int current = -1;
};

/// How a window prints its charts on the page.
enum class PageLayoutKind { OneChart, UpperHalf, TwoCharts, WaterAndThreeSediment };

/// What one graph window shows, without any toolkit: the charts, the selectors and how they
/// change each other. The windows and `keldar graph` both draw from it, so the command line
/// renders exactly what the window shows.
class GraphPage
{
public:
    virtual ~GraphPage() = default;

    /// A page of `kind`; messages (missing files) go to `prompter`.
    static std::unique_ptr<GraphPage> create(GraphKind kind, Prompter &prompter);

    GraphKind kind() const { return m_kind; }
    QString caption() const { return m_caption; }
    QString printTitle() const { return m_printTitle; }
    QString printHeading() const { return m_printHeading; }
    PageLayoutKind pageLayout() const { return m_layout; }
    /// True when the window's legend offers a right click (the time-step dialog).
    virtual bool hasTimeSteps() const { return false; }

    std::vector<GraphChart> &charts() { return m_charts; }
    const std::vector<GraphChart> &charts() const { return m_charts; }
    std::vector<GraphSelector> &selectors() { return m_selectors; }
    const std::vector<GraphSelector> &selectors() const { return m_selectors; }

    /// Reads the run's files and draws the initial graphs. Missing files are reported through
    /// the prompter once each; the charts that could be drawn are drawn. Conversion errors throw.
    virtual void open(const RunContext &run) = 0;
    /// Selector `selector` chose item `index` (0-based): replots what depends on it.
    virtual void select(std::size_t selector, int index) = 0;
    /// Series `series` of chart `chart` was switched on or off in the legend: applies the flag
    /// and rescales.
    virtual void setSeriesActive(std::size_t chart, std::size_t series, bool active);
    /// Output times a legend entry can be switched to (the time-step dialog); empty when none.
    virtual std::vector<ModelTime> outputTimes() const { return {}; }
    /// Redraws series `series` of the first chart at output time `time`; false when nothing
    /// changed.
    virtual bool chooseTime(std::size_t series, ModelTime time);

    /// Chart `chart` drawn as the comparison chart of another run's window: with list item
    /// `item` (0-based) of the chart's own selector, or for the f(x) charts with the profile at
    /// output time `time` (and, for a sediment chart, the position of item `item`). Nothing when
    /// the choice gives no graph. The page's own charts stay as they are.
    virtual std::optional<ChartModel> comparisonChart(std::size_t chart, int item,
                                                      std::optional<ModelTime> time);
    /// Origins of the measured data in a comparison: the first times of the groups drawn last.
    virtual std::optional<ModelTime> waterStartTime() const { return std::nullopt; }
    virtual std::optional<ModelTime> sedimentStartTime() const { return std::nullopt; }

    /// The zoom caption of chart `chart`, with the current selection where it names one.
    virtual QString zoomCaption(std::size_t chart) const;
    /// The title printed above chart `chart`.
    virtual QString printCaption(std::size_t chart) const;

protected:
    GraphPage(GraphKind kind, QString caption, QString printTitle, QString printHeading,
              PageLayoutKind layout);
    GraphChart &addChart(const QString &name, const QString &group, const QString &zoom,
                         const QString &leftTitle);
    GraphSelector &addSelector(const QString &name, const QString &label, const QString &option,
                               std::size_t chart);
    /// Fills `selector` with `items`, choosing `index` (clamped; -1 when empty).
    void fillSelector(std::size_t selector, const QStringList &items, int index);

    std::vector<GraphChart> m_charts;
    std::vector<GraphSelector> m_selectors;
    RunContext m_run;

private:
    GraphKind m_kind;
    QString m_caption;
    QString m_printTitle;
    QString m_printHeading;
    PageLayoutKind m_layout;
};

/// The rows of the time-step dialog: the day number since the first time (shortest text) and
/// the date-time text of each output time.
std::vector<std::pair<QString, QString>> timeStepRows(const std::vector<ModelTime> &times);

/// The time the time-step dialog returns for row `row`: nothing unless the list holds at least
/// two output times and the row exists.
std::optional<ModelTime> timeStepChoice(const std::vector<ModelTime> &times, int row);

/// Initial choices of the three sediment selectors of the f(x) window for `count` positions:
/// first, middle ((first + last) div 2) and last.
std::vector<int> initialSedimentChoices(int count);

} // namespace keldar::graphs
