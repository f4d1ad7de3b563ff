/*
 * Tests the comparison cycle of graph windows, the run-selection dialog and the two comparison
 * windows. A GraphWindow that is given a ComparisonDialogs object shows its compare buttons. On
 * compare it keeps calling selectRun until that returns false, and sends each result to the other
 * dialog calls. ScriptedDialogs plays the user's part: each selectRun records the selection it was
 * handed and runs the next scripted step. The other calls record their captions and give fixed
 * answers, so the tests can assert on what the cycle asked for and showed. Other runs are built
 * from the same fixture files under other names.
 */
#include "RunBrowserFixture.h"
#include "app/graphs/CompareGraphs.h"
#include "app/graphs/ComparisonCycle.h"
#include "app/graphs/GraphChartView.h"
#include "app/graphs/GraphWindow.h"
#include "app/graphs/TfrmSelectAnything.h"
#include "app/graphs/TfrmSelectCompareRun.h"
#include "core/graphs/GraphLoaders.h"
#include "support/TempDir.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace keldar;
using keldar::test::child;

namespace {

/// The cycle's dialogs played from a script: each call of selectRun takes the next step.
class ScriptedDialogs : public app::ComparisonDialogs
{
public:
    using Step = std::function<bool(app::CompareSelection &)>;

    // The selection is recorded before the step changes it, so entries[i] shows what the cycle
    // handed in on call i. Once the script is used up, each call returns false, which the tests
    // treat as closing the dialog.
    bool selectRun(app::CompareSelection &selection) override
    {
        entries.push_back(selection);
        if (steps.empty()) {
            return false;
        }
        // The step is copied out before it is erased, so the call does not run through a destroyed
        // element.
        const Step step = steps.front();
        steps.erase(steps.begin());
        return step(selection);
    }
    // Records the caption and the offered items, and answers with the distance field, which starts
    // at index 0, the first item.
    std::optional<int> selectDistance(const QString &caption, const QStringList &items) override
    {
        distanceCaptions << caption;
        distanceLists.push_back(items);
        return distance;
    }
    std::optional<graphs::ModelTime>
    selectTime(const QString &caption, const std::vector<graphs::ModelTime> &times) override
    {
        timeCaptions << caption;
        // Picks the second offered time when there are at least two, and chooses nothing
        // otherwise.
        return times.size() > 1 ? std::optional(times[1]) : std::nullopt;
    }
    void showRunComparison(const graphs::RunComparison &comparison) override
    {
        runComparisons.push_back(comparison);
    }
    // The two deviation flags are kept as a pair beside each comparison, in the same order.
    void showMeasuredComparison(const graphs::MeasuredComparison &comparison, bool water,
                                bool sediment) override
    {
        measuredComparisons.push_back(comparison);
        deviations.emplace_back(water, sediment);
    }

    // Consumed from the front, one step per selectRun call.
    std::vector<Step> steps;
    // One copy per selectRun call, including the last call that finds no step.
    std::vector<app::CompareSelection> entries;
    std::optional<int> distance = 0;
    QStringList distanceCaptions;
    std::vector<QStringList> distanceLists;
    QStringList timeCaptions;
    std::vector<graphs::RunComparison> runComparisons;
    std::vector<graphs::MeasuredComparison> measuredComparisons;
    std::vector<std::pair<bool, bool>> deviations;
};

class CompareWindowsTest : public test::RunBrowserFixture
{
protected:
    void SetUp() override
    {
        RunBrowserFixture::SetUp();
        // Gives project run 000000001 the fixture's water and concentration output files.
        // QFile::copy fails if the target exists, and the assertion stops the test there.
        for (const char *ext : {"hyb", "mfl", "cwa", "cs1"}) {
            const QString e = QString::fromLatin1(ext);
            ASSERT_TRUE(QFile::copy(test::fixture(QStringLiteral("graphs/run1.") + e),
                                    projectFolder() + QStringLiteral("/keldar/000000001.") + e));
        }
    }

    // Points at the fixture's run1 files. The suspended-solid concentration (15) and total length
    // (100) are fixed values that every window in these tests is built with.
    graphs::RunContext fixtureRun() const
    {
        graphs::RunContext run;
        run.output.runFile = test::fixture(QStringLiteral("graphs/run1.dum"));
        run.output.concSuspSolid = 15.0;
        run.totalLength = 100.0;
        return run;
    }

    // Another run whose files are those of the fixture, under another name.
    graphs::RunContext otherRun(const QStringList &extensions,
                                const QString &name = QStringLiteral("R2"))
    {
        // With an empty extension list the run has no output files at all; this is how R0 provokes
        // the missing-file message. EXPECT is used rather than ASSERT because gtest's ASSERT only
        // works in functions returning void.
        graphs::RunContext run = fixtureRun();
        run.output.runFile = path(QStringLiteral("other/") + name + QStringLiteral(".dum"));
        QDir().mkpath(path(QStringLiteral("other")));
        for (const QString &e : extensions) {
            EXPECT_TRUE(QFile::copy(test::fixture(QStringLiteral("graphs/run1.") + e),
                                    path(QStringLiteral("other/") + name + QLatin1Char('.') + e)));
        }
        return run;
    }

    // Captures the run by value, so the step stays usable after the caller's local has gone.
    static ScriptedDialogs::Step chooseRun(graphs::RunContext run)
    {
        return [run](app::CompareSelection &s) {
            s.otherRun = run;
            return true;
        };
    }

    // Picks the measured page with both files and choices, and clears only the water deviation.
    // The sediment flag keeps what the selection had, which shows up as the pair (false, true)
    // recorded later.
    static ScriptedDialogs::Step chooseMeasured(QString water, QString sediment, QString w,
                                                QString sed)
    {
        return [=](app::CompareSelection &s) {
            s.measuredChosen = true;
            s.waterFile = water;
            s.sedimentFile = sediment;
            s.waterChoice = w;
            s.sedimentChoice = sed;
            s.showWaterDeviation = false;
            return true;
        };
    }

    // Passed to every window in these tests.
    bool blackAndWhite = false;
};

} // namespace

TEST_F(CompareWindowsTest, compareButtonsShowOnceTheDialogsAreThere)
{
    app::GraphWindow graph(graphs::GraphKind::WaterMassFlux, fixtureRun(), prompter, blackAndWhite);
    auto *button = child<QPushButton>(graph, QStringLiteral("btnCompareWaterFluxGraph"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(child<QPushButton>(graph, QStringLiteral("btnCompareMassFluxGraph")), nullptr);
    // The window is shown first so that isVisible reflects the button's own state; widgets of a
    // hidden window are never visible.
    graph.show();
    EXPECT_FALSE(button->isVisible());
    graph.setComparisonDialogs(std::make_shared<ScriptedDialogs>());
    EXPECT_TRUE(button->isVisible());

    // Distribution graphs get no compare buttons at all, not just hidden ones.
    app::GraphWindow distribution(graphs::GraphKind::Distribution, fixtureRun(), prompter,
                                  blackAndWhite);
    EXPECT_TRUE(
        distribution.findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^btnCompare")))
            .isEmpty());
}

TEST_F(CompareWindowsTest, theCycleShowsTheDialogAgainUntilItIsClosed)
{
    app::GraphWindow graph(graphs::GraphKind::WaterMassFlux, fixtureRun(), prompter, blackAndWhite);
    auto dialogs = std::make_shared<ScriptedDialogs>();
    graph.setComparisonDialogs(dialogs);

    // Closing the dialog at once ends the cycle.
    child<QPushButton>(graph, QStringLiteral("btnCompareWaterFluxGraph"))->click();
    // For a water/mass flux graph the measured page is not offered.
    EXPECT_EQ(dialogs->entries.size(), 1u);
    EXPECT_FALSE(dialogs->entries[0].measuredAllowed);
    EXPECT_TRUE(dialogs->runComparisons.empty());

    // A run without output files: the message, no window, the dialog again; then a run with
    // them: its comparison window, and the dialog again.
    dialogs->entries.clear();
    // R0 has no output files; R2 has only the two flux files.
    const graphs::RunContext missing = otherRun({}, QStringLiteral("R0"));
    const graphs::RunContext good = otherRun({QStringLiteral("hyb"), QStringLiteral("mfl")});
    dialogs->steps = {chooseRun(missing), chooseRun(good)};
    // Only messages shown during this compare are checked, so earlier ones are skipped by count.
    const std::size_t shownBefore = prompter.texts().size();
    graph.compare(0);
    // Three calls: R0, which fails and brings the dialog back; R2, which is drawn; and the empty
    // script, which closes.
    EXPECT_EQ(dialogs->entries.size(), 3u);
    ASSERT_EQ(dialogs->runComparisons.size(), 1u);
    const std::vector<QString> all = prompter.texts();
    const std::vector<QString> shown(all.begin() + long(shownBefore), all.end());
    ASSERT_FALSE(shown.empty());
    // The first message names R0's .hyb file, so that is the file the cycle looks for first.
    EXPECT_EQ(shown.front(), graphs::missingFileMessage(path(QStringLiteral("other/R0.hyb"))))
        << shown.front().toStdString();
    const graphs::RunComparison &c = dialogs->runComparisons[0];
    // The window caption keeps its leading and trailing blanks.
    EXPECT_EQ(c.captions.window, QStringLiteral(" Water drained or runoff riperian land of "));
    EXPECT_EQ(c.captions.comparison,
              QStringLiteral("Run : ") + path(QStringLiteral("other/R2.hyb")));
    // The comparison chart carries as many series as the main chart.
    EXPECT_EQ(c.comparison.series.size(), c.main.series.size());
    EXPECT_FALSE(c.comparison.series.empty());
}

// Concentration graphs offer measured data and ask about the other run's distances or times, with
// captions naming its files.
TEST_F(CompareWindowsTest, concentrationComparisonsAskForTheOtherRunsDistanceOrTime)
{
    const graphs::RunContext other = otherRun({QStringLiteral("cwa"), QStringLiteral("cs1")});
    {
        app::GraphWindow graph(graphs::GraphKind::ConcentrationTime, fixtureRun(), prompter,
                               blackAndWhite);
        auto dialogs = std::make_shared<ScriptedDialogs>();
        graph.setComparisonDialogs(dialogs);
        dialogs->steps = {chooseRun(other)};
        child<QPushButton>(graph, QStringLiteral("btnCompareWaterLayerGraph"))->click();
        EXPECT_TRUE(dialogs->entries[0].measuredAllowed);
        // Against time, the other run is chosen by distance. The fixture's .cwa offers 5, 15 and
        // 25, and the scripted answer 0 gives "at distance: 5 ".
        EXPECT_TRUE(dialogs->entries[0].byDistance);
        ASSERT_EQ(dialogs->distanceLists.size(), 1u);
        EXPECT_EQ(dialogs->distanceLists[0],
                  (QStringList{QStringLiteral("5"), QStringLiteral("15"), QStringLiteral("25")}));
        ASSERT_EQ(dialogs->runComparisons.size(), 1u);
        EXPECT_EQ(dialogs->runComparisons[0].captions.comparison,
                  QStringLiteral("Run : ") + path(QStringLiteral("other/R2.cwa")) +
                      QStringLiteral(",  at distance: 5 "));
    }
    {
        app::GraphWindow graph(graphs::GraphKind::ConcentrationDistance, fixtureRun(), prompter,
                               blackAndWhite);
        auto dialogs = std::make_shared<ScriptedDialogs>();
        graph.setComparisonDialogs(dialogs);
        dialogs->steps = {chooseRun(other)};
        // compare(0) asks only for a timestep and names the .cwa file. compare(1) asks for a time
        // and a distance and names the files as "cw*".
        graph.compare(0);
        dialogs->steps = {chooseRun(other)};
        graph.compare(1);
        ASSERT_EQ(dialogs->timeCaptions.size(), 2);
        EXPECT_EQ(dialogs->timeCaptions[0],
                  QStringLiteral("Select timestep for: ") + path(QStringLiteral("other/R2.cwa")));
        EXPECT_EQ(dialogs->timeCaptions[1],
                  QStringLiteral("Select time for: ") + path(QStringLiteral("other/R2.cw*")));
        EXPECT_EQ(dialogs->distanceCaptions, QStringList{QStringLiteral("select distance for: ") +
                                                         path(QStringLiteral("other/R2.cw*"))});
        ASSERT_EQ(dialogs->runComparisons.size(), 2u);
        // The first comparison holds a single series, and the second is drawn in depth mode.
        EXPECT_EQ(dialogs->runComparisons[0].comparison.series.size(), 1u);
        EXPECT_TRUE(dialogs->runComparisons[1].depthMode);

        // No time chosen: nothing is drawn and the dialog comes again.
        dialogs->steps = {chooseRun(otherRun({}, QStringLiteral("R0")))};
        graph.compare(0);
        EXPECT_EQ(dialogs->runComparisons.size(), 2u);
    }
}

// A measured pair is only remembered once both files load. A failing pair brings the dialog back
// on the measured page with no files filled in.
TEST_F(CompareWindowsTest, measuredDataNeedBothFilesAndAreRemembered)
{
    app::GraphWindow graph(graphs::GraphKind::ConcentrationTime, fixtureRun(), prompter,
                           blackAndWhite);
    auto dialogs = std::make_shared<ScriptedDialogs>();
    graph.setComparisonDialogs(dialogs);
    const QString water = test::fixture(QStringLiteral("graphs/water.dat"));
    const QString sediment = test::fixture(QStringLiteral("graphs/sediment.dat"));
    const QString nowhere = path(QStringLiteral("nowhere.dat"));
    dialogs->steps = {
        chooseMeasured(water, nowhere, QStringLiteral("100"), QStringLiteral("0.01 - 0.03")),
        chooseMeasured(water, sediment, QStringLiteral("100"), QStringLiteral("0.01 - 0.03"))};
    graph.compare(0);
    // Three calls: the pair with a missing sediment file, the good pair, and the empty script.
    ASSERT_EQ(dialogs->entries.size(), 3u);
    EXPECT_EQ(prompter.texts().back(), graphs::missingFileMessage(nowhere));
    // The failed pair was not remembered; the dialog came back on the measured page.
    EXPECT_TRUE(dialogs->entries[1].waterFile.isEmpty());
    EXPECT_TRUE(dialogs->entries[1].measuredChosen);
    // The third call is handed the pair that loaded in the second, and the window keeps it in
    // measuredMemory.
    EXPECT_EQ(dialogs->entries[2].waterFile, water);
    EXPECT_EQ(dialogs->entries[2].sedimentFile, sediment);
    EXPECT_FALSE(dialogs->entries[2].showWaterDeviation);
    EXPECT_EQ(graph.measuredMemory().sedimentFile, sediment);
    ASSERT_EQ(dialogs->measuredComparisons.size(), 1u);
    // Water deviation was cleared by chooseMeasured, while sediment deviation stayed on.
    EXPECT_EQ(dialogs->deviations[0], std::make_pair(false, true));
    // The measured water series is titled from the water choice, "100", as "Measured 100 m".
    EXPECT_EQ(dialogs->measuredComparisons[0].water.series[1].title,
              QStringLiteral("Measured 100 m"));
}

// Drives TfrmSelectCompareRun against the database opened by the run browser, first on the
// calculated-runs page, then on the measured page.
TEST_F(CompareWindowsTest, theRunSelectionDialogBrowsesTheDatabaseAndTheMeasuredFiles)
{
    openWindow();
    app::CompareSelection selection;
    selection.measuredAllowed = true;
    selection.byDistance = true;
    selection.waterFile = test::fixture(QStringLiteral("graphs/water.dat"));
    {
        app::TfrmSelectCompareRun dialog(*dm, prompter, selection);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select run to compare with"));
        EXPECT_EQ(child<QLineEdit>(dialog, QStringLiteral("edtCurrentRunID"))->text(),
                  runs().text(QStringLiteral("RunID")));
        auto *pages = child<QTabWidget>(dialog, QStringLiteral("pgcCompare"));
        ASSERT_EQ(pages->count(), 2);
        EXPECT_EQ(pages->tabText(0), QStringLiteral("Calculated Runs"));
        EXPECT_EQ(pages->tabText(1), QStringLiteral("Measured Concentrations"));
        EXPECT_GT(child<QTableView>(dialog, QStringLiteral("grdProjects"))->model()->rowCount(), 0);
        auto *runGrid = child<QTableView>(dialog, QStringLiteral("grdRuns"));
        ASSERT_GT(runGrid->model()->rowCount(), 0);
        const QString firstRun = runGrid->model()->index(0, 0).data().toString();
        // With the calculated page active, accepting takes the first row of the runs grid as the
        // other run, with a .dum run file.
        dialog.bbtViewClick();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        ASSERT_TRUE(selection.otherRun);
        EXPECT_FALSE(selection.measuredChosen);
        EXPECT_EQ(selection.otherRun->identification.runId, firstRun);
        EXPECT_TRUE(selection.otherRun->output.runFile.endsWith(QStringLiteral(".dum")));
    }
    // Closing the dialog closes the comparison data sets.
    EXPECT_FALSE(dm->dataSet(QStringLiteral("qryCompareRuns")).isOpen());

    // Opening on the measured page with a sediment file that does not exist shows a message naming
    // it. The water file still fills the distance field with "0", and the sample time stays
    // disabled because the selection is by distance.
    selection.measuredChosen = true;
    selection.sedimentFile = path(QStringLiteral("gone.dat"));
    app::TfrmSelectCompareRun dialog(*dm, prompter, selection);
    dialog.show();
    // Opening on the measured page prefills from the remembered files.
    EXPECT_EQ(prompter.texts().back(),
              QStringLiteral("Unable to find file : \r\n") + path(QStringLiteral("gone.dat")));
    EXPECT_EQ(child<QLineEdit>(dialog, QStringLiteral("edtDistance"))->text(), QStringLiteral("0"));
    EXPECT_FALSE(child<QLineEdit>(dialog, QStringLiteral("edtSampleTime"))->isEnabled());
    child<QLineEdit>(dialog, QStringLiteral("edtSedimentFile"))
        ->setText(test::fixture(QStringLiteral("graphs/sediment.dat")));
    // After a readable sediment file is entered, prefill fills the depth layer with its first
    // layer.
    dialog.prefill(false);
    EXPECT_EQ(child<QLineEdit>(dialog, QStringLiteral("edtDepthLayer"))->text(),
              QStringLiteral("0 - 0.01"));
    bool listed = false;
    // The distance button lists the two water distances. Picking the second one makes "100" the
    // water choice on accept.
    test::onNextModal<app::TfrmSelectAnything>([&](app::TfrmSelectAnything &list) {
        listed = true;
        EXPECT_EQ(list.windowTitle(), QStringLiteral("Select :"));
        auto *items = child<QListWidget>(list, QStringLiteral("lstItems"));
        EXPECT_EQ(items->count(), 2);
        items->setCurrentRow(1);
        list.accept();
    });
    child<QPushButton>(dialog, QStringLiteral("btnDistance"))->click();
    EXPECT_TRUE(listed);
    // The sediment deviation box feeds showSedimentDeviation directly.
    child<QCheckBox>(dialog, QStringLiteral("cbxSedimentDeviation"))->setChecked(false);
    dialog.bbtViewClick();
    EXPECT_TRUE(selection.measuredChosen);
    EXPECT_EQ(selection.waterChoice, QStringLiteral("100"));
    EXPECT_EQ(selection.sedimentChoice, QStringLiteral("0 - 0.01"));
    EXPECT_FALSE(selection.showSedimentDeviation);
    EXPECT_EQ(selection.sedimentFile, test::fixture(QStringLiteral("graphs/sediment.dat")));
}

// The comparison window is built from copies of the main page's first chart, with the comparison
// side cut to one series titled "X".
TEST_F(CompareWindowsTest, comparisonWindowsScaleLegendsShowDeviationsAndSaveTwoFiles)
{
    app::GraphWindow graph(graphs::GraphKind::ConcentrationTime, fixtureRun(), prompter,
                           blackAndWhite);
    graphs::RunComparison comparison;
    comparison.captions = {QStringLiteral(" W "), QStringLiteral("Run : a"),
                           QStringLiteral("Run : b")};
    comparison.main = graph.page().charts()[0].model;
    comparison.comparison = graph.page().charts()[0].model;
    comparison.comparison.series.resize(1);
    comparison.comparison.series[0].title = QStringLiteral("X");
    app::TCompareGraph compareWindow(comparison, prompter);
    compareWindow.show();
    EXPECT_EQ(compareWindow.windowTitle(), QStringLiteral(" W "));
    EXPECT_EQ(child<QGroupBox>(compareWindow, QStringLiteral("gpbMainChart"))->title(),
              QStringLiteral("Run : a"));
    // Each line as line, markers and legend entry.
    ASSERT_EQ(compareWindow.chart(0).series.size(), 3 * comparison.main.series.size());
    ASSERT_EQ(compareWindow.chart(1).series.size(), 3u);
    EXPECT_FALSE(compareWindow.chart(1).series[0].inLegend);
    EXPECT_FALSE(compareWindow.chart(1).series[1].lineVisible);
    EXPECT_TRUE(compareWindow.chart(1).series[2].x.empty());
    // The longest main-series title is the width that comparison titles are padded to when the
    // axes are scaled together.
    qsizetype longest = 0;
    for (const graphs::Series &s : comparison.main.series) {
        longest = std::max(longest, s.title.size());
    }
    child<QCheckBox>(compareWindow, QStringLiteral("cbxScaleAxis"))->setChecked(true);
    EXPECT_TRUE(compareWindow.chart(0).legendMonospace);
    EXPECT_EQ(compareWindow.chart(1).series[2].title,
              QStringLiteral("X").leftJustified(longest, QLatin1Char(' ')));
    // Turning the scaling off drops the monospace legend but keeps the padding blanks in the
    // titles.
    child<QCheckBox>(compareWindow, QStringLiteral("cbxScaleAxis"))->setChecked(false);
    EXPECT_FALSE(compareWindow.chart(1).legendMonospace);
    EXPECT_EQ(compareWindow.chart(1).series[2].title.size(), longest); // the blanks stay

    // The markers check box shows markers on the marker series of chart 1 at size 4.
    child<QCheckBox>(compareWindow, QStringLiteral("cbxShowMarkers2"))->setChecked(true);
    EXPECT_TRUE(compareWindow.chart(1).series[1].markersVisible);
    EXPECT_EQ(compareWindow.chart(1).series[1].markerSize, 4);

    // With true, each chart goes to its own file, named with "1" and "2" in front, and each save
    // is reported.
    ASSERT_TRUE(compareWindow.saveCharts(path(QStringLiteral("graph.svg")), true));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("1graph.svg"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("2graph.svg"))));
    const auto texts = prompter.texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], QStringLiteral("Chart saved to \" ") +
                                           path(QStringLiteral("1graph.svg")) +
                                           QStringLiteral(" \""));
    EXPECT_EQ(texts.back(), QStringLiteral("Chart saved to \" ") +
                                path(QStringLiteral("2graph.svg")) + QStringLiteral(" \""));
    // Saved again: each file that exists is asked about on its own.
    prompter.script({Button::No, Button::Yes});
    ASSERT_TRUE(compareWindow.saveCharts(path(QStringLiteral("graph.svg")), true));
    const auto again = prompter.texts();
    ASSERT_GE(again.size(), 3u);
    EXPECT_EQ(again[again.size() - 3], QLatin1Char('\'') + path(QStringLiteral("1graph.svg")) +
                                           QStringLiteral("' already exists. Do you want to "
                                                          "replace it?"));
    EXPECT_TRUE(
        again[again.size() - 2].startsWith(QLatin1Char('\'') + path(QStringLiteral("2graph.svg"))));
    EXPECT_EQ(again.back(), QStringLiteral("Chart saved to \" ") +
                                path(QStringLiteral("2graph.svg")) + QStringLiteral(" \""));

    // With false, both charts go into one image.
    ASSERT_TRUE(compareWindow.saveCharts(path(QStringLiteral("both.bmp")), false));
    EXPECT_FALSE(QImage(path(QStringLiteral("both.bmp"))).isNull());
    child<QPushButton>(compareWindow, QStringLiteral("btnClipboard"))->click();
    EXPECT_EQ(prompter.texts().back(), QStringLiteral("Charts were copied to clipboard."));
    test::saveScreenshot(compareWindow, QStringLiteral("TCompareGraph"));

    // Measured data are loaded from the fixtures and compared with chart 0 of the page under a
    // made-up run path, using the water and sediment choices.
    graphs::TGraphMeasuredConcentrations measured(prompter);
    ASSERT_TRUE(measured.LoadMeasuredWater(test::fixture(QStringLiteral("graphs/water.dat"))));
    ASSERT_TRUE(
        measured.LoadMeasuredSediment(test::fixture(QStringLiteral("graphs/sediment.dat"))));
    const auto c =
        graphs::compareWithMeasured(graph.page(), QStringLiteral("/r/R1.dum"), 0, measured,
                                    {QStringLiteral("100"), QStringLiteral("0 - 0.01")});
    ASSERT_TRUE(c);
    // The flags hide the water error bars and show the sediment ones; the first deviation box
    // turns the water bars on.
    app::TCompareMeasurementsGraph measuredWindow(*c, false, true, prompter);
    measuredWindow.show();
    EXPECT_FALSE(measuredWindow.chart(0).series[0].active); // water error bars hidden
    EXPECT_TRUE(measuredWindow.chart(1).series[0].active);
    auto *deviation = child<QCheckBox>(measuredWindow, QStringLiteral("cbxStandardDeviation1"));
    EXPECT_FALSE(deviation->isChecked());
    deviation->setChecked(true);
    EXPECT_TRUE(measuredWindow.chart(0).series[0].active);
    EXPECT_NE(child<QGroupBox>(measuredWindow, QStringLiteral("gpbConcWaterChart")), nullptr);
    const QImage image =
        child<app::GraphChartView>(measuredWindow, QStringLiteral("Chart1"))->grab().toImage();
    EXPECT_FALSE(image.isNull());
    test::saveScreenshot(measuredWindow, QStringLiteral("TCompareMeasurementsGraph"));
}
