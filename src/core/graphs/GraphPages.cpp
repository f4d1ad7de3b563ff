/*
 * Builds the toolkit-free description of each of the eight graph windows: one page object per
 * GraphKind that owns its charts and selectors, reads a run's output through a kind-specific
 * loader, and redraws the charts that depend on a selector, legend box or output time when one
 * changes. GraphPage::create picks the subclass, and each constructor registers charts and
 * selectors with addChart and addSelector, so the indices used later are fixed by the order of
 * those calls. open must come first: it stores the RunContext in m_run, loads the files and fills
 * the selectors, and select, setSeriesActive, chooseTime and comparisonChart replot from that
 * loaded state. Free functions map kinds to their choice text and command-line name, and build the
 * time-step dialog rows and the initial sediment choices.
 */
#include "core/graphs/GraphPages.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace keldar::graphs {
namespace {

// Pairs a kind with its graph-choice item text and its command-line name; kindTexts holds one per
// kind so that textOf can index by the enumerator's value.
struct KindText
{
    GraphKind kind;
    const char *choice;
    const char *name;
};

const std::array<KindText, graphKindCount> &kindTexts()
{
    // Built once on first use; the entries must stay in GraphKind declaration order, because
    // textOf reads the entry at the enumerator's integer value rather than searching by kind.
    static const std::array<KindText, graphKindCount> texts = {{
        {GraphKind::WaterMassFlux, "Water flux and mass flux from drainage or runoff",
         "water-mass-flux"},
        {GraphKind::WaterFluxLevel, "Water flux out of water body and water level in water body",
         "water-flow-level"},
        {GraphKind::ResidenceTime, "Residence time of water in water body", "residence-time"},
        {GraphKind::ConcentrationTime, "Concentration of pesticide in water and sediment [f(t)]",
         "concentration-time"},
        {GraphKind::ConcentrationDistance,
         "Concentration of pesticide in water [f(x)] and sediment [f(z)]",
         "concentration-distance"},
        {GraphKind::Distribution, "Distribution of pesticide", "distribution"},
        {GraphKind::MassBalanceWater, "Mass balance of pesticide in water layer",
         "mass-balance-water"},
        {GraphKind::MassBalanceSediment, "Mass balance of pesticide in sediment",
         "mass-balance-sediment"},
    }};
    return texts;
}

const KindText &textOf(GraphKind kind)
{
    // GraphKind::Distribution has value 5, so this reads the sixth entry, whose name is
    // "distribution".
    return kindTexts()[static_cast<std::size_t>(kind)];
}

// Text of the current item, or an empty string when current is -1 (an empty selector) or otherwise
// outside the list, so a caption built from it just ends without a value.
QString selectedText(const GraphSelector &selector)
{
    return selector.current >= 0 && selector.current < selector.items.size()
               ? selector.items[selector.current]
               : QString();
}

// ---- the two-chart time graphs of fluxes, outflow and depth ----------------------------

class WaterMassFluxPage : public GraphPage
{
public:
    // Two date-axis charts, 0 for water flux and 1 for mass flux; open loads them by these
    // indices.
    explicit WaterMassFluxPage(Prompter &prompter)
        : GraphPage(GraphKind::WaterMassFlux,
                    QStringLiteral("Incoming flow and mass flux for pesticide"),
                    QStringLiteral("Incoming flow and mass flux for pesticide"),
                    QStringLiteral("Incoming flow and mass flux for pesticide"),
                    PageLayoutKind::TwoCharts),
          m_loader(prompter)
    {
        addChart(QStringLiteral("WaterFluxGraph"),
                 QStringLiteral(" Water drained or runoff riperian land "),
                 QStringLiteral(" Water drained or runoff riperian land "),
                 QStringLiteral("Water flux (mm/h)"))
            .model.bottom.title = QStringLiteral("Date");
        addChart(QStringLiteral("MassFluxGraph"),
                 QStringLiteral(" Substance drained or runoff riperian land  "),
                 QStringLiteral(" Substance drained or runoff riperian land "),
                 QStringLiteral("Substance flux (mg/m\u00B2h) "))
            .model.bottom.title = QStringLiteral("Date");
    }

    void open(const RunContext &run) override
    {
        m_run = run;
        // Each loader call fills the chart model and reports success; the left axis is scaled only
        // for a chart that loaded, so a failed load leaves that chart's axes as constructed.
        if (m_loader.LoadWaterFluxGraph(run.output, m_charts[0].model)) {
            ScaleLeftAxisToData(m_charts[0].model);
        }
        if (m_loader.LoadMassFluxGraph(run.output, m_charts[1].model)) {
            ScaleLeftAxisToData(m_charts[1].model);
        }
        // Called after both loads whatever their outcome, so it also runs when only one chart
        // holds data.
        AlignBottomAxes(m_charts[0].model, m_charts[1].model);
    }
    // The page has no selectors, so there is nothing to replot.
    void select(std::size_t, int) override {}

private:
    TGraphWaterMassFlux m_loader;
};

class WaterFluxLevelPage : public GraphPage
{
public:
    // Chart 0 is the outflow and chart 1 the water level; open gates the level load on chart 0, so
    // this order matters.
    explicit WaterFluxLevelPage(Prompter &prompter)
        : GraphPage(GraphKind::WaterFluxLevel, QStringLiteral("Water flow and water level"),
                    QStringLiteral("Water flow and water level"),
                    QStringLiteral("Water flow and water level"), PageLayoutKind::TwoCharts),
          m_loader(prompter)
    {
        addChart(QStringLiteral("WaterFluxWBGraph"), QStringLiteral(" Water flow out of water body "),
                 QStringLiteral(" Water flow out of water body "),
                 QStringLiteral("Water flow (m\u00B3/h)"))
            .model.bottom.title = QStringLiteral("Date");
        addChart(QStringLiteral("WaterLevelGraph"), QStringLiteral(" Water level in water body "),
                 QStringLiteral(" Water level in waterbody "), QStringLiteral("Water depth (m)"))
            .model.bottom.title = QStringLiteral("Date");
    }

    void open(const RunContext &run) override
    {
        m_run = run;
        // Must run before the level load, which is attempted only when this chart ended up with
        // series.
        if (m_loader.LoadOutflowGraph(run.output, m_charts[0].model)) {
            ScaleLeftAxisToData(m_charts[0].model);
        }
        // One read of .hyb serves both charts, so a missing file is reported once.
        if (!m_charts[0].model.series.empty() &&
            m_loader.LoadWaterLevelGraph(run.output, m_charts[1].model)) {
            ScaleLeftAxisToData(m_charts[1].model);
        }
        AlignBottomAxes(m_charts[0].model, m_charts[1].model);
    }
    void select(std::size_t, int) override {}

private:
    TGraphWaterFluxLevelWaterBody m_loader;
};

class ResidenceTimePage : public GraphPage
{
public:
    // A single chart printed in the upper half of the page; its left axis is set by hand in open.
    explicit ResidenceTimePage(Prompter &prompter)
        : GraphPage(GraphKind::ResidenceTime, QStringLiteral("Residence time of water in water body"),
                    QStringLiteral("Residence time"),
                    QStringLiteral("Monthly averaged hydraulic residence time and momentary "
                                   "hydraulic residence time of water in water body"),
                    PageLayoutKind::UpperHalf),
          m_loader(prompter)
    {
        const QString group = QStringLiteral(" Monthly averaged, and momentary hydraulic residence "
                                             "time of water in water body ");
        addChart(QStringLiteral("ResidenceTimeGraph"), group, group,
                 QStringLiteral("Hydr. residence time (d)"));
    }

    void open(const RunContext &run) override
    {
        m_run = run;
        ChartModel &chart = m_charts[0].model;
        // On a failed load the axis keeps its constructed state.
        if (!m_loader.LoadResidenceTimeGraph(run.output, chart)) {
            return;
        }
        // The top is the largest maxY over all series that report an extent; series without one
        // are skipped and top starts at 0, so a chart with no points gets an axis from 0 to 0.
        double top = 0.0;
        for (const Series &s : chart.series) {
            if (const auto e = s.extent()) {
                top = std::max(top, e->maxY);
            }
        }
        // Fixed by hand, not left automatic, so the axis always starts at zero.
        chart.left.automatic = false;
        chart.left.minimum = 0.0;
        // Ten percent headroom above the highest point: a top of 40 days gives a maximum of 44.
        chart.left.maximum = 1.1 * top;
    }
    void select(std::size_t, int) override {}
    // Overrides the base toggle with nothing, so legend clicks neither change a flag nor rescale
    // this chart.
    void setSeriesActive(std::size_t, std::size_t, bool) override {} // no legend check boxes

private:
    ResidenceTimeGraph m_loader;
};

// ---- concentration against time --------------------------------------------------------

class ConcentrationTimePage : public GraphPage
{
public:
    // Selector 0 drives chart 0 (water) and selector 1 drives chart 1 (sediment), so plot, select,
    // zoomCaption and comparisonChart use one index for both.
    explicit ConcentrationTimePage(Prompter &prompter)
        : GraphPage(GraphKind::ConcentrationTime,
                    QStringLiteral("Concentration of pesticide in water and sediment, f(t)"),
                    QStringLiteral("Concentration of pesticide in water and sediment, f(t)"),
                    QStringLiteral("Concentration of pesticide in water and sediment, f(t)"),
                    PageLayoutKind::TwoCharts),
          m_loader(prompter)
    {
        addChart(QStringLiteral("WaterLayerGraph"),
                 QStringLiteral(" Concentration of pesticide in water, f(t) "), QString(),
                 QStringLiteral("Concentration (\u00B5g/L)"))
            .model.legendCheckBoxes = true;
        addChart(QStringLiteral("SedimentGraph"),
                 QStringLiteral(" Concentration of pesticide in sediment, f(t) "), QString(),
                 QStringLiteral("Concentration (\u00B5g/dm\u00B3)"))
            .model.legendCheckBoxes = true;
        addSelector(QStringLiteral("cmbWaterDistance"), QStringLiteral("Distance (m) :"),
                    QStringLiteral("distance"), 0);
        addSelector(QStringLiteral("cmbSedimentDistance"), QStringLiteral("Distance (m) :"),
                    QStringLiteral("sediment"), 1);
    }

    void open(const RunContext &run) override
    {
        m_run = run;
        // Water and sediment load independently, so a failure on one still lets the other fill its
        // selector and chart.
        if (m_loader.LoadWaterConcentrations(run.output)) {
            const QStringList items = m_loader.ListWaterSegments();
            // Starts at the last segment; with an empty list fillSelector sets current to -1 and
            // plot then passes number 0 to the loader.
            fillSelector(0, items, static_cast<int>(items.size()) - 1);
            plot(0);
        }
        if (m_loader.LoadSedimentConcentrations(run.output)) {
            const QStringList items = m_loader.ListSedimentSegments();
            fillSelector(1, items, static_cast<int>(items.size()) - 1);
            plot(1);
        }
        AlignBottomAxes(m_charts[0].model, m_charts[1].model);
    }

    void select(std::size_t selector, int index) override
    {
        // An unknown selector or an index outside its list is ignored, leaving current and the
        // chart unchanged.
        if (selector >= m_selectors.size() || index < 0 ||
            index >= m_selectors[selector].items.size()) {
            return;
        }
        m_selectors[selector].current = index;
        plot(selector);
    }

    QString zoomCaption(std::size_t chart) const override
    {
        // The chart's own selector supplies the value, since chart and selector indices coincide
        // on this page.
        return (chart == 0 ? QStringLiteral(" Concentration of pesticide in water [f(t)], at "
                                            "distance (m) : ")
                           : QStringLiteral(" Concentration of pesticide in sediment [f(t)], at "
                                            "distance (m) : ")) +
               selectedText(m_selectors[chart]);
    }

    const TGraphConcentrationTime &loader() const { return m_loader; }

    // Draws into a copy of the chart so the page's own series stay as they are; item is 0-based
    // and the loader takes a 1-based number, so item 0 becomes number 1.
    std::optional<ChartModel> comparisonChart(std::size_t chart, int item,
                                              std::optional<ModelTime>) override
    {
        if (chart >= m_charts.size() || item < 0 || item >= m_selectors[chart].items.size()) {
            return std::nullopt;
        }
        ChartModel model = m_charts[chart].model;
        model.series.clear();
        const bool drawn = chart == 0 ? m_loader.PlotWaterConcentrationTime(item + 1, model)
                                      : m_loader.PlotSedimentConcentrationTime(item + 1, model);
        if (!drawn) {
            return std::nullopt;
        }
        // Switched to manual before ScaleLeftAxisToData, as plot does, so a comparison chart gets
        // the same axis treatment as the window's own chart.
        model.left.automatic = false;
        ScaleLeftAxisToData(model);
        return model;
    }

    std::optional<ModelTime> waterStartTime() const override { return m_loader.WaterStartTime(); }
    std::optional<ModelTime> sedimentStartTime() const override
    {
        return m_loader.SedimentStartTime();
    }

private:
    // Clears the chart before drawing so the new selection replaces the previous lines instead of
    // adding to them; a draw that fails therefore leaves the chart empty.
    void plot(std::size_t chart)
    {
        ChartModel &model = m_charts[chart].model;
        model.series.clear();
        // current is 0-based and the loader numbers from 1: the third item gives 3, and an empty
        // selector (current -1) gives 0.
        const int number = m_selectors[chart].current + 1;
        if (chart == 0) {
            m_loader.PlotWaterConcentrationTime(number, model);
        } else {
            m_loader.PlotSedimentConcentrationTime(number, model);
        }
        model.left.automatic = false;
        ScaleLeftAxisToData(model);
    }

    TGraphConcentrationTime m_loader;
};

// ---- concentration against distance and depth ------------------------------------------

class ConcentrationDistancePage : public GraphPage
{
public:
    // Chart 0 is the water f(x) chart and charts 1 to 3 are sediment depth profiles; selector n-1
    // drives chart n, which plotSediment and the captions rely on.
    explicit ConcentrationDistancePage(Prompter &prompter)
        : GraphPage(GraphKind::ConcentrationDistance,
                    QStringLiteral("Concentration of pesticide in water [f(x)] and sediment [f(z)]"),
                    QStringLiteral("Concentration of pesticide in water [f(x)] and sediment [f(z)]"),
                    QStringLiteral("Concentration of pesticide in water [f(x)] and sediment [f(z)]"),
                    PageLayoutKind::WaterAndThreeSediment),
          m_loader(prompter)
    {
        const QString water = QStringLiteral(" Concentration in water layer, f(x) ");
        ChartModel &w = addChart(QStringLiteral("WaterlayerGraph"), water, water,
                                 QStringLiteral("Conc. dissolved (\u00B5g/L)"))
                            .model;
        w.bottom.title = QStringLiteral("Distance in water body (m)");
        w.legendCheckBoxes = true;
        // n runs 1 to 3, giving control names ending in 1, 2 and 3 and selectors that record
        // charts 1, 2 and 3.
        for (int n = 1; n <= 3; ++n) {
            const QString number = QString::number(n);
            ChartModel &s = addChart(QStringLiteral("SedimentGraph") + number,
                                     QStringLiteral(" Conc. in sediment f(z) "), QString(),
                                     QStringLiteral("Depth (m)"))
                                .model;
            s.top.title = QStringLiteral("Total conc. (\u00B5g/dm\u00B3)");
            // Depth grows downward, so the depth axis is inverted; the bottom axis is hidden and
            // the concentration title goes on the top axis instead.
            s.left.inverted = true;
            s.legendVisible = false;
            s.bottom.visible = false;
            addSelector(QStringLiteral("cmbSediment") + number, QStringLiteral("Sed.:"),
                        QStringLiteral("sed") + number, static_cast<std::size_t>(n));
        }
    }

    // Enables the legend's time-step dialog, which this page serves through outputTimes and
    // chooseTime.
    bool hasTimeSteps() const override { return true; }

    void open(const RunContext &run) override
    {
        m_run = run;
        if (m_loader.LoadWaterProfiles(run.output)) {
            // The water chart is drawn first because every sediment chart is later plotted from
            // it.
            m_loader.PlotFiveTimes(m_charts[0].model);
            scaleWaterChart();
        }
        if (m_loader.LoadSedimentProfiles(run.output)) {
            const QStringList items = m_loader.ListSedimentSegments();
            // For 5 positions the choices are 0, 2 and 4; with no positions the list is empty,
            // each selector gets -1, and fillSelector leaves current at -1 for the empty list.
            const std::vector<int> choices = initialSedimentChoices(static_cast<int>(items.size()));
            for (std::size_t i = 0; i < 3; ++i) {
                fillSelector(i, items, choices.empty() ? -1 : choices[i]);
            }
            // Runs only after all three selectors hold their choices, so each sediment chart is
            // drawn at its own initial position.
            replotSediment();
        }
    }

    // Only the sediment chart of this selector (chart selector + 1) is redrawn; the water chart is
    // untouched.
    void select(std::size_t selector, int index) override
    {
        if (selector >= m_selectors.size() || index < 0 ||
            index >= m_selectors[selector].items.size()) {
            return;
        }
        m_selectors[selector].current = index;
        plotSediment(selector);
    }

    // Only water-chart series can be switched; a sediment chart index does nothing. The sediment
    // charts are replotted because PlotSedimentProfiles is handed the water chart, then the water
    // axes are rescaled.
    void setSeriesActive(std::size_t chart, std::size_t series, bool active) override
    {
        if (chart != 0 || series >= m_charts[0].model.series.size()) {
            return;
        }
        m_charts[0].model.series[series].active = active;
        replotSediment();
        scaleWaterChart();
    }

    std::vector<ModelTime> outputTimes() const override { return m_loader.OutputTimes(); }

    // Redraws one water series at `time`; on success that series is switched on and the sediment
    // charts and water axes are refreshed as in setSeriesActive, while a failed draw returns false
    // at once.
    bool chooseTime(std::size_t series, ModelTime time) override
    {
        ChartModel &water = m_charts[0].model;
        if (!m_loader.PlotWaterProfile(static_cast<int>(series), water, time)) {
            return false;
        }
        water.series[series].active = true;
        replotSediment();
        scaleWaterChart();
        return true;
    }

    // Sediment chart n reads selector n-1, because the water chart has no selector.
    QString zoomCaption(std::size_t chart) const override
    {
        if (chart == 0) {
            return m_charts[0].groupCaption;
        }
        return m_charts[chart].groupCaption + QStringLiteral("at distance (m) :") +
               selectedText(m_selectors[chart - 1]);
    }

    QString printCaption(std::size_t chart) const override
    {
        if (chart == 0) {
            return m_charts[0].groupCaption;
        }
        return m_charts[chart].groupCaption + QStringLiteral(", at distance (m) : ") +
               selectedText(m_selectors[chart - 1]);
    }

    const TGraphConcentrationDistance &loader() const { return m_loader; }

    // The other run's profile at `time` is drawn into an empty holder as its series 0; a
    // sediment chart then shows the depth profile of that time at the position of `item`.
    std::optional<ChartModel> comparisonChart(std::size_t chart, int item,
                                              std::optional<ModelTime> time) override
    {
        // A time is required for every chart here, since both the water and the sediment
        // comparison start from the profile at that time.
        if (chart >= m_charts.size() || !time) {
            return std::nullopt;
        }
        // The holder copies the water chart's settings and is never stored, so the page's own
        // charts stay unchanged.
        ChartModel holder = m_charts[0].model;
        holder.series.clear();
        if (!m_loader.PlotWaterProfile(0, holder, *time)) {
            return std::nullopt;
        }
        if (chart == 0) {
            scaleWaterChart(holder);
            return holder;
        }
        // item indexes the loader's sediment positions directly from 0, unlike the 1-based number
        // used on the f(t) page.
        const std::vector<double> positions = m_loader.SedimentPositions();
        if (item < 0 || static_cast<std::size_t>(item) >= positions.size()) {
            return std::nullopt;
        }
        ChartModel sediment = m_charts[chart].model;
        sediment.series.clear();
        // The depth profile is derived from the holder's single profile, not from the page's water
        // chart.
        if (!m_loader.PlotSedimentProfiles(holder, sediment,
                                           positions[static_cast<std::size_t>(item)])) {
            return std::nullopt;
        }
        ScaleLeftAxisToData(sediment);
        return sediment;
    }

private:
    void scaleWaterChart() { scaleWaterChart(m_charts[0].model); }

    // Scales the left axis from the data and, when the run gives a total length, fixes the bottom
    // maximum at that length truncated toward zero: 152.7 gives 152. Without a length the bottom
    // axis keeps its mode.
    void scaleWaterChart(ChartModel &water) const
    {
        ScaleLeftAxisToData(water);
        if (m_run.totalLength) {
            water.bottom.automatic = false;
            water.bottom.maximum = std::trunc(*m_run.totalLength);
        }
    }

    // Takes the selector's current item as an index into the loader's positions and draws chart
    // selector + 1 from the water chart; an empty or out-of-range choice leaves that chart as it
    // was.
    void plotSediment(std::size_t selector)
    {
        const std::vector<double> positions = m_loader.SedimentPositions();
        const int current = m_selectors[selector].current;
        ChartModel &chart = m_charts[selector + 1].model;
        if (current < 0 || static_cast<std::size_t>(current) >= positions.size()) {
            return;
        }
        m_loader.PlotSedimentProfiles(m_charts[0].model, chart,
                                      positions[static_cast<std::size_t>(current)]);
        ScaleLeftAxisToData(chart);
    }

    // Redraws every sediment chart, one per selector, in selector order.
    void replotSediment()
    {
        for (std::size_t i = 0; i < m_selectors.size(); ++i) {
            plotSediment(i);
        }
    }

    TGraphConcentrationDistance m_loader;
};

// ---- distribution ----------------------------------------------------------------------

class DistributionPage : public GraphPage
{
public:
    // Chart 0 covers the whole water body and chart 1 one chosen position; the page's only
    // selector is index 0 but records chart 1.
    explicit DistributionPage(Prompter &prompter)
        : GraphPage(GraphKind::Distribution,
                    QStringLiteral("Distribution of pesticide in water and sediment"),
                    QStringLiteral("Distribution of pesticide in water and sediment"),
                    QStringLiteral("Distribution of pesticide in water and sediment"),
                    PageLayoutKind::TwoCharts),
          m_loader(prompter)
    {
        for (GraphChart *chart :
             {&addChart(QStringLiteral("WaterGraph"),
                        QStringLiteral(" Distribution of pesticide in water body "),
                        QStringLiteral(" Distribution of pesticide in water body "),
                        QStringLiteral("Mass (mg)")),
              &addChart(QStringLiteral("SedimentGraph"),
                        QStringLiteral(" Distribution of pesticide at selected position in water "
                                       "body "),
                        QString(), QStringLiteral("Mass (mg/m')"))}) {
            // Both charts may print with hatching and get legend check boxes with a monospaced
            // legend.
            chart->blackAndWhiteOption = true;
            chart->model.legendCheckBoxes = true;
            chart->model.legendMonospace = true;
        }
        addSelector(QStringLiteral("cmbSedimentDistance"), QStringLiteral("Distance (m) :"),
                    QStringLiteral("distance"), 1);
    }

    void open(const RunContext &run) override
    {
        m_run = run;
        if (m_loader.LoadWaterDistributionGraph(run.output, m_charts[0].model)) {
            ScaleLeftAxisToData(m_charts[0].model);
        }
        if (m_loader.LoadSedimentDistributions(run.output)) {
            const QStringList items = m_loader.ListSedimentSegments();
            // Starts at the last position, as the f(t) page does.
            fillSelector(0, items, static_cast<int>(items.size()) - 1);
            plot();
        }
        AlignBottomAxes(m_charts[0].model, m_charts[1].model);
    }

    void select(std::size_t selector, int index) override
    {
        // Only selector 0 exists; any other selector or an item outside its list is ignored.
        if (selector != 0 || index < 0 || index >= m_selectors[0].items.size()) {
            return;
        }
        m_selectors[0].current = index;
        plot();
    }

    QString zoomCaption(std::size_t chart) const override
    {
        if (chart == 0) {
            return m_charts[0].zoomCaption;
        }
        return QStringLiteral(" Distribution of pesticide in water body, at selected distance "
                              "(m) : ") +
               selectedText(m_selectors[0]);
    }

private:
    // Redraws chart 1 for the chosen position, passing the 1-based number current + 1 to the
    // loader after clearing the old series.
    void plot()
    {
        ChartModel &model = m_charts[1].model;
        model.series.clear();
        m_loader.PlotSedimentDistribution(m_selectors[0].current + 1, model);
        ScaleLeftAxisToData(model);
    }

    TGraphDistribution m_loader;
};

// ---- mass balances ---------------------------------------------------------------------

template <typename Loader>
class MassBalancePage : public GraphPage
{
public:
    // `where` completes the caption, print texts and zoom captions ("water layer" or "sediment");
    // `negativeGroup` is the second chart's group caption, given separately by create.
    MassBalancePage(Prompter &prompter, GraphKind kind, const QString &where,
                    const QString &negativeGroup)
        : GraphPage(kind, QStringLiteral("Mass balance of pesticide in ") + where,
                    QStringLiteral("Mass balance of pesticide in ") + where,
                    QStringLiteral("Mass balance of pesticide in ") + where,
                    PageLayoutKind::TwoCharts),
          m_loader(prompter)
    {
        addChart(QStringLiteral("PositiveGraph"), QStringLiteral(" Positive terms "),
                 QStringLiteral(" Positive terms of mass balance of pesticide in ") + where +
                     QLatin1Char(' '),
                 QStringLiteral("Mass (mg)"));
        addChart(QStringLiteral("NegativeGraph"), negativeGroup,
                 QStringLiteral(" Negative terms of mass balance of pesticide in ") + where +
                     QLatin1Char(' '),
                 QStringLiteral("Mass (mg)"));
        // Runs after both addChart calls, so both charts get the hatching option and check boxes.
        for (GraphChart &chart : m_charts) {
            chart.blackAndWhiteOption = true;
            chart.model.legendCheckBoxes = true;
        }
    }

    void open(const RunContext &run) override
    {
        m_run = run;
        if (m_loader.LoadPositiveTermsGraph(run.output, m_charts[0].model)) {
            ScaleLeftAxisToData(m_charts[0].model);
        }
        // Both charts come from one file: a missing file is reported once.
        if (!m_charts[0].model.series.empty() &&
            m_loader.LoadNegativeTermsGraph(run.output, m_charts[1].model)) {
            ScaleLeftAxisToData(m_charts[1].model);
        }
    }
    void select(std::size_t, int) override {}

private:
    Loader m_loader;
};

} // namespace

QString graphChoiceText(GraphKind kind)
{
    return QString::fromLatin1(textOf(kind).choice);
}

QString graphKindName(GraphKind kind)
{
    return QString::fromLatin1(textOf(kind).name);
}

// Linear search over the names with an exact, case-sensitive comparison; an unknown name gives
// nothing.
std::optional<GraphKind> graphKindFromName(const QString &name)
{
    for (const KindText &t : kindTexts()) {
        if (name == QLatin1String(t.name)) {
            return t.kind;
        }
    }
    return std::nullopt;
}

// Only stores the texts and layout; the subclass constructor adds charts and selectors afterwards.
GraphPage::GraphPage(GraphKind kind, QString caption, QString printTitle, QString printHeading,
                     PageLayoutKind layout)
    : m_kind(kind), m_caption(std::move(caption)), m_printTitle(std::move(printTitle)),
      m_printHeading(std::move(printHeading)), m_layout(layout)
{
}

// Every GraphKind has a case, so the trailing nullptr is reached only for a value outside the
// enumerators; both mass-balance kinds share one template and differ only in loader type and
// texts.
std::unique_ptr<GraphPage> GraphPage::create(GraphKind kind, Prompter &prompter)
{
    switch (kind) {
    case GraphKind::WaterMassFlux:
        return std::make_unique<WaterMassFluxPage>(prompter);
    case GraphKind::WaterFluxLevel:
        return std::make_unique<WaterFluxLevelPage>(prompter);
    case GraphKind::ResidenceTime:
        return std::make_unique<ResidenceTimePage>(prompter);
    case GraphKind::ConcentrationTime:
        return std::make_unique<ConcentrationTimePage>(prompter);
    case GraphKind::ConcentrationDistance:
        return std::make_unique<ConcentrationDistancePage>(prompter);
    case GraphKind::Distribution:
        return std::make_unique<DistributionPage>(prompter);
    case GraphKind::MassBalanceWater:
        return std::make_unique<MassBalancePage<TGraphMassBalanceWL>>(
            prompter, kind, QStringLiteral("water layer"), QStringLiteral(" Negative terms"));
    case GraphKind::MassBalanceSediment:
        return std::make_unique<MassBalancePage<TGraphMassBalanceSed>>(
            prompter, kind, QStringLiteral("sediment"), QStringLiteral(" Negative terms "));
    }
    return nullptr;
}

GraphChart &GraphPage::addChart(const QString &name, const QString &group, const QString &zoom,
                                const QString &leftTitle)
{
    // The returned reference points into m_charts, and the chart's index is its position in the
    // order of addChart calls.
    GraphChart &chart = m_charts.emplace_back();
    chart.name = name;
    chart.groupCaption = group;
    chart.zoomCaption = zoom;
    chart.model.left.title = leftTitle;
    return chart;
}

GraphSelector &GraphPage::addSelector(const QString &name, const QString &label,
                                      const QString &option, std::size_t chart)
{
    // The selector's index is its position in the order of addSelector calls; `chart` records
    // which chart it drives.
    GraphSelector &selector = m_selectors.emplace_back();
    selector.chart = chart;
    selector.name = name;
    selector.label = label;
    selector.option = option;
    return selector;
}

void GraphPage::fillSelector(std::size_t selector, const QStringList &items, int index)
{
    GraphSelector &s = m_selectors[selector];
    s.items = items;
    // Clamps the requested index into the list: with 4 items, 7 becomes 3 and -1 becomes 0; an
    // empty list gives -1 whatever the index.
    s.current = items.isEmpty() ? -1 : std::clamp(index, 0, static_cast<int>(items.size()) - 1);
}

// Default legend toggle: an unknown chart or series is ignored; otherwise the flag is set and only
// that chart's left axis is rescaled.
void GraphPage::setSeriesActive(std::size_t chart, std::size_t series, bool active)
{
    if (chart >= m_charts.size() || series >= m_charts[chart].model.series.size()) {
        return;
    }
    ChartModel &model = m_charts[chart].model;
    model.series[series].active = active;
    ScaleLeftAxisToData(model);
}

// Pages without time steps report that nothing changed.
bool GraphPage::chooseTime(std::size_t, ModelTime)
{
    return false;
}

// Default comparison: a copy of the chart as currently drawn, ignoring item and time; an unknown
// chart gives nothing.
std::optional<ChartModel> GraphPage::comparisonChart(std::size_t chart, int,
                                                    std::optional<ModelTime>)
{
    if (chart >= m_charts.size()) {
        return std::nullopt;
    }
    return m_charts[chart].model;
}

QString GraphPage::zoomCaption(std::size_t chart) const
{
    return chart < m_charts.size() ? m_charts[chart].zoomCaption : QString();
}

QString GraphPage::printCaption(std::size_t chart) const
{
    return chart < m_charts.size() ? m_charts[chart].groupCaption : QString();
}

// One row per time in input order, each counting days from the first time; an empty list gives no
// rows, so front() is read only when a time exists.
std::vector<std::pair<QString, QString>> timeStepRows(const std::vector<ModelTime> &times)
{
    std::vector<std::pair<QString, QString>> rows;
    rows.reserve(times.size());
    for (const ModelTime t : times) {
        rows.emplace_back(numberText(dayNumber(t, times.front())), FormatDateTimeText(t));
    }
    return rows;
}

std::optional<ModelTime> timeStepChoice(const std::vector<ModelTime> &times, int row)
{
    // With a single time even row 0 gives nothing.
    if (times.size() < 2 || row < 0 || static_cast<std::size_t>(row) >= times.size()) {
        return std::nullopt;
    }
    return times[static_cast<std::size_t>(row)];
}

// First, middle and last index: count 6 gives last 5 and middle 5 / 2 = 2, so {0, 2, 5}; count 1
// gives {0, 0, 0}, and a count below 1 gives an empty list.
std::vector<int> initialSedimentChoices(int count)
{
    if (count < 1) {
        return {};
    }
    const int last = count - 1;
    return {0, last / 2, last};
}

} // namespace keldar::graphs
