// `keldar graph`: the charts of a graph window, drawn offscreen from the same graph pages as the
// windows, so a script's figure is what a user would see.

#include "cli/GraphCommand.h"

#include "cli/CliDatabase.h"
#include "cli/GraphDrawing.h"
#include "core/calc/Calculation.h"
#include "core/database/TdmKeldar.h"
#include "core/graphs/ChartJson.h"
#include "core/graphs/GraphPages.h"
#include "core/graphs/GraphRun.h"
#include "core/graphs/RunComparison.h"
#include "core/shell/Numbers.h"
#include "core/txw/RunInputLoader.h"

#include "core/graphs/MeasuredData.h"
#include "core/graphs/MeasuredGraphs.h"

#include <QFileInfo>
#include <ostream>

namespace keldar::cli {

// Plain char text, so the header can declare it extern. The registration below turns it into the
// help text with fromLatin1, so it should keep to Latin-1 characters.
const char *const graphSummary =
    "Draws a graph of a calculated run as its window shows it and writes it by the extension of "
    "FILE: .png or .svg (the charts), .pdf (the printed page) or .json (the chart model). KIND: "
    "water-mass-flux, water-flow-level, residence-time, concentration-time, "
    "concentration-distance, distribution, mass-balance-water, mass-balance-sediment. "
    "Selectors take an item text (\"95\") or #N; --time puts profile N (1-5) at the output time "
    "\"dd-mm-yyyy hh:mm:ss\"; --hide switches series S of chart C off (both from 1). Missing "
    "output files are reported on standard error and give exit code 1; the file is still written. "
    "--compare RUNID writes the comparison window of chart --chart N (from 1) with the same chart "
    "of another run instead (flux, flow, depth and concentration charts). --measured WATER.dat "
    "--measured SEDIMENT.dat writes the comparison of concentration chart --chart N with "
    "measured data.";

namespace {

/// Counts the messages the loaders show, so that an incomplete graph does not end as success.
class CountingPrompter : public StderrPrompter
{
public:
    using StderrPrompter::StderrPrompter;
    // Each prompt a loader raises bumps the count before the normal standard-error prompt answers
    // it. Callers read the count before and after a step and treat any rise as a failure of that
    // step.
    Button ask(MessageKind kind, const QString &text, std::vector<Button> buttons,
               Button defaultButton) override
    {
        ++count;
        return StderrPrompter::ask(kind, text, std::move(buttons), defaultButton);
    }
    // The count only grows. Callers compare snapshots of it instead of resetting it, so one
    // prompter serves the current run, the compared run and the measured files in turn.
    int count = 0;
};

// Holds everything parseArgs reads from the command line, checked for form only. Whether the
// selector items, times and series exist is checked later against the opened page in
// applySelections.
struct GraphArgs
{
    QString runId;
    graphs::GraphKind kind = graphs::GraphKind::WaterMassFlux;
    QString out;
    // The picture size in pixels. --size replaces both sides, each from 1 to 20000.
    QSize size{1000, 760};
    bool blackAndWhite = false;
    // Kept in the order of selectorOptions, not the order the options were given on the command
    // line.
    std::vector<std::pair<QString, QString>> selections; // option, value
    std::vector<std::pair<int, QString>> times;          // profile number, date-time text
    std::vector<std::pair<int, int>> hidden;             // chart, series (from 1)
    QString compareRunId;                                // empty: no comparison
    int chart = 1;                                       // the chart compared (from 1)
    QStringList measured;                                // measured water and sediment files
    QString measuredWater;    // water distance (f(t)) or sample time (f(x)); empty: the first
    QString measuredSediment; // sediment depth layer (f(t)) or time (f(x)); empty: the first
};

// Selections are applied in this order, whatever their order on the command line. Each name must
// also be an option registered below for context.isSet to see it.
const QStringList selectorOptions = {QStringLiteral("distance"), QStringLiteral("sediment"),
                                     QStringLiteral("sed1"), QStringLiteral("sed2"),
                                     QStringLiteral("sed3")};

// Accepts only text that toInt reads whole and that is at least 1: "3" gives 3, while "0", "-2",
// "" and "3a" all raise a UsageError naming `what`.
int positiveInt(const QString &text, const QString &what)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 1) {
        throw UsageError{what + QStringLiteral(" must be a number from 1, not '") + text +
                         QLatin1Char('\'')};
    }
    return n;
}

// Takes RUNID and KIND as the first two positional arguments. value(1) gives an empty string when
// absent, which then fails as an unknown kind. Throws UsageError at the first bad option and never
// touches the database.
GraphArgs parseArgs(const CommandContext &context)
{
    GraphArgs g;
    g.runId = context.args.value(0);
    const QString kindName = context.args.value(1);
    const auto kind = graphs::graphKindFromName(kindName);
    if (!kind) {
        throw UsageError{QStringLiteral("unknown graph kind '") + kindName + QLatin1Char('\'')};
    }
    g.kind = *kind;
    g.out = context.value(QStringLiteral("out"));
    if (g.out.isEmpty()) {
        throw UsageError{QStringLiteral("--out FILE is needed")};
    }
    g.blackAndWhite = context.isSet(QStringLiteral("bw"));
    if (context.isSet(QStringLiteral("size"))) {
        // "800x600" splits into two parts. "800" or "8x6x1" gives the wrong count, and an
        // upper-case X is not a separator.
        const QStringList parts = context.value(QStringLiteral("size")).split(QLatin1Char('x'));
        if (parts.size() != 2) {
            throw UsageError{QStringLiteral("--size needs WIDTHxHEIGHT")};
        }
        g.size = QSize(positiveInt(parts[0], QStringLiteral("the width")),
                       positiveInt(parts[1], QStringLiteral("the height")));
        if (g.size.width() > 20000 || g.size.height() > 20000) {
            throw UsageError{QStringLiteral("--size is limited to 20000x20000")};
        }
    }
    for (const QString &option : selectorOptions) {
        if (context.isSet(option)) {
            g.selections.emplace_back(option, context.value(option));
        }
    }
    // Repeatable. "2=TEXT" is cut at the first '=', so profile 2 gets TEXT, which may hold further
    // '=' signs. The date text is only parsed in applySelections.
    for (const QString &value : context.parser.values(QStringLiteral("time"))) {
        const qsizetype eq = value.indexOf(QLatin1Char('='));
        if (eq < 0) {
            throw UsageError{QStringLiteral("--time needs N=DATETIME")};
        }
        g.times.emplace_back(positiveInt(value.left(eq), QStringLiteral("the profile")),
                             value.mid(eq + 1));
    }
    // "1.2" hides series 2 of chart 1. Both numbers stay counted from 1 until applySelections.
    for (const QString &value : context.parser.values(QStringLiteral("hide"))) {
        const QStringList parts = value.split(QLatin1Char('.'));
        if (parts.size() != 2) {
            throw UsageError{QStringLiteral("--hide needs CHART.SERIES, as 1.2")};
        }
        g.hidden.emplace_back(positiveInt(parts[0], QStringLiteral("the chart")),
                              positiveInt(parts[1], QStringLiteral("the series")));
    }
    g.compareRunId = context.value(QStringLiteral("compare"));
    if (context.isSet(QStringLiteral("chart"))) {
        g.chart = positiveInt(context.value(QStringLiteral("chart")), QStringLiteral("the chart"));
    }
    // The chart number becomes a zero-based index here: --chart 2 asks compareChartOf about index
    // 1. A chart without a comparison fails before any database work.
    if (!g.compareRunId.isEmpty() && !graphs::compareChartOf(g.kind, std::size_t(g.chart - 1))) {
        throw UsageError{QStringLiteral("chart %1 of %2 has no comparison").arg(g.chart).arg(kindName)};
    }
    g.measured = context.parser.values(QStringLiteral("measured"));
    g.measuredWater = context.value(QStringLiteral("measured-water"));
    g.measuredSediment = context.value(QStringLiteral("measured-sediment"));
    // --measured needs a comparable chart that also accepts measured data. writeMeasuredComparison
    // relies on this check when it dereferences compareChartOf without testing it again.
    if (!g.measured.isEmpty()) {
        if (!g.compareRunId.isEmpty()) {
            throw UsageError{QStringLiteral("--compare and --measured cannot be combined")};
        }
        const auto compared = graphs::compareChartOf(g.kind, std::size_t(g.chart - 1));
        if (!compared || !graphs::allowsMeasuredData(*compared)) {
            throw UsageError{QStringLiteral("chart %1 of %2 has no comparison with measured data")
                                 .arg(g.chart)
                                 .arg(kindName)};
        }
    }
    return g;
}

// The suffix is compared in lower case, so "a.JSON" counts as JSON. Any other suffix, or none,
// goes to the drawing module, which picks the format itself.
bool isJson(const QString &path)
{
    return QFileInfo(path).suffix().toLower() == QLatin1String("json");
}

// Writes a comparison window's two charts as JSON (`json`) or as a picture.
int writeTwoCharts(CommandContext &context, const GraphArgs &g, const QByteArray &json,
                   const graphs::ComparisonCaptions &captions, const graphs::ChartModel &first,
                   const graphs::ChartModel &second)
{
    // Each branch fills `error` on failure: saveGraphBytes for the JSON file, graphDrawing when
    // the module cannot be had, saveTwoCharts when the picture fails. If no drawing is found,
    // `written` stays false and the loading error is printed.
    QString error;
    bool written = false;
    if (isJson(g.out)) {
        written = graphs::saveGraphBytes(g.out, json, error);
    } else if (const GraphDrawing *drawing = graphDrawing(error)) {
        TwoChartsPicture picture;
        // The picture holds pointers to the caller's models, which must outlive saveTwoCharts.
        // captions.window is appended directly to the fixed prefixes.
        picture.jobTitle = QStringLiteral("Comp.") + captions.window;
        picture.heading = QStringLiteral("Comparison for") + captions.window;
        picture.first = &first;
        picture.firstCaption = captions.main;
        picture.second = &second;
        picture.secondCaption = captions.comparison;
        written = drawing->saveTwoCharts(picture, g.out, g.size, error);
    }
    if (written) {
        return int(ExitOk);
    }
    context.err << context.prefix() << error.toStdString() << "\n";
    return int(ExitError);
}

// Switches the database to the compared run's project, loads that run's input and opens a second
// page of the same kind from it. It then compares chart g.chart - 1 of both pages. The first page
// is used as it stands, so it must already be opened and selected.
int writeComparison(CommandContext &context, db::TdmKeldar &dm, CountingPrompter &prompter,
                    const GraphArgs &g, const graphs::GraphPage &page,
                    const graphs::RunContext &run)
{
    // After this call the database's current project is the compared run's, so the current run's
    // context must already be held in `run`.
    if (!calc::OpenProjectOfRun(dm, g.compareRunId)) {
        context.err << context.prefix() << "there is no run '" << g.compareRunId.toStdString()
                    << "' in a project\n";
        return int(ExitError);
    }
    const graphs::RunContext otherRun = graphs::runContextOf(txw::LoadCurrentRunInput(dm));
    // Any message raised while the second page opens ends the command with an error before
    // anything is compared or written.
    const int before = prompter.count;
    const auto other = graphs::GraphPage::create(g.kind, prompter);
    other->open(otherRun);
    if (prompter.count > before) {
        return int(ExitError);
    }
    // Each page is paired with its own run's file, and the JSON and the picture both come from
    // this one comparison value.
    const graphs::RunComparison comparison = graphs::compareWithRun(
        page, run.output.runFile, *other, otherRun.output.runFile, std::size_t(g.chart - 1));
    return writeTwoCharts(context, g, graphs::runComparisonToJson(comparison),
                          comparison.captions, comparison.main, comparison.comparison);
}

// Writes the comparison with measured data: the files of --measured (a water and a sediment
// file, told apart by their columns) and the chosen distance, layer or times (default: the
// first of the file, as the dialog prefills them).
int writeMeasuredComparison(CommandContext &context, CountingPrompter &prompter,
                            const GraphArgs &g, const graphs::GraphPage &page,
                            const graphs::RunContext &run)
{
    // The two files are told apart by content, not by order. Each file goes into the water or the
    // sediment slot. A second file for a filled slot, or a slot left empty, raises the same
    // UsageError, so only one file of each kind passes.
    QString waterFile;
    QString sedimentFile;
    for (const QString &file : g.measured) {
        // A path that is not a regular file is reported through the prompter. The command then
        // ends with an error before any file is read.
        if (!QFileInfo(file).isFile()) {
            prompter.tell(MessageKind::Error, graphs::missingFileMessage(file));
            return int(ExitError);
        }
        QString &slot = graphs::looksLikeSedimentMeasures(file) ? sedimentFile : waterFile;
        if (!slot.isEmpty()) {
            throw UsageError{QStringLiteral("--measured needs one water and one sediment file")};
        }
        slot = file;
    }
    if (waterFile.isEmpty() || sedimentFile.isEmpty()) {
        throw UsageError{QStringLiteral("--measured needs one water and one sediment file")};
    }
    graphs::TGraphMeasuredConcentrations measured(prompter);
    // The check short-circuits, so a water file that fails to load means the sediment file is
    // never read. The loaders report their own messages through the prompter.
    if (!measured.LoadMeasuredWater(waterFile) || !measured.LoadMeasuredSediment(sedimentFile)) {
        return int(ExitError);
    }
    // parseArgs has already refused --measured for a chart without a comparison, so `kind` holds a
    // value here.
    const auto kind = graphs::compareChartOf(g.kind, std::size_t(g.chart - 1));
    const bool byDistance = graphs::measuredByDistance(*kind);
    // When the compared chart is measured by distance, the water choice is among the measured
    // distances and the sediment choice among the layers. Otherwise both choices are sample times.
    const QStringList waterItems = byDistance ? measured.waterDistances() : measured.waterTimes();
    const QStringList sedimentItems =
        byDistance ? measured.sedimentLayers() : measured.sedimentTimes();
    // An empty option takes the first item, and a given text must match an item exactly. With no
    // items at all, items.value(0) is empty and matches nothing, so the error lists no items.
    const auto pick = [](const QString &given, const QStringList &items, const char *option) {
        const QString chosen = given.isEmpty() ? items.value(0) : given;
        if (!items.contains(chosen)) {
            throw UsageError{QStringLiteral("--") + QLatin1String(option) +
                             QStringLiteral(" has no item '") + chosen +
                             QStringLiteral("'; the items are: ") +
                             items.join(QStringLiteral(", "))};
        }
        return chosen;
    };
    const graphs::MeasuredChoice choice{pick(g.measuredWater, waterItems, "measured-water"),
                                        pick(g.measuredSediment, sedimentItems,
                                             "measured-sediment")};
    const auto comparison = graphs::compareWithMeasured(page, run.output.runFile,
                                                        std::size_t(g.chart - 1), measured, choice);
    // No result means the chosen items give nothing for this chart. That is reported as an error
    // and no file is written.
    if (!comparison) {
        context.err << context.prefix() << "the measured data hold nothing to draw there\n";
        return int(ExitError);
    }
    return writeTwoCharts(context, g, graphs::measuredComparisonToJson(*comparison),
                          comparison->captions, comparison->water, comparison->sediment);
}

// Applies the selector options to an opened page; throws UsageError for an unknown option or
// an item the selector does not hold.
void applySelections(graphs::GraphPage &page, const GraphArgs &g)
{
    // Each value is either "#N" (item N, from 1) or the exact item text. "#3" picks index 2 and
    // "95" picks the item whose text is 95. "#0" or an unknown text raises a UsageError listing
    // the items.
    for (const auto &[option, value] : g.selections) {
        // The selectors are read afresh on each pass, so each lookup sees the page as the previous
        // selection left it.
        auto &selectors = page.selectors();
        const auto found = std::find_if(selectors.begin(), selectors.end(),
                                        [&](const auto &s) { return s.option == option; });
        if (found == selectors.end()) {
            throw UsageError{QStringLiteral("unknown option --") + option + QStringLiteral(" for ") +
                             graphs::graphKindName(page.kind())};
        }
        int index = -1;
        if (value.startsWith(QLatin1Char('#'))) {
            index = positiveInt(value.mid(1), QStringLiteral("the item number")) - 1;
        } else {
            index = static_cast<int>(found->items.indexOf(value));
        }
        // Catches both a text not found (-1) and a #N beyond the list: with four items, "#5" gives
        // index 4 and fails.
        if (index < 0 || index >= found->items.size()) {
            throw UsageError{QStringLiteral("--") + option + QStringLiteral(" has no item '") +
                             value + QStringLiteral("'; the items are: ") +
                             found->items.join(QStringLiteral(", "))};
        }
        // The selector's position in page.selectors() is taken as the distance of the found one
        // from begin.
        page.select(static_cast<std::size_t>(found - selectors.begin()), index);
    }
    for (const auto &[profile, text] : g.times) {
        const auto time = graphs::ParseDateTimeText(text);
        // Both a text that does not parse and a page without time steps give the same message.
        if (!time || !page.hasTimeSteps()) {
            throw UsageError{QStringLiteral("--time needs a concentration-distance graph and a "
                                            "time \"dd-mm-yyyy hh:mm:ss\"")};
        }
        // Profiles run from 1 to 5, so 6 fails here without calling chooseTime. A time that is not
        // one of the page's output times makes chooseTime answer false.
        if (profile > 5 || !page.chooseTime(static_cast<std::size_t>(profile - 1), *time)) {
            throw UsageError{QStringLiteral("there is no output time ") + text +
                             QStringLiteral(" for profile ") + QString::number(profile)};
        }
    }
    // Hiding comes last, after selections and times, and is checked against the charts and series
    // the page holds then. "2.3" switches off series index 2 of chart index 1.
    for (const auto &[chart, series] : g.hidden) {
        const auto c = static_cast<std::size_t>(chart - 1);
        if (c >= page.charts().size() ||
            static_cast<std::size_t>(series - 1) >= page.charts()[c].model.series.size()) {
            throw UsageError{QStringLiteral("there is no series %1.%2").arg(chart).arg(series)};
        }
        page.setSeriesActive(c, static_cast<std::size_t>(series - 1), false);
    }
}

} // namespace

// Parses everything first, so a usage error never opens the database. It then opens the run's
// page, applies the selections and takes one of three paths: a comparison with another run, a
// comparison with measured data, or the page itself as JSON or a picture.
int graphCommand(CommandContext &context)
{
    const GraphArgs g = parseArgs(context);
    CountingPrompter prompter(context.err, context.prefix());
    const std::unique_ptr<db::TdmKeldar> dm = openDatabase(context, prompter);
    if (!dm) {
        return int(ExitError);
    }
    if (!calc::OpenProjectOfRun(*dm, g.runId)) {
        context.err << context.prefix() << "there is no run '" << terminalText(g.runId).toStdString()
                    << "' in a project\n";
        return int(ExitError);
    }
    const graphs::RunContext run = graphs::runContextOf(txw::LoadCurrentRunInput(*dm));
    // Taken before the page is created and opened, so every message raised about this run's files
    // counts against the result.
    const int before = prompter.count;
    const auto page = graphs::GraphPage::create(g.kind, prompter);
    page->open(run);
    // The selections come before either comparison, so they also shape the compared chart. They
    // may throw UsageError.
    applySelections(*page, g);
    if (!g.compareRunId.isEmpty()) {
        if (prompter.count > before) {
            return int(ExitError); // the current run's files are missing
        }
        return writeComparison(context, *dm, prompter, g, *page, run);
    }
    if (!g.measured.isEmpty()) {
        // The same check for the measured comparison: a page that opened with messages is not
        // compared.
        if (prompter.count > before) {
            return int(ExitError);
        }
        return writeMeasuredComparison(context, prompter, g, *page, run);
    }
    // For the plain page, this writes the chart-model JSON or a picture with the run's
    // identification, --size and --bw. A write failure prints `error` and returns at once.
    QString error;
    bool written = false;
    if (isJson(g.out)) {
        written = graphs::saveGraphBytes(g.out, graphs::graphPageToJson(*page), error);
    } else if (const GraphDrawing *drawing = graphDrawing(error)) {
        written = drawing->savePicture(*page, run.identification, g.out, g.size, g.blackAndWhite,
                                       error);
    }
    if (!written) {
        context.err << context.prefix() << error.toStdString() << "\n";
        return int(ExitError);
    }
    // The file has been written by now. Messages raised while opening the page still make the exit
    // code an error, as the help text says.
    return prompter.count > before ? int(ExitError) : int(ExitOk);
}

bool needsGuiApplication(const QStringList &args)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--database")) {
            // Skips the value after --database, so a database file named "graph" is not taken for
            // the command.
            ++i;
        } else if (a == QLatin1String("--")) {
            return args.value(i + 1) == QLatin1String("graph");
        } else if (!a.startsWith(QLatin1Char('-'))) {
            return a == QLatin1String("graph");
        }
    }
    return false;
}

namespace {

// Builds an option that takes a value, with `value` as the name shown in the help.
QCommandLineOption valueOption(const QString &name, const QString &help, const QString &value)
{
    return QCommandLineOption(name, help, value);
}

// Registers "graph" with the usage RUNID KIND, the shared summary, the options and graphCommand as
// its handler. Every option that parseArgs and selectorOptions query must be listed here.
const CommandRegistration graphRegistration(
    "graph",
    {QStringLiteral("RUNID KIND"), QString::fromLatin1(graphSummary),
     {valueOption(QStringLiteral("out"), QStringLiteral("The file to write (needed)."),
                  QStringLiteral("FILE")),
      valueOption(QStringLiteral("distance"),
                  QStringLiteral("Water distance (f(t)) or sediment position (distribution)."),
                  QStringLiteral("D")),
      valueOption(QStringLiteral("sediment"), QStringLiteral("Sediment position (f(t))."),
                  QStringLiteral("D")),
      valueOption(QStringLiteral("sed1"), QStringLiteral("First sediment profile (f(x))."),
                  QStringLiteral("D")),
      valueOption(QStringLiteral("sed2"), QStringLiteral("Second sediment profile (f(x))."),
                  QStringLiteral("D")),
      valueOption(QStringLiteral("sed3"), QStringLiteral("Third sediment profile (f(x))."),
                  QStringLiteral("D")),
      valueOption(QStringLiteral("time"),
                  QStringLiteral("Profile N (1-5) at an output time (f(x)); repeatable."),
                  QStringLiteral("N=DATETIME")),
      valueOption(QStringLiteral("hide"),
                  QStringLiteral("Switch series S of chart C off; repeatable."),
                  QStringLiteral("C.S")),
      valueOption(QStringLiteral("size"), QStringLiteral("Picture size (default 1000x760)."),
                  QStringLiteral("WxH")),
      QCommandLineOption(QStringLiteral("bw"),
                         QStringLiteral("Hatch stacked areas in black and white.")),
      valueOption(QStringLiteral("compare"),
                  QStringLiteral("Compare the chart with the same chart of another run."),
                  QStringLiteral("RUNID")),
      valueOption(QStringLiteral("chart"),
                  QStringLiteral("The chart compared, from 1 (default 1)."), QStringLiteral("N")),
      valueOption(QStringLiteral("measured"),
                  QStringLiteral("A measured water or sediment data file; give both."),
                  QStringLiteral("FILE")),
      valueOption(QStringLiteral("measured-water"),
                  QStringLiteral("Measured water distance (f(t)) or sample time (f(x)); default "
                                 "the first."),
                  QStringLiteral("TEXT")),
      valueOption(QStringLiteral("measured-sediment"),
                  QStringLiteral("Measured depth layer, as \"0.01 - 0.03\" (f(t)), or time "
                                 "(f(x)); default the first."),
                  QStringLiteral("TEXT"))},
     graphCommand});

} // namespace

} // namespace keldar::cli
