/*
 * Tests graph windows, both opened through the run browser and built directly. Covered are the
 * choice dialog, every graph kind drawing its charts, and messages for cut or empty output files.
 * Also covered are legend check boxes and the time choice they offer, zoom, markers, clipboard and
 * printing. SetUp copies ten run1 output files as project run 000000001, while fixtureRun points
 * at the fixture's own run1 files. Messages go to the fixture's prompter, and several tests
 * require that nothing was shown.
 */
#include "RunBrowserFixture.h"
#include "app/graphs/GraphChartView.h"
#include "app/graphs/GraphWindow.h"
#include "app/graphs/TGraphForm.h"
#include "app/graphs/TfrmGraphChoice.h"
#include "app/graphs/TfrmSelectTimestep.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QListWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

using namespace keldar;
using keldar::test::child;

namespace {

class GraphWindowsTest : public test::RunBrowserFixture
{
protected:
    void SetUp() override
    {
        RunBrowserFixture::SetUp();
        // All output kinds the graph windows read are copied, so that every window kind can open
        // from the project run.
        for (const char *ext :
             {"hyb", "mfl", "mob", "mwa", "msa", "dba", "db2", "db5", "cwa", "cs1"}) {
            const QString e = QString::fromLatin1(ext);
            ASSERT_TRUE(QFile::copy(test::fixture(QStringLiteral("graphs/run1.") + e),
                                    projectFolder() + QStringLiteral("/keldar/000000001.") + e));
        }
    }

    graphs::RunContext fixtureRun() const
    {
        graphs::RunContext run;
        run.output.runFile = test::fixture(QStringLiteral("graphs/run1.dum"));
        run.output.concSuspSolid = 15.0;
        run.totalLength = 100.0;
        run.identification.runId = QStringLiteral("run1");
        return run;
    }

    // Passed to every window here, which is why the zoom window's black-and-white box comes up
    // checked.
    bool blackAndWhite = true;
};

} // namespace

TEST_F(GraphWindowsTest, theRunBrowserOpensTheChoiceAndTheChosenGraph)
{
    app::TfrmMain &w = openWindow();
    bool choiceSeen = false;
    bool graphSeen = false;
    // The handlers nest. The choice picks the distribution graph and presses OK, which opens the
    // graph window modally; that window's handler checks it and rejects it, and then the choice is
    // rejected.
    test::onNextModal<app::TfrmGraphChoice>([&](app::TfrmGraphChoice &choice) {
        choiceSeen = true;
        EXPECT_EQ(choice.windowTitle(), QStringLiteral("KELDAR - Choice of Graph"));
        EXPECT_EQ(child<QGroupBox>(choice, QStringLiteral("rgpGraphType"))->title(),
                  QStringLiteral(" Type of graph "));
        EXPECT_TRUE(child<QRadioButton>(choice, QStringLiteral("rbtGraph0"))->isChecked());
        EXPECT_EQ(child<QRadioButton>(choice, QStringLiteral("rbtGraph5"))->text(),
                  QStringLiteral("Distribution of pesticide"));
        EXPECT_TRUE(child<QCheckBox>(choice, QStringLiteral("cbxPrintBlackWhite"))->isChecked());
        child<QRadioButton>(choice, QStringLiteral("rbtGraph5"))->setChecked(true);
        test::onNextModal<app::GraphWindow>([&](app::GraphWindow &graph) {
            graphSeen = true;
            EXPECT_EQ(graph.objectName(), QStringLiteral("TfrmGraphDistribution"));
            auto *combo = child<QComboBox>(graph, QStringLiteral("cmbSedimentDistance"));
            EXPECT_EQ(combo->count(), 2);
            EXPECT_EQ(combo->currentIndex(), 1);
            // The run's own water body gives the factors: the file is that of the run.
            EXPECT_EQ(graph.page().charts()[0].model.title,
                      projectFolder() + QStringLiteral("/keldar/000000001.dba"));
            graph.reject();
        });
        child<QPushButton>(choice, QStringLiteral("bbtOK"))->click();
        choice.reject();
    });
    child<QPushButton>(w, QStringLiteral("btnGraphs"))->click();
    EXPECT_TRUE(choiceSeen);
    EXPECT_TRUE(graphSeen);
    EXPECT_TRUE(prompter.texts().empty());
}

TEST_F(GraphWindowsTest, everyWindowKindShowsItsCharts)
{
    // Walks each GraphKind by its integer value, up to graphKindCount.
    for (int k = 0; k < graphs::graphKindCount; ++k) {
        const auto kind = static_cast<graphs::GraphKind>(k);
        SCOPED_TRACE(app::graphWindowName(kind).toStdString());
        app::GraphWindow graph(kind, fixtureRun(), prompter, blackAndWhite);
        graph.show();
        QApplication::processEvents();
        for (const graphs::GraphChart &chart : graph.page().charts()) {
            auto *view = child<app::GraphChartView>(graph, chart.name);
            ASSERT_NE(view, nullptr);
            const QImage image = view->grab().toImage();
            EXPECT_FALSE(image.isNull());
            // A grab is in device pixels, so its size is the widget size times the ratio.
            EXPECT_EQ(image.size(), view->size() * image.devicePixelRatio());
            EXPECT_FALSE(view->chart()->series().isEmpty());
            EXPECT_NE(child<QToolButton>(graph, QStringLiteral("btnZoom") + chart.name),
                      nullptr);
        }
        test::saveScreenshot(graph, app::graphWindowName(kind));
    }
    EXPECT_TRUE(prompter.texts().empty());
}

TEST_F(GraphWindowsTest, aCutOrEmptyOutputFileIsReportedInAMessage)
{
    // The run's files in a folder of their own, the water concentrations cut or emptied.
    const QString folder = QDir::tempPath() + QStringLiteral("/keldar-cut-%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char *ext : {"cwa", "cs1"}) {
        const QString e = QString::fromLatin1(ext);
        QFile::remove(folder + QStringLiteral("/run1.") + e);
        ASSERT_TRUE(QFile::copy(test::fixture(QStringLiteral("graphs/run1.") + e),
                                folder + QStringLiteral("/run1.") + e));
    }
    const QString cwa = folder + QStringLiteral("/run1.cwa");
    const QByteArray whole = test::readAll(cwa);
    graphs::RunContext run = fixtureRun();
    run.output.runFile = folder + QStringLiteral("/run1.dum");
    // Two passes over the .cwa file: first cut to end 10 bytes before the "* End" block, then
    // emptied. Each pass must show a message naming the file.
    for (const QByteArray &bytes : {whole.left(whole.indexOf("\r\n\r\n* End") - 10), QByteArray()}) {
        QFile::remove(cwa);
        test::writeAll(cwa, bytes);
        // Clearing the messages keeps each pass's check to its own window.
        prompter.shown.clear();
        app::GraphWindow graph(graphs::GraphKind::ConcentrationTime, run, prompter, blackAndWhite);
        graph.show();
        QApplication::processEvents();
        const std::vector<QString> texts = prompter.texts();
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                [&cwa](const QString &text) { return text.contains(cwa); }))
            << bytes.size();
    }
    QDir(folder).removeRecursively();
}

TEST_F(GraphWindowsTest, legendCheckBoxesRescaleAndFollowIntoTheSedimentProfiles)
{
    app::GraphWindow graph(graphs::GraphKind::ConcentrationDistance, fixtureRun(), prompter,
                            blackAndWhite);
    graph.show();
    auto *legend = child<QListWidget>(graph, QStringLiteral("WaterlayerGraphLegend"));
    // Five profiles in the legend. Unchecking the third removes that profile from each of the
    // three sediment charts, leaving four.
    ASSERT_EQ(legend->count(), 5);
    legend->item(2)->setCheckState(Qt::Unchecked);
    for (const char *name : {"SedimentGraph1", "SedimentGraph2", "SedimentGraph3"}) {
        auto *view = child<app::GraphChartView>(graph, QString::fromLatin1(name));
        EXPECT_EQ(view->chart()->series().size(), 4) << name; // profile 3 hidden
    }
    // A right click on a legend entry offers the output times.
    bool asked = false;
    test::onNextModal<app::TfrmSelectTimestep>([&](app::TfrmSelectTimestep &dialog) {
        asked = true;
        auto *grid = child<QTableView>(dialog, QStringLiteral("grdTimesteps"));
        EXPECT_EQ(grid->model()->rowCount(), 4);
        EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(),
                  QStringLiteral("Timestep: "));
        EXPECT_EQ(grid->model()->index(3, 1).data().toString(),
                  QStringLiteral("05-01-1981 16:00:00"));
        grid->setCurrentIndex(grid->model()->index(3, 0));
        dialog.accept();
    });
    // The signal is emitted at the centre of the first entry. Choosing the fourth of four
    // timesteps relabels that entry with its time and value.
    emit legend->customContextMenuRequested(legend->visualItemRect(legend->item(0)).center());
    EXPECT_TRUE(asked);
    EXPECT_EQ(legend->item(0)->text(), QStringLiteral("05-Jan-1981 16:00:00 (0.125)"));
}

TEST_F(GraphWindowsTest, zoomMarkersAndPrinting)
{
    app::GraphWindow graph(graphs::GraphKind::MassBalanceWater, fixtureRun(), prompter,
                            blackAndWhite);
    graph.show();
    // Markers apply to the line series only, not to the areas.
    child<QCheckBox>(graph, QStringLiteral("cbxShowMarkers"))->setChecked(true);
    EXPECT_TRUE(graph.page().charts()[0].model.series.back().markersVisible); // the line
    EXPECT_FALSE(graph.page().charts()[0].model.series.front().markersVisible); // an area

    // Series 1 of chart 0 is made inactive before zooming, and the zoom copies active series only,
    // six in all.
    graph.page().setSeriesActive(0, 1, false);
    bool zoomed = false;
    test::onNextModal<app::TGraphForm>([&](app::TGraphForm &zoom) {
        zoomed = true;
        EXPECT_EQ(zoom.windowTitle(),
                  QStringLiteral(" Positive terms of mass balance of pesticide in water layer "));
        // Active series only: three areas once, the line as line, markers and legend entry.
        EXPECT_EQ(zoom.model().series.size(), 6U);
        EXPECT_TRUE(child<QCheckBox>(zoom, QStringLiteral("ChckBlackWhite"))->isChecked());
        child<QPushButton>(zoom, QStringLiteral("btnClipboard"))->click();
        zoom.reject();
    });
    child<QToolButton>(graph, QStringLiteral("btnZoomPositiveGraph"))->click();
    EXPECT_TRUE(zoomed);
    ASSERT_FALSE(prompter.texts().empty());
    EXPECT_EQ(prompter.texts().back(), QStringLiteral("Chart is copied to clipboard."));

    // Printing is only checked where no printer is installed, where it ends in a message.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        child<QPushButton>(graph, QStringLiteral("btnPrint"))->click();
        EXPECT_EQ(prompter.texts().back(), QStringLiteral("No printer installed."));
    }
}
