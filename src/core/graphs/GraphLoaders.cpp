/*
 * Turns a model run's output files into chart series. Free helpers find a run's files by base
 * name, report missing files and load warnings through the Prompter, and add series plotted
 * against days since the first record. Each graph class keeps a Prompter and the tables it has
 * read. Its Load methods find the file; if the file is missing they give a message and return
 * false, otherwise they load it and fill the ChartModel passed in. The level/outflow class and
 * both mass-balance classes keep the path of their last read, so their two graphs share one load.
 * The concentration classes need a Load call first, which builds segment groups or time blocks;
 * their List and Plot calls then index into those with 1-based numbers or exact times.
 */
#include "core/graphs/GraphLoaders.h"

#include "core/graphs/MeasuredData.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <map>

namespace keldar::graphs {
namespace {

// The extensions runFileFor probes to decide whether a base name has any output at all; one match
// among them is enough.
const QStringList knownExtensions = {
    QStringLiteral("hyb"), QStringLiteral("mfl"), QStringLiteral("mob"), QStringLiteral("mwa"),
    QStringLiteral("msa"), QStringLiteral("dba"), QStringLiteral("cwa"), QStringLiteral("db1"),
    QStringLiteral("cs1"), QStringLiteral("sum"), QStringLiteral("err")};

bool fileExists(const QString &path)
{
    // True only for an existing regular file, so a folder that happens to carry the output name
    // counts as missing.
    return QFileInfo(path).isFile();
}

// Shows the missing-file message unless the file is there.
bool present(Prompter &prompter, const QString &path)
{
    // Callers stop on false; the error message has then already been given, so they add none of
    // their own.
    if (fileExists(path)) {
        return true;
    }
    prompter.tell(MessageKind::Error, missingFileMessage(path));
    return false;
}

std::size_t recordsOf(const TableBase &table)
{
    // The record count tellLoadProblems tests to decide whether a table is empty.
    return table.count();
}

std::size_t recordsOf(const SedimentConcentrationFile &file)
{
    // A sediment file counts as having records when either its surface table or its layer table
    // has rows. A file with layers only is therefore not reported as empty.
    return file.surface.count() + file.layers.count();
}

// Passes on what a load found wrong (a table cut short, lines that could not be read): a graph
// drawn from part of a file must say so. A file without a single record is an error.
template <typename Table>
void tellLoadProblems(Prompter &prompter, const QString &path, const Table &table)
{
    // Warnings are passed on in the order the table collected them, before any empty-file error.
    for (const QString &warning : table.warnings) {
        prompter.tell(MessageKind::Warning, warning);
    }
    // The error is only reported; callers still go on and draw whatever the table holds, which may
    // be nothing.
    if (recordsOf(table) == 0) {
        prompter.tell(MessageKind::Error,
                      QStringLiteral("File '%1' holds no output records: it is empty, cut off or "
                                     "not a model output file.")
                          .arg(path));
    }
}

// Reads `table` from `path` unless it holds that file already; false (after the missing-file
// message) when the file is not there.
template <typename Table>
bool loadOnce(Prompter &prompter, const QString &path, Table &table, QString &loadedPath)
{
    // The file is checked on every call, even when it is cached, so a file deleted since the last
    // read gives the message and false.
    if (!present(prompter, path)) {
        return false;
    }
    // The cache key is the path alone, so asking twice for the same run reads the file once. For
    // example, the gains graph and the losses graph of one mass balance share a read.
    if (path != loadedPath) {
        // Cleared before loading, so a load that does not finish leaves no path that would match
        // the half-filled table on the next call.
        loadedPath.clear();
        table.load(path);
        tellLoadProblems(prompter, path, table);
        loadedPath = path;
    }
    return true;
}

std::optional<ModelTime> firstTime(const std::vector<ModelTime> &time)
{
    // Gives no origin for an empty table, so dayAxisTitle then shows its prefix alone.
    return time.empty() ? std::nullopt : std::optional<ModelTime>(time.front());
}

// Adds a series of `values` x `factor` against days since the first time.
Series &addTimeSeries(ChartModel &chart, const QString &title, int style, SeriesKind kind,
                      const std::vector<ModelTime> &time, const std::vector<double> &values,
                      double factor = 1.0)
{
    // Precondition: `values` has at least time.size() entries, because it is indexed by the time
    // position.
    Series &s = chart.addSeries(title, style, kind);
    s.x.reserve(time.size());
    s.y.reserve(time.size());
    for (std::size_t i = 0; i < time.size(); ++i) {
        // X is measured from the first record, so the first point always sits at day 0. With
        // factor -1, losses are drawn below the axis.
        s.addPoint(dayNumber(time[i], time.front()), values[i] * factor);
    }
    return s;
}

// Sets a non-automatic bottom axis over the days of the series and the day title.
void fixBottomAxis(ChartModel &chart, const std::vector<ModelTime> &time)
{
    // The axis is fixed from day 0 to the last record's day. For example, records over one year
    // give a maximum near 365. An empty table gives 0 to 0.
    chart.bottom.automatic = false;
    chart.bottom.minimum = 0.0;
    chart.bottom.maximum = time.empty() ? 0.0 : dayNumber(time.back(), time.front());
    chart.bottom.title = dayAxisTitle(firstTime(time));
}

// The single-series graphs of fluxes, outflow and depth.
void plotSingle(ChartModel &chart, const QString &title, const std::vector<ModelTime> &time,
                const std::vector<double> &values)
{
    // Style 1 and no legend entry, because these charts carry one series only.
    Series &s = addTimeSeries(chart, title, 1, SeriesKind::Line, time, values);
    s.inLegend = false;
    fixBottomAxis(chart, time);
    // Set after fixBottomAxis, which does not touch this flag.
    chart.bottom.roundFirstLabel = true;
    ScaleLeftAxisToData(chart);
}

void plotDistribution(ChartModel &chart, const DistributionTable &t)
{
    // Five stacked areas; the order of these calls is the stacking order, with the first series
    // lowest.
    addTimeSeries(chart, QStringLiteral("Sorbed sed."), 5, SeriesKind::StackedArea, t.time,
                  t.sorbedSediment);
    addTimeSeries(chart, QStringLiteral("Dissolved sed."), 9, SeriesKind::StackedArea, t.time,
                  t.dissolvedSediment);
    addTimeSeries(chart, QStringLiteral("Macrophytes"), 4, SeriesKind::StackedArea, t.time,
                  t.macrophytes);
    addTimeSeries(chart, QStringLiteral("Susp. solids"), 3, SeriesKind::StackedArea, t.time,
                  t.suspendedSolids);
    addTimeSeries(chart, QStringLiteral("Dissolved"), 1, SeriesKind::StackedArea, t.time,
                  t.dissolved);
    fixBottomAxis(chart, t.time);
    ScaleLeftAxisToData(chart);
}

void massBalanceChart(ChartModel &chart, const QString &path, const std::vector<ModelTime> &time)
{
    // The chart title is the full path of the balance file. The left axis and the bottom axis stay
    // automatic, and the legend gets check boxes so terms can be switched off.
    chart.title = path;
    chart.left.automatic = true;
    chart.bottom.automatic = true;
    chart.bottom.title = dayAxisTitle(firstTime(time));
    chart.legendCheckBoxes = true;
}

void addRemaining(ChartModel &chart, const std::vector<ModelTime> &time,
                  const std::vector<double> &values)
{
    // "Remaining" is drawn as an unfilled line over the stacked gains rather than as another
    // stacked layer.
    Series &s =
        addTimeSeries(chart, QStringLiteral("Remaining    "), 10, SeriesKind::Line, time, values);
    s.filled = false;
}

std::vector<SedimentConcentrationFile> loadSedimentFiles(const RunOutput &run, Prompter &prompter,
                                                         bool &any)
{
    std::vector<SedimentConcentrationFile> files;
    // Probes cs1 to cs9 in turn and skips missing numbers without a message. File order therefore
    // follows the number, e.g. cs1, cs3, cs4 when cs2 is absent.
    for (int n = 1; n <= 9; ++n) {
        const QString path = outputFilePath(run.runFile, QStringLiteral("cs") + QString::number(n));
        if (fileExists(path)) {
            // Each file is scaled with the porosity and bulk density of its own run.
            files.emplace_back().load(path, run.porosity, run.bulkDensity);
            tellLoadProblems(prompter, path, files.back());
        }
    }
    any = !files.empty();
    if (!any) {
        // Only when none of the nine exists, and with a pattern name in the message, since no
        // single file is missing.
        prompter.tell(MessageKind::Error, missingFileMessage(QStringLiteral(".cs#")));
    }
    return files;
}

} // namespace

QString runFileFor(const QString &runFilesFolder, const QString &runId)
{
    const QDir folder(runFilesFolder);
    // A base name counts as having output when any of the known extensions resolves to an existing
    // file, case-insensitively.
    const auto hasOutput = [&](const QString &base) {
        for (const QString &ext : knownExtensions) {
            if (fileExists(outputFilePath(folder.filePath(base + QLatin1String(".dum")), ext))) {
                return true;
            }
        }
        return false;
    };
    // For example, RunID "42" pads to "000000042". An ID of 9 or more characters is returned
    // unchanged, so `padded != runId` skips the second probe.
    const QString padded = runId.rightJustified(9, QLatin1Char('0'));
    // The padded name wins only when the stored ID has no output and the padded one has. Otherwise
    // the stored name is used, even if neither exists.
    if (!hasOutput(runId) && padded != runId && hasOutput(padded)) {
        return folder.filePath(padded + QLatin1String(".dum"));
    }
    return folder.filePath(runId + QLatin1String(".dum"));
}

QString outputFilePath(const QString &runFile, const QString &extension)
{
    const QFileInfo info(runFile);
    // completeBaseName drops only the last suffix. For example, "/runs/R1.dum" with "hyb" gives
    // "/runs/R1.hyb".
    const QString name = info.completeBaseName() + QLatin1Char('.') + extension;
    const QString exact = info.dir().filePath(name);
    if (fileExists(exact)) {
        return exact;
    }
    // The fallback scans the run's folder and takes the first entry whose name equals the wanted
    // one ignoring case.
    const QStringList entries = info.dir().entryList(QDir::Files);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            return info.dir().filePath(entry);
        }
    }
    // With no match at all, the exact path is returned, so the missing-file message names the
    // expected file.
    return exact;
}

QString missingFileMessage(const QString &what)
{
    return QStringLiteral("Data for making graph not available.\n\r"
                          "Select output of additional files via - Output Control- and - Output "
                          "files -\n\r\n\rUnable to find the file : ") +
           what;
}

QString dayAxisTitle(const std::optional<ModelTime> &origin)
{
    // An absent origin leaves the title as the bare prefix.
    return QStringLiteral("Day number since: ") + (origin ? FormatDayLabel(*origin) : QString());
}

QString numberText(double value)
{
    return formatDayNumber(value);
}

// ---- fluxes, outflow, depth, residence --------------------------------------------------

bool TGraphWaterMassFlux::LoadWaterFluxGraph(const RunOutput &run, ChartModel &chart)
{
    // No cache here: every call reads .hyb again, with the pond flag of this run.
    const QString path = outputFilePath(run.runFile, QStringLiteral("hyb"));
    if (!present(m_prompter, path)) {
        return false;
    }
    // The pond flag changes how the table is read, so it is passed on each load.
    m_hydrology.load(path, run.pond);
    tellLoadProblems(m_prompter, path, m_hydrology);
    plotSingle(chart, QStringLiteral("Qdr (mm/h) "), m_hydrology.time, m_hydrology.flux);
    return true;
}

bool TGraphWaterMassFlux::LoadMassFluxGraph(const RunOutput &run, ChartModel &chart)
{
    const QString path = outputFilePath(run.runFile, QStringLiteral("mfl"));
    if (!present(m_prompter, path)) {
        return false;
    }
    m_massFlux.load(path);
    tellLoadProblems(m_prompter, path, m_massFlux);
    plotSingle(chart, QStringLiteral("Fldr (mg/h)"), m_massFlux.time, m_massFlux.flux);
    return true;
}

bool TGraphWaterFluxLevelWaterBody::ensureLoaded(const RunOutput &run)
{
    const QString path = outputFilePath(run.runFile, QStringLiteral("hyb"));
    if (!present(m_prompter, path)) {
        return false;
    }
    // The reload is keyed on both the path and the pond flag, because the same .hyb read with
    // another pond setting gives a different table.
    if (path != m_loadedPath || run.pond != m_loadedPond) {
        m_loadedPath.clear();
        m_hydrology.load(path, run.pond);
        tellLoadProblems(m_prompter, path, m_hydrology);
        m_loadedPath = path;
        m_loadedPond = run.pond;
    }
    return true;
}

bool TGraphWaterFluxLevelWaterBody::LoadOutflowGraph(const RunOutput &run, ChartModel &chart)
{
    if (!ensureLoaded(run)) {
        return false;
    }
    plotSingle(chart, QStringLiteral("Quot (m3/h)"), m_hydrology.time, m_hydrology.outflow);
    return true;
}

bool TGraphWaterFluxLevelWaterBody::LoadWaterLevelGraph(const RunOutput &run, ChartModel &chart)
{
    if (!ensureLoaded(run)) {
        return false;
    }
    plotSingle(chart, QStringLiteral("hrc (m)    "), m_hydrology.time, m_hydrology.depth);
    return true;
}

bool ResidenceTimeGraph::LoadResidenceTimeGraph(const RunOutput &run, ChartModel &chart)
{
    // Both series or none: a missing file of the two gives its message and no graph.
    const QString hyb = outputFilePath(run.runFile, QStringLiteral("hyb"));
    // Both files are probed before either is loaded, so each missing file gives its own message.
    const QString mob = outputFilePath(run.runFile, QStringLiteral("mob"));
    const bool hasHyb = present(m_prompter, hyb);
    const bool hasMob = present(m_prompter, mob);
    if (!hasHyb || !hasMob) {
        return false;
    }
    m_hydrology.load(hyb, run.pond);
    tellLoadProblems(m_prompter, hyb, m_hydrology);
    // The monthly table usually ends at a short summary line; what was read is drawn.
    (void)m_monthly.load(mob);
    Series &bars = chart.addSeries(QStringLiteral("Monthly (d)"), 1, SeriesKind::Bar);
    // No bars are added for an empty monthly table; front() is only reached inside the loop.
    for (std::size_t i = 0; i < m_monthly.count(); ++i) {
        // Each bar is shifted 15 days past its record's day. For example, a record at day 31 is
        // drawn at x 46.
        bars.addPoint(dayNumber(m_monthly.time[i], m_monthly.time.front()) + 15,
                      m_monthly.residenceTime[i]);
    }
    addTimeSeries(chart, QStringLiteral("Momentary (d)"), 1, SeriesKind::Line, m_hydrology.time,
                  m_hydrology.residenceTime);
    // Unlike plotSingle, both axes stay automatic here and neither is scaled to the data.
    chart.left.automatic = true;
    chart.bottom.automatic = true;
    chart.bottom.roundFirstLabel = true;
    chart.bottom.title = dayAxisTitle(firstTime(m_hydrology.time));
    return true;
}

// ---- distribution ---------------------------------------------------------------------

bool TGraphDistribution::LoadWaterDistributionGraph(const RunOutput &run, ChartModel &chart)
{
    const QString path = outputFilePath(run.runFile, QStringLiteral("dba"));
    if (!present(m_prompter, path)) {
        return false;
    }
    // The water-body table is read with flag false, and the segment files below with true.
    m_water.load(path, false);
    tellLoadProblems(m_prompter, path, m_water);
    chart.title = path;
    plotDistribution(chart, m_water);
    return true;
}

bool TGraphDistribution::LoadSedimentDistributions(const RunOutput &run)
{
    // Cleared first, so a run without .db files leaves no segments from an earlier run to list or
    // plot.
    m_segments.clear();
    // Probes db1 to db9 and keeps only the existing ones. List positions therefore count found
    // files, not file numbers.
    for (int n = 1; n <= 9; ++n) {
        const QString path = outputFilePath(run.runFile, QStringLiteral("db") + QString::number(n));
        if (fileExists(path)) {
            m_segments.emplace_back().load(path, true);
            tellLoadProblems(m_prompter, path, m_segments.back());
        }
    }
    if (m_segments.empty()) {
        m_prompter.tell(MessageKind::Error, missingFileMessage(QStringLiteral(".db#")));
        return false;
    }
    return true;
}

QStringList TGraphDistribution::ListSedimentSegments() const
{
    QStringList list;
    for (const DistributionTable &t : m_segments) {
        // One entry per loaded segment, in the same order that PlotSedimentDistribution's 1-based
        // index uses.
        list << numberText(t.segmentPosition);
    }
    return list;
}

bool TGraphDistribution::PlotSedimentDistribution(int index, ChartModel &chart) const
{
    // Valid indexes run from 1 to the number of loaded segments; index 0 and negative indexes are
    // rejected.
    if (index < 1 || static_cast<std::size_t>(index) > m_segments.size()) {
        return false;
    }
    // Cleared, since segment graphs carry no file title, while the water-body graph sets one.
    chart.title.clear();
    plotDistribution(chart, m_segments[static_cast<std::size_t>(index - 1)]);
    return true;
}

// ---- mass balances --------------------------------------------------------------------

bool TGraphMassBalanceWL::ensureLoaded(const RunOutput &run, QString &path)
{
    // The path is handed back through `path`, so the caller can use it as the chart title whether
    // or not a new read took place.
    path = outputFilePath(run.runFile, QStringLiteral("mwa"));
    return loadOnce(m_prompter, path, m_table, m_loadedPath);
}

bool TGraphMassBalanceWL::LoadPositiveTermsGraph(const RunOutput &run, ChartModel &chart)
{
    QString path;
    if (!ensureLoaded(run, path)) {
        return false;
    }
    const auto &t = m_table;
    const auto area = SeriesKind::StackedArea;
    addTimeSeries(chart, QStringLiteral("From Sediment"), 9, area, t.time, t.fromSediment);
    addTimeSeries(chart, QStringLiteral("Initial      "), 3, area, t.time, t.initial);
    addTimeSeries(chart, QStringLiteral("Upstream     "), 1, area, t.time, t.upstream);
    addTimeSeries(chart, QStringLiteral("Loadings     "), 7, area, t.time, t.loadings);
    addRemaining(chart, t.time, t.remaining);
    massBalanceChart(chart, path, t.time);
    return true;
}

bool TGraphMassBalanceWL::LoadNegativeTermsGraph(const RunOutput &run, ChartModel &chart)
{
    QString path;
    if (!ensureLoaded(run, path)) {
        return false;
    }
    const auto &t = m_table;
    const auto area = SeriesKind::StackedArea;
    // Sized from count(), so flowedOutA and flowedOutB must have at least that many entries.
    std::vector<double> flowedOut(t.count());
    for (std::size_t i = 0; i < t.count(); ++i) {
        // The two outflow columns are summed into one area. For example, 2 and 3 give 5, drawn as
        // -5.
        flowedOut[i] = t.flowedOutA[i] + t.flowedOutB[i];
    }
    // Each loss term is drawn with factor -1, so the stacked areas grow downward from zero.
    addTimeSeries(chart, QStringLiteral("To Sediment  "), 9, area, t.time, t.toSediment, -1);
    addTimeSeries(chart, QStringLiteral("Flowed out   "), 1, area, t.time, flowedOut, -1);
    addTimeSeries(chart, QStringLiteral("Transformed  "), 8, area, t.time, t.transformed, -1);
    addTimeSeries(chart, QStringLiteral("Volatilized  "), 6, area, t.time, t.volatilized, -1);
    massBalanceChart(chart, path, t.time);
    return true;
}

bool TGraphMassBalanceSed::ensureLoaded(const RunOutput &run, QString &path)
{
    path = outputFilePath(run.runFile, QStringLiteral("msa"));
    return loadOnce(m_prompter, path, m_table, m_loadedPath);
}

bool TGraphMassBalanceSed::LoadPositiveTermsGraph(const RunOutput &run, ChartModel &chart)
{
    QString path;
    if (!ensureLoaded(run, path)) {
        return false;
    }
    const auto &t = m_table;
    const auto area = SeriesKind::StackedArea;
    addTimeSeries(chart, QStringLiteral("Upward seepage  "), 3, area, t.time, t.upwardSeepage);
    addTimeSeries(chart, QStringLiteral("Initial  "), 5, area, t.time, t.initial);
    addTimeSeries(chart, QStringLiteral("Eroded  "), 9, area, t.time, t.eroded);
    addTimeSeries(chart, QStringLiteral("From water layer"), 1, area, t.time, t.fromWaterLayer);
    addRemaining(chart, t.time, t.remaining);
    massBalanceChart(chart, path, t.time);
    return true;
}

bool TGraphMassBalanceSed::LoadNegativeTermsGraph(const RunOutput &run, ChartModel &chart)
{
    QString path;
    if (!ensureLoaded(run, path)) {
        return false;
    }
    const auto &t = m_table;
    const auto area = SeriesKind::StackedArea;
    // Same pattern as the water layer: three loss terms stacked below zero.
    addTimeSeries(chart, QStringLiteral("Downw. seepage "), 3, area, t.time, t.downwardSeepage, -1);
    addTimeSeries(chart, QStringLiteral("Transformed    "), 8, area, t.time, t.transformed, -1);
    addTimeSeries(chart, QStringLiteral("To water layer "), 1, area, t.time, t.toWaterLayer, -1);
    massBalanceChart(chart, path, t.time);
    return true;
}

// ---- regrouping -----------------------------------------------------------------------

std::vector<std::vector<std::size_t>> groupBySegment(const WaterConcentrationTable &table)
{
    // std::map keeps the segments in ascending order. Each group holds its record indexes in file
    // order.
    std::map<std::int32_t, std::vector<std::size_t>> bySegment;
    for (std::size_t i = 0; i < table.count(); ++i) {
        // The map key is the segment number as stored. Records of one segment need not be
        // contiguous in the file.
        bySegment[table.segment[i]].push_back(i);
    }
    std::vector<std::vector<std::size_t>> groups;
    groups.reserve(bySegment.size());
    for (auto &[segment, indices] : bySegment) {
        groups.push_back(std::move(indices));
    }
    return groups;
}

std::vector<std::pair<std::size_t, std::size_t>> timeBlocks(const std::vector<double> &timeNumber)
{
    std::vector<std::pair<std::size_t, std::size_t>> blocks;
    std::size_t start = 0;
    // Runs to size() inclusive, so the last run is closed too. For example, {1,1,2,2,2,5} gives
    // [0,2), [2,5), [5,6). An empty input gives no blocks.
    for (std::size_t i = 1; i <= timeNumber.size(); ++i) {
        // Only neighbouring records are compared, so a TimeNumber that comes back after another
        // one starts a new block.
        if (i == timeNumber.size() || timeNumber[i] != timeNumber[i - 1]) {
            blocks.emplace_back(start, i);
            start = i;
        }
    }
    return blocks;
}

std::vector<int> fiveTimeIndexes(int groups)
{
    if (groups < 1) {
        return {};
    }
    const int first = 1;
    const int last = groups;
    // Integer division. For example, groups=10 gives {1,3,5,7,10}. groups=2 gives {1,1,1,1,2}, and
    // groups=1 gives five 1s, so picks can repeat.
    const int middle = (first + last) / 2;
    return {first, (middle + first) / 2, middle, (middle + last) / 2, last};
}

// ---- concentration against time -------------------------------------------------------

bool TGraphConcentrationTime::LoadSedimentConcentrations(const RunOutput &run)
{
    bool any = false;
    // Replaces the earlier files even when none are found now, so stale segments are not kept.
    m_sediment = loadSedimentFiles(run, m_prompter, any);
    return any;
}

bool TGraphConcentrationTime::LoadWaterConcentrations(const RunOutput &run)
{
    // Cleared before the file check, so a missing .cwa leaves no groups pointing into the old
    // table.
    m_groups.clear();
    const QString path = outputFilePath(run.runFile, QStringLiteral("cwa"));
    if (!present(m_prompter, path)) {
        return false;
    }
    // The suspended-solids value is passed multiplied by 1000. For example, 15 becomes 15000.
    m_water.load(path, run.concSuspSolid * 1000);
    tellLoadProblems(m_prompter, path, m_water);
    m_groups = groupBySegment(m_water);
    return true;
}

QStringList TGraphConcentrationTime::ListSedimentSegments() const
{
    QStringList list;
    for (const auto &file : m_sediment) {
        list << numberText(file.segmentPosition);
    }
    return list;
}

QStringList TGraphConcentrationTime::ListWaterSegments() const
{
    QStringList list;
    for (const auto &group : m_groups) {
        // Each segment is labelled with the distance of its first record.
        list << numberText(m_water.distance[group.front()]);
    }
    return list;
}

bool TGraphConcentrationTime::PlotWaterConcentrationTime(int index, ChartModel &chart)
{
    if (index < 1 || static_cast<std::size_t>(index) > m_groups.size()) {
        return false;
    }
    const auto &group = m_groups[static_cast<std::size_t>(index - 1)];
    // The group's own first time is the X origin, so every segment starts at day 0.
    const ModelTime start = m_water.time[group.front()];
    const auto add = [&](const QString &title, int style, const std::vector<double> &values,
                         double factor) {
        Series &s = chart.addSeries(title, style);
        s.x.reserve(group.size());
        s.y.reserve(group.size());
        for (const std::size_t i : group) {
            s.addPoint(dayNumber(m_water.time[i], start), values[i] * factor);
        }
    };
    // Dissolved, macrophyte and total values are multiplied by 1000; the suspended-solids column
    // is drawn as stored.
    add(QStringLiteral("Dissolved"), 1, m_water.dissolved, 1000);
    add(QStringLiteral("Ads. to susp. solids"), 3, m_water.sorbedSuspended, 1);
    add(QStringLiteral("Ads. to macroph."), 4, m_water.sorbedMacrophytes, 1000);
    add(QStringLiteral("Total"), 2, m_water.total, 1000);
    chart.bottom.automatic = true;
    chart.bottom.title = dayAxisTitle(start);
    ScaleLeftAxisToData(chart);
    // Remembered for WaterStartTime; it is only updated when a plot succeeds.
    m_waterStart = start;
    return true;
}

bool TGraphConcentrationTime::PlotSedimentConcentrationTime(int index, ChartModel &chart)
{
    if (index < 1 || static_cast<std::size_t>(index) > m_sediment.size()) {
        return false;
    }
    // Only the surface table of the chosen file is drawn; the layer table is used by the depth
    // profiles.
    const SedimentConcentrationTable &t = m_sediment[static_cast<std::size_t>(index - 1)].surface;
    addTimeSeries(chart, QStringLiteral("Dissolved           "), 1, SeriesKind::Line, t.time,
                  t.dissolved, 1000);
    addTimeSeries(chart, QStringLiteral("Ads. to sediment    "), 3, SeriesKind::Line, t.time,
                  t.sorbed, 1000);
    addTimeSeries(chart, QStringLiteral("Total               "), 2, SeriesKind::Line, t.time,
                  t.total, 1000);
    chart.bottom.automatic = true;
    chart.bottom.title = dayAxisTitle(firstTime(t.time));
    ScaleLeftAxisToData(chart);
    // Stays empty when the surface table has no records.
    m_sedimentStart = firstTime(t.time);
    return true;
}

// ---- concentration against distance and depth -----------------------------------------

bool TGraphConcentrationDistance::LoadSedimentProfiles(const RunOutput &run)
{
    bool any = false;
    m_sediment = loadSedimentFiles(run, m_prompter, any);
    return any;
}

bool TGraphConcentrationDistance::LoadWaterProfiles(const RunOutput &run)
{
    // Cleared before the file check, so OutputTimes and PlotFiveTimes see nothing after a failed
    // load.
    m_blocks.clear();
    const QString path = outputFilePath(run.runFile, QStringLiteral("cwa"));
    if (!present(m_prompter, path)) {
        return false;
    }
    m_water.load(path, run.concSuspSolid * 1000);
    tellLoadProblems(m_prompter, path, m_water);
    // Output times are found as runs of equal TimeNumber, so each block is one profile along the
    // water body.
    m_blocks = timeBlocks(m_water.timeNumber);
    return true;
}

QStringList TGraphConcentrationDistance::ListSedimentSegments() const
{
    QStringList list;
    for (const auto &file : m_sediment) {
        list << numberText(file.segmentPosition);
    }
    return list;
}

std::vector<double> TGraphConcentrationDistance::SedimentPositions() const
{
    std::vector<double> positions;
    for (const auto &file : m_sediment) {
        positions.push_back(file.segmentPosition);
    }
    return positions;
}

std::vector<ModelTime> TGraphConcentrationDistance::OutputTimes() const
{
    std::vector<ModelTime> times;
    times.reserve(m_blocks.size());
    for (const auto &block : m_blocks) {
        // Each output time is the time of the first record of its block.
        times.push_back(m_water.time[block.first]);
    }
    return times;
}

QStringList TGraphConcentrationDistance::ListOutputTimes() const
{
    QStringList list;
    for (const ModelTime t : OutputTimes()) {
        list << FormatDateTimeText(t);
    }
    return list;
}

bool TGraphConcentrationDistance::PlotFiveTimes(ChartModel &chart)
{
    // Picks are 1-based group numbers; i is the series slot, 0 to 4.
    const std::vector<int> picks = fiveTimeIndexes(static_cast<int>(m_blocks.size()));
    if (picks.empty()) {
        return false;
    }
    for (std::size_t i = 0; i < picks.size(); ++i) {
        // Passes the time, not the block, so PlotWaterProfile finds the first block with that
        // time. A repeated pick fills its slot with the same profile.
        PlotWaterProfile(static_cast<int>(i), chart,
                         m_water.time[m_blocks[static_cast<std::size_t>(picks[i] - 1)].first]);
    }
    return true;
}

bool TGraphConcentrationDistance::PlotWaterProfile(int index, ChartModel &chart, ModelTime time)
{
    if (index < 0 || m_blocks.empty()) {
        return false;
    }
    // Exact time equality against each block's first record; the first matching block is used.
    const auto found = std::find_if(m_blocks.begin(), m_blocks.end(), [&](const auto &block) {
        return m_water.time[block.first] == time;
    });
    if (found == m_blocks.end()) {
        return false;
    }
    // Missing series are created up to `index`, each with the next style number, so any slot can
    // be filled.
    while (chart.series.size() <= static_cast<std::size_t>(index)) {
        chart.addSeries(QString(), static_cast<int>(chart.series.size()) + 1);
    }
    Series &s = chart.series[static_cast<std::size_t>(index)];
    s.clearPoints();
    s.style = index + 1;
    const auto [first, last] = *found;
    // A single record cannot form a line, so its total is drawn flat at x 0, at its distance and
    // at 30.
    if (last - first == 1) {
        const double y = m_water.total[first] * 1000;
        s.addPoint(0.0, y);
        s.addPoint(m_water.distance[first], y);
        s.addPoint(30.0, y);
    } else {
        for (std::size_t i = first; i < last; ++i) {
            s.addPoint(m_water.distance[i], m_water.total[i] * 1000);
        }
    }
    // The day number in the title counts from the first output time of the whole table.
    const ModelTime start = m_water.time[m_blocks.front().first];
    s.title = FormatTimeLabel(time) + QLatin1String(" (") + numberText(dayNumber(time, start)) +
              QLatin1Char(')');
    // The time tag lets PlotSedimentProfiles match this series to the sediment layers.
    s.timeTag = time;
    // The left axis is set to fixed before ScaleLeftAxisToData fills in its range.
    chart.left.automatic = false;
    chart.bottom.automatic = true;
    ScaleLeftAxisToData(chart);
    return true;
}

bool TGraphConcentrationDistance::PlotSedimentProfiles(const ChartModel &waterChart,
                                                       ChartModel &sedimentChart,
                                                       double position) const
{
    const SedimentConcentrationFile *file = nullptr;
    for (const auto &candidate : m_sediment) {
        // Positions must match exactly, as doubles, and the file must have a position;
        // SedimentPositions gives the values to pass.
        if (candidate.hasPosition && candidate.segmentPosition == position) {
            file = &candidate;
            break;
        }
    }
    std::vector<std::pair<std::size_t, std::size_t>> blocks;
    if (file != nullptr) {
        blocks = timeBlocks(file->layers.timeNumber);
    }
    bool drawn = false;
    for (std::size_t i = 0; i < waterChart.series.size(); ++i) {
        const Series &water = waterChart.series[i];
        // The sediment chart is given one series per water series, with the same slot number,
        // style, title, active state and time tag.
        while (sedimentChart.series.size() <= i) {
            sedimentChart.addSeries(QString(), static_cast<int>(sedimentChart.series.size()) + 1);
        }
        Series &s = sedimentChart.series[i];
        s.clearPoints();
        s.horizontalAxis = HorizontalAxis::Top;
        s.style = static_cast<int>(i) + 1;
        s.title = water.title;
        s.active = water.active;
        s.timeTag = water.timeTag;
        // Series without a file or time tag are left empty but keep the copied title and settings.
        if (file == nullptr || !water.timeTag) {
            continue;
        }
        const auto found = std::find_if(blocks.begin(), blocks.end(), [&](const auto &block) {
            return file->layers.time[block.first] == *water.timeTag;
        });
        if (found == blocks.end()) {
            continue;
        }
        std::vector<std::size_t> order;
        for (std::size_t k = found->first; k < found->second; ++k) {
            order.push_back(k);
        }
        // Sorted deepest first, and the stable sort keeps file order for equal depths, so the line
        // runs from the bottom layer up.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return file->layers.depth[a] > file->layers.depth[b];
        });
        for (const std::size_t k : order) {
            // Axes are swapped here: x is total concentration × 1000 on the top axis, and y is
            // depth.
            s.addPoint(file->layers.total[k] * 1000, file->layers.depth[k]);
        }
        // True once at least one series received points; empty series alone give false.
        drawn = true;
    }
    sedimentChart.left.automatic = true;
    sedimentChart.bottom.automatic = true;
    sedimentChart.top.automatic = true;
    return drawn;
}

} // namespace keldar::graphs
