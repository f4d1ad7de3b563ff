/*
 * Builds the dialog that shows one graph page. It creates the page for its kind, reads the run's
 * output under a wait cursor with a progress dialog that can be cancelled, then lays out one group
 * box per chart. Each box holds its selector combos, compare and zoom buttons, a chart view and,
 * for some charts, a checkable legend list. Selector changes, legend checks, time choices and the
 * marker box change the page model and then rebuild every chart view. Printing, zooming and
 * comparing work on the page as it is at that moment.
 */
#include "app/graphs/GraphWindow.h"

#include "app/graphs/GraphChartView.h"
#include "app/graphs/GraphPrinting.h"
#include "app/graphs/TGraphForm.h"
#include "app/graphs/TfrmSelectTimestep.h"
#include "app/widgets/ErrorDisplay.h"
#include "app/widgets/WaitCursor.h"
#include "core/graphs/RunComparison.h"

#include "core/graphs/ReadProgress.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace keldar::app {
namespace {

// The legend item's data under this role is the series' index in the model. The legend skips
// series that are not in the legend, so list rows and series indices can differ.
constexpr int seriesRole = Qt::UserRole + 1;

const QString timeHint = QStringLiteral("Use right mouse button in legend") +
                         QStringLiteral("\n\r") + QStringLiteral("to select new time");

} // namespace

// Each graph kind gets its window object name; a kind outside the switch gives an empty name.
QString graphWindowName(graphs::GraphKind kind)
{
    using graphs::GraphKind;
    switch (kind) {
    case GraphKind::WaterMassFlux:
        return QStringLiteral("TfrmGraphWaterMassFlux");
    case GraphKind::WaterFluxLevel:
        return QStringLiteral("TfrmGraphWaterFluxLevelWaterBody");
    case GraphKind::ResidenceTime:
        return QStringLiteral("TfrmGraphResidenceTime");
    case GraphKind::ConcentrationTime:
        return QStringLiteral("TfrmGraphConcentrationTime");
    case GraphKind::ConcentrationDistance:
        return QStringLiteral("TfrmGraphConcInWaterbody");
    case GraphKind::Distribution:
        return QStringLiteral("TfrmGraphDistribution");
    case GraphKind::MassBalanceWater:
        return QStringLiteral("TfrmMassBalanceWL");
    case GraphKind::MassBalanceSediment:
        return QStringLiteral("TfrmGraphMassBalanceSed");
    }
    return {};
}

GraphWindow::GraphWindow(graphs::GraphKind kind, const graphs::RunContext &run,
                         Prompter &prompter, const bool &blackAndWhite, QWidget *parent)
    : QDialog(parent), m_run(run), m_prompter(prompter), m_blackAndWhite(blackAndWhite),
      m_page(graphs::GraphPage::create(kind, prompter))
{
    setObjectName(graphWindowName(kind));
    setWindowTitle(m_page->caption());
    {
        const WaitCursor busy; // restored also when reading fails
        // Large files show how far reading has come and may be cancelled; the dialog appears
        // only when reading takes a while.
        QProgressDialog progress(QStringLiteral("Reading the output files ..."),
                                 QStringLiteral("Cancel"), 0, 1000, parent);
        progress.setObjectName(QStringLiteral("dlgReadProgress"));
        progress.setWindowTitle(m_page->caption());
        progress.setWindowModality(Qt::WindowModal);
        // The dialog stays hidden unless reading lasts longer than 400 ms. With auto-reset off, it
        // does not reset itself when the value reaches the maximum.
        progress.setMinimumDuration(400);
        progress.setAutoReset(false);
        QShortcut escape(QKeySequence::Cancel, &progress); // Escape cancels as the button does
        connect(&escape, &QShortcut::activated, &progress, &QProgressDialog::cancel);
        const graphs::ReadProgress reading(
            [&progress](const QString &path, qint64 done, qint64 total) {
                progress.setLabelText(QStringLiteral("Reading ") + path + QStringLiteral(" ..."));
                // Progress is scaled to 0..1000: 250 of 1000 bytes read shows 250, and an unknown
                // total of 0 shows 0.
                progress.setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
                // Processing events lets the dialog repaint and lets Cancel or Escape take effect
                // while files are being read. The callback returns false once reading has been
                // cancelled.
                QApplication::processEvents();
                return !progress.wasCanceled();
            });
        m_page->open(m_run);
    }

    const std::size_t count = m_page->charts().size();
    // Views and legends are indexed by chart and filled in by makePanel; a chart without a
    // checkable legend keeps a null entry.
    m_views.assign(count, nullptr);
    m_legends.assign(count, nullptr);
    auto *layout = new QVBoxLayout(this);
    // Chart 0 goes on top and the remaining charts in a row beneath it, each half with stretch 1.
    if (m_page->pageLayout() == graphs::PageLayoutKind::WaterAndThreeSediment) {
        layout->addWidget(makePanel(0), 1);
        auto *row = new QHBoxLayout;
        for (std::size_t i = 1; i < count; ++i) {
            row->addWidget(makePanel(i));
        }
        layout->addLayout(row, 1);
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            layout->addWidget(makePanel(i), 1);
        }
        if (m_page->pageLayout() == graphs::PageLayoutKind::UpperHalf) {
            layout->addStretch(0);
        }
    }

    auto *bottom = new QHBoxLayout;
    m_showMarkers = new QCheckBox(QStringLiteral("Show markers"), this);
    m_showMarkers->setObjectName(QStringLiteral("cbxShowMarkers"));
    connect(m_showMarkers, &QCheckBox::toggled, this, &GraphWindow::showMarkers);
    bottom->addWidget(m_showMarkers);
    bottom->addStretch();
    auto *print = new QPushButton(QStringLiteral("&Print"), this);
    print->setObjectName(QStringLiteral("btnPrint"));
    print->setAutoDefault(false);
    connect(print, &QPushButton::clicked, this, &GraphWindow::print);
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(print);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    // A single chart gets a shorter window than several charts.
    resize(count == 1 ? QSize(1000, 560) : QSize(1000, 800));
}

GraphWindow::~GraphWindow() = default;

QWidget *GraphWindow::makePanel(std::size_t chart)
{
    graphs::GraphChart &c = m_page->charts()[chart];
    auto *box = new QGroupBox(c.groupCaption, this);
    box->setObjectName(QStringLiteral("gpb") + c.name);
    auto *boxLayout = new QVBoxLayout(box);

    auto *top = new QHBoxLayout;
    // Selectors are listed for the whole page. Only those whose chart matches this panel are shown
    // here, and their page index s is kept for select().
    for (std::size_t s = 0; s < m_page->selectors().size(); ++s) {
        const graphs::GraphSelector &selector = m_page->selectors()[s];
        if (selector.chart != chart) {
            continue;
        }
        auto *label = new QLabel(selector.label, box);
        auto *combo = new QComboBox(box);
        combo->setObjectName(selector.name);
        combo->addItems(selector.items);
        // The index is set before the signal is connected, so filling the combo triggers no
        // selection.
        combo->setCurrentIndex(selector.current);
        combo->setMinimumContentsLength(8);
        label->setBuddy(combo);
        connect(combo, &QComboBox::currentIndexChanged, this, [this, s, chart](int index) {
            // Changes made while the window refills its widgets are ignored, and so is a cleared
            // combo (index -1).
            if (m_filling || index < 0) {
                return;
            }
            // A selection may change any chart, so every view is rebuilt, but only this chart's
            // legend is refilled.
            runGuarded(m_prompter, [&] {
                m_page->select(s, index);
                rebindAll();
                refreshLegend(chart);
            });
        });
        top->addWidget(label);
        top->addWidget(combo);
        m_selectors.push_back(combo);
    }
    top->addStretch();
    if (graphs::compareChartOf(m_page->kind(), chart)) {
        auto *button = new QPushButton(QStringLiteral("Compare"), box);
        button->setObjectName(QStringLiteral("btnCompare") + c.name);
        button->setAutoDefault(false);
        // Compare buttons stay hidden until setComparisonDialogs supplies the dialogs.
        button->setVisible(m_dialogs != nullptr);
        connect(button, &QPushButton::clicked, this, [this, chart] { compare(chart); });
        top->addWidget(button);
        m_compareButtons.push_back(button);
    }
    auto *magnify = new QToolButton(box);
    magnify->setObjectName(QStringLiteral("btnZoom") + c.name);
    magnify->setText(QStringLiteral("Zoom"));
    magnify->setToolTip(QStringLiteral("Magnify: open this chart in its own window"));
    connect(magnify, &QToolButton::clicked, this, [this, chart] { zoom(chart); });
    top->addWidget(magnify);
    boxLayout->addLayout(top);

    auto *row = new QHBoxLayout;
    ChartLook look;
    // Charts with a checkable legend list show that list instead of the chart's own legend.
    look.showLegend = !c.model.legendCheckBoxes;
    auto *view = new GraphChartView(c.model, look, box);
    view->setObjectName(c.name);
    m_views[chart] = view;
    row->addWidget(view, 1);
    if (c.model.legendCheckBoxes) {
        auto *legend = new QListWidget(box);
        legend->setObjectName(c.name + QStringLiteral("Legend"));
        legend->setMaximumWidth(240);
        legend->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
        if (c.model.legendMonospace) {
            QFont mono(QStringLiteral("Courier New"));
            mono.setStyleHint(QFont::Monospace);
            legend->setFont(mono);
        }
        m_legends[chart] = legend;
        connect(legend, &QListWidget::itemChanged, this, [this, chart](QListWidgetItem *item) {
            if (!m_filling) {
                legendItemChanged(chart, item->data(seriesRole).toInt(),
                                  item->checkState() == Qt::Checked);
            }
        });
        // Choosing a new time from the legend's context menu is offered only on chart 0, and only
        // for pages with time steps.
        if (chart == 0 && m_page->hasTimeSteps()) {
            legend->setContextMenuPolicy(Qt::CustomContextMenu);
            legend->setToolTip(timeHint);
            view->setToolTip(timeHint);
            connect(legend, &QListWidget::customContextMenuRequested, this,
                    [this, chart](const QPoint &at) { legendMenu(chart, at); });
        }
        row->addWidget(legend);
        refreshLegend(chart);
    }
    boxLayout->addLayout(row, 1);
    return box;
}

void GraphWindow::refreshLegend(std::size_t chart)
{
    QListWidget *legend = m_legends[chart];
    if (legend == nullptr) {
        return;
    }
    // m_filling keeps itemChanged from treating the check states set below as user clicks.
    m_filling = true;
    legend->clear();
    const auto &series = m_page->charts()[chart].model.series;
    for (std::size_t i = 0; i < series.size(); ++i) {
        if (!series[i].inLegend) {
            continue;
        }
        auto *item = new QListWidgetItem(series[i].title, legend);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(series[i].active ? Qt::Checked : Qt::Unchecked);
        item->setData(seriesRole, static_cast<int>(i));
        // The item's text takes the series' own colour, so the list matches the lines in the
        // chart.
        item->setForeground(QColor::fromRgb(static_cast<QRgb>(series[i].rgb())));
    }
    m_filling = false;
}

void GraphWindow::rebindAll()
{
    for (GraphChartView *view : m_views) {
        view->rebind();
    }
}

void GraphWindow::legendItemChanged(std::size_t chart, int row, bool checked)
{
    runGuarded(m_prompter, [&] {
        m_page->setSeriesActive(chart, static_cast<std::size_t>(row), checked);
        rebindAll();
    });
}

void GraphWindow::legendMenu(std::size_t chart, const QPoint &at)
{
    QListWidgetItem *item = m_legends[chart]->itemAt(at);
    if (item == nullptr) {
        return;
    }
    const auto series = static_cast<std::size_t>(item->data(seriesRole).toInt());
    const auto time = selectTimestep(m_page->outputTimes(), QString(), this);
    // A cancelled dialog, or a time at or before zeroModelTime, changes nothing.
    if (!time || *time <= graphs::zeroModelTime) {
        return;
    }
    runGuarded(m_prompter, [&] {
        // Views and the legend are rebuilt only when the page accepts the new time.
        if (m_page->chooseTime(series, *time)) {
            rebindAll();
            refreshLegend(chart);
        }
    });
}

void GraphWindow::showMarkers(bool on)
{
    for (graphs::GraphChart &chart : m_page->charts()) {
        for (graphs::Series &s : chart.model.series) {
            // The residence-time window: markers on the momentary line only.
            if (s.kind == graphs::SeriesKind::Line) {
                s.markersVisible = on;
            }
        }
    }
    rebindAll();
}

void GraphWindow::zoom(std::size_t chart)
{
    const graphs::GraphChart &c = m_page->charts()[chart];
    // The zoom window runs modally on this chart's model, with this window's black-and-white
    // setting.
    TGraphForm form(c.model, m_page->zoomCaption(chart), m_run.identification,
                    c.blackAndWhiteOption, m_blackAndWhite, m_prompter, this);
    form.exec();
}

void GraphWindow::setComparisonDialogs(std::shared_ptr<ComparisonDialogs> dialogs)
{
    m_dialogs = std::move(dialogs);
    // Buttons that already exist are shown or hidden to match whether dialogs are set now.
    for (QPushButton *button : m_compareButtons) {
        button->setVisible(m_dialogs != nullptr);
    }
}

void GraphWindow::compare(std::size_t chart)
{
    if (m_dialogs == nullptr) {
        return;
    }
    // m_measured belongs to this window, so the measured files and deviation choices carry over
    // between comparisons until the window closes.
    runComparisonCycle(*m_page, chart, m_run, *m_dialogs, m_prompter, m_measured);
}

void GraphWindow::print()
{
    runGuarded(m_prompter, [&] {
        // The sheet is built again at each print, so it reflects the current selections and the
        // black-and-white flag as it is read through the reference at that moment.
        printSheet(m_prompter, sheetOf(*m_page, m_blackAndWhite), m_run.identification);
    });
}

} // namespace keldar::app
