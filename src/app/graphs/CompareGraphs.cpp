/*
 * Builds the two comparison dialogs, each showing two charts stacked in group boxes. The
 * constructor rebuilds each source chart through `prepared`, which keeps its look and axes but
 * replaces the series with the zoom copies recorded in `m_copies`, and gives each chart a view, a
 * "Show markers" box and an options button. A subclass constructor adds its own controls to the
 * per-chart rows or to an extra row and then must call `finishLayout`, which adds the save,
 * clipboard, print and close buttons and the window layout. Every change edits a model in
 * `m_charts` and then rebinds its view. Saving, the clipboard and printing all draw from the
 * `Sheet` built by `sheet`.
 */
#include "app/graphs/CompareGraphs.h"

#include "app/graphs/GraphChartView.h"
#include "app/graphs/GraphPrinting.h"
#include "app/graphs/TFrmAxisOptions.h"
#include "app/widgets/ErrorDisplay.h"
#include "core/graphs/MeasuredGraphs.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldar::app {
namespace {

// A comparison chart: the look and axes of `source` with an ordinary legend, each line series
// as its three copies (line, markers, legend entry).
graphs::ChartModel prepared(const graphs::ChartModel &source,
                            std::vector<graphs::LineCopies> &copies)
{
    // The whole source is copied and then its series are dropped, so only the copies appended
    // below remain.
    graphs::ChartModel model = source;
    model.series.clear();
    model.legendVisible = true;
    model.legendCheckBoxes = false;
    // The title is cleared because the group box caption already names the chart.
    model.title.clear();
    // `copies` receives indices into `model.series`; `anyLineMarkers` uses them as indices.
    graphs::appendZoomCopies(source, model, copies);
    return model;
}

bool anyLineMarkers(const graphs::ChartModel &model, const std::vector<graphs::LineCopies> &copies)
{
    // Only the first line's legend copy decides. With no line series, `copies` is empty and the
    // box starts unchecked.
    return !copies.empty() && model.series[copies.front().legend].markersVisible;
}

} // namespace

CompareWindow::CompareWindow(const graphs::ComparisonCaptions &captions,
                             const graphs::ChartModel &first, const graphs::ChartModel &second,
                             bool, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_prompter(prompter), m_captions(captions)
{
    m_charts[0] = prepared(first, m_copies[0]);
    m_charts[1] = prepared(second, m_copies[1]);
    setWindowTitle(captions.window);
    const std::array<QString, 2> boxNames = {QStringLiteral("gpbMainChart"),
                                             QStringLiteral("gpbCompareChart")};
    const std::array<QString, 2> groupTitles = {captions.main, captions.comparison};
    // Object names take n + 1, so the first chart gets "Chart1" and "cbxShowMarkers1", and the
    // second gets "…2".
    for (std::size_t n = 0; n < 2; ++n) {
        m_boxes[n] = new QGroupBox(groupTitles[n], this);
        m_boxes[n]->setObjectName(boxNames[n]);
        auto *boxLayout = new QVBoxLayout(m_boxes[n]);
        // Default look: 800 pixels wide, in colour, with the legend shown beside the plot.
        ChartLook look;
        m_views[n] = new GraphChartView(m_charts[n], look, m_boxes[n]);
        m_views[n]->setObjectName(QStringLiteral("Chart") + QString::number(n + 1));
        boxLayout->addWidget(m_views[n], 1);
        m_chartRows[n] = new QHBoxLayout;
        m_markers[n] = new QCheckBox(QStringLiteral("Show markers"), m_boxes[n]);
        m_markers[n]->setObjectName(QStringLiteral("cbxShowMarkers") + QString::number(n + 1));
        // The checkbox starts in the state the model already has. The markers are then applied to
        // every copy with the current percentage and marker size, and the view is rebound so it
        // shows them.
        const bool markers = anyLineMarkers(m_charts[n], m_copies[n]);
        m_markers[n]->setChecked(markers);
        graphs::showCopyMarkers(m_charts[n], m_copies[n], markers, m_percentage, m_markerSize);
        m_views[n]->rebind();
        // `n` is captured by value so each box acts on its own chart.
        connect(m_markers[n], &QCheckBox::toggled, this,
                [this, n](bool on) { showMarkers(n, on); });
        m_chartRows[n]->addWidget(m_markers[n]);
        auto *options = new QPushButton(QStringLiteral("&Options..."), m_boxes[n]);
        options->setObjectName(QStringLiteral("btnOptions") + QString::number(n + 1));
        // Without this, Enter in the dialog could press the first Options button as the default.
        options->setAutoDefault(false);
        connect(options, &QPushButton::clicked, this, [this, n] { this->options(n); });
        m_chartRows[n]->addWidget(options);
        boxLayout->addLayout(m_chartRows[n]);
    }
}

// The stretch comes after any controls a subclass already put into the chart rows, so those
// controls stay at the left. Call it once, at the end of the subclass constructor.
void CompareWindow::finishLayout(const QString &saveFilter, QHBoxLayout *extra)
{
    m_saveFilter = saveFilter;
    for (QHBoxLayout *row : m_chartRows) {
        row->addStretch();
    }
    // With a subclass row, the stretch falls between its boxes and the buttons, which pushes the
    // buttons to the right.
    auto *buttons = extra != nullptr ? extra : new QHBoxLayout;
    buttons->addStretch();
    connect(
        addGraphButton(buttons, QStringLiteral("btnSaveAs"), QStringLiteral("&Save as ..."), this),
        &QPushButton::clicked, this, &CompareWindow::saveAs);
    connect(
        addGraphButton(buttons, QStringLiteral("btnClipboard"), QStringLiteral("&Clipboard"), this),
        &QPushButton::clicked, this, &CompareWindow::copyToClipboard);
    connect(addGraphButton(buttons, QStringLiteral("btnPrint"), QStringLiteral("&Print"), this),
            &QPushButton::clicked, this, &CompareWindow::print);
    connect(addGraphButton(buttons, QStringLiteral("btnClose"), QStringLiteral("&Close"), this),
            &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_boxes[0], 1);
    layout->addWidget(m_boxes[1], 1);
    layout->addLayout(buttons);
    resize(1000, 800);
}

void CompareWindow::rebind(std::size_t n)
{
    m_views[n]->rebind();
}

void CompareWindow::rebindAll()
{
    rebind(0);
    rebind(1);
}

void CompareWindow::showMarkers(std::size_t n, bool on)
{
    graphs::showCopyMarkers(m_charts[n], m_copies[n], on, m_percentage, m_markerSize);
    rebind(n);
}

// Percentage and marker size are shared by both charts. After the dialog, every chart whose "Show
// markers" box is checked gets its markers re-applied with the current values, and both views are
// rebound.
void CompareWindow::options(std::size_t n)
{
    editChartOptions(m_charts[n], m_views[n]->shownRanges(), m_percentage, m_markerSize, false,
                     m_prompter, this);
    for (std::size_t i = 0; i < 2; ++i) {
        if (m_markers[i]->isChecked()) {
            graphs::showCopyMarkers(m_charts[i], m_copies[i], true, m_percentage, m_markerSize);
        }
    }
    rebindAll();
}

// `titled` adds the two captions to the sheet; `picture`, `saveCharts` and `print` all pass true.
Sheet CompareWindow::sheet(bool titled) const
{
    Sheet sheet;
    // The prefixes are joined without a space: a window titled "Run A" gives "Comp.Run A".
    sheet.jobTitle = QStringLiteral("Comp.") + windowTitle();
    sheet.heading = QStringLiteral("Comparison for") + windowTitle();
    sheet.layout = graphs::PageLayoutKind::TwoCharts;
    sheet.identification = false;
    sheet.charts = {{&m_charts[0], titled ? m_captions.main : QString(), false},
                    {&m_charts[1], titled ? m_captions.comparison : QString(), false}};
    return sheet;
}

QImage CompareWindow::picture() const
{
    // The size is the first view's width by both views' heights plus four 12-point Arial text
    // heights. For views of 600×300 and 600×250 and a text height of 18, that is 600×622.
    const int textHeight = QFontMetrics(QFont(QStringLiteral("Arial"), 12)).height();
    const QSize size(m_views[0]->width(),
                     m_views[0]->height() + m_views[1]->height() + 4 * textHeight);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSheetCharts(painter, QRect(QPoint(0, 0), size), sheet(true));
    return image;
}

bool CompareWindow::saveCharts(const QString &path, bool separately)
{
    // ".bmp" and ".png" keep the path. A path without a suffix gets "svg" through
    // `withPictureSuffix`. Any other suffix also goes through `withPictureSuffix` with "svg".
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QString target =
        suffix == QLatin1String("bmp") || suffix == QLatin1String("png") || suffix.isEmpty()
            ? (suffix.isEmpty() ? withPictureSuffix(path, QStringLiteral("svg")) : path)
            : withPictureSuffix(path, QStringLiteral("svg"));
    const int textHeight = QFontMetrics(QFont(QStringLiteral("Arial"), 12)).height();
    const QSize both(m_views[0]->width(),
                     m_views[0]->height() + m_views[1]->height() + 4 * textHeight);
    QString error;
    if (!separately) {
        // The combined sheet uses the same size as `picture`. A failure shows the error and
        // returns false; a success is confirmed.
        if (!saveSheetPicture(sheet(true), {}, target, both, error)) {
            m_prompter.tell(MessageKind::Error, error);
            return false;
        }
        m_prompter.tell(MessageKind::Information, chartSavedMessage(target));
        return true;
    }
    const QFileInfo info(target);
    for (std::size_t n = 0; n < 2; ++n) {
        // Each file goes in the target's directory with "1" or "2" in front of its name:
        // "/out/c.svg" gives "/out/1c.svg" and "/out/2c.svg".
        const QString file = info.dir().filePath(QString::number(n + 1) + info.fileName());
        // Declining to replace skips only this chart; the loop goes on to the other one.
        if (!mayReplacePicture(m_prompter, file, QString())) {
            continue;
        }
        Sheet one;
        one.identification = false;
        one.charts = {{&m_charts[n], QString(), false}};
        // A single chart is saved without a caption, at the size of its own view.
        if (!saveSheetPicture(one, {}, file, m_views[n]->size(), error)) {
            m_prompter.tell(MessageKind::Error, error);
            // A failure on the first file returns before the second file is tried.
            return false;
        }
        m_prompter.tell(MessageKind::Information, chartSavedMessage(file));
    }
    return true;
}

void CompareWindow::saveAs()
{
    QString selected;
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save graph as bitmap"),
                                                      QString(), m_saveFilter, &selected);
    if (path.isEmpty()) {
        return;
    }
    // The index of the chosen filter decides the suffix: 0 gives svg and 1 gives bmp. For any
    // other index, including -1 when nothing matches, the path is kept as typed.
    const QStringList filters = m_saveFilter.split(QStringLiteral(";;"));
    const qsizetype type = filters.indexOf(selected);
    QString target = path;
    if (type == 0) {
        target = withPictureSuffix(path, QStringLiteral("svg"));
    } else if (type == 1) {
        target = withPictureSuffix(path, QStringLiteral("bmp"));
    }
    // Only a third filter starting with "Separate" (the one in `TCompareGraph`) saves one file per
    // chart. The measurements window's "All files (*)" saves one combined file under the typed
    // path.
    const bool separately = type == 2 && selected.startsWith(QLatin1String("Separate"));
    // In the separate case, replacement is asked per file inside `saveCharts`.
    if (!separately && !mayReplacePicture(m_prompter, target, path)) {
        return;
    }
    runGuarded(m_prompter, [&] { saveCharts(target, separately); });
}

void CompareWindow::copyToClipboard()
{
    // The clipboard gets the same composed picture, with captions, that a combined save writes.
    QApplication::clipboard()->setImage(picture());
    m_prompter.tell(MessageKind::Information, QStringLiteral("Charts were copied to clipboard."));
}

void CompareWindow::print()
{
    runGuarded(m_prompter, [&] { printSheet(m_prompter, sheet(true), {}); });
}

// ---- TCompareGraph ----------------------------------------------------------------------

TCompareGraph::TCompareGraph(const graphs::RunComparison &comparison, Prompter &prompter,
                             QWidget *parent)
    : CompareWindow(comparison.captions, comparison.main, comparison.comparison,
                    comparison.depthMode, prompter, parent)
{
    setObjectName(QStringLiteral("TCompareGraph"));
    auto *extra = new QHBoxLayout;
    auto *scale = new QCheckBox(QStringLiteral("Scale Axis"), this);
    scale->setObjectName(QStringLiteral("cbxScaleAxis"));
    connect(scale, &QCheckBox::toggled, this, &TCompareGraph::scaleAxis);
    extra->addWidget(scale);
    // The third filter begins with "Separate", which `saveAs` checks to save each chart to its own
    // file.
    finishLayout(QStringLiteral("SVG files (*.svg);;Bitmap files (*.bmp);;"
                                "Separate as SVG files (*.svg)"),
                 extra);
}

void TCompareGraph::scaleAxis(bool on)
{
    if (on) {
        // Legend titles are padded only when the box is switched on. Switching it off only turns
        // off the fixed-width font.
        graphs::padLegendTitles(m_charts[0], m_charts[1]);
    }
    m_charts[0].legendMonospace = on;
    m_charts[1].legendMonospace = on;
    rebindAll();
}

// ---- TCompareMeasurementsGraph -----------------------------------------------------------

TCompareMeasurementsGraph::TCompareMeasurementsGraph(const graphs::MeasuredComparison &comparison,
                                                     bool showWaterDeviation,
                                                     bool showSedimentDeviation, Prompter &prompter,
                                                     QWidget *parent)
    : CompareWindow(comparison.captions, comparison.water, comparison.sediment,
                    comparison.depthMode, prompter, parent)
{
    setObjectName(QStringLiteral("TCompareMeasurementsGraph"));
    // This replaces the box names set by the base constructor.
    m_boxes[0]->setObjectName(QStringLiteral("gpbConcWaterChart"));
    m_boxes[1]->setObjectName(QStringLiteral("gpbConcSedimentChart"));
    const std::array<bool, 2> initial = {showWaterDeviation, showSedimentDeviation};
    for (std::size_t n = 0; n < 2; ++n) {
        auto *box = new QCheckBox(QStringLiteral("Show standard deviation"), m_boxes[n]);
        box->setObjectName(QStringLiteral("cbxStandardDeviation") + QString::number(n + 1));
        box->setChecked(initial[n]);
        connect(box, &QCheckBox::toggled, this, [this, n](bool on) { showDeviation(n, on); });
        // The box joins the chart's row before `finishLayout` appends the stretch, so it sits
        // beside "Show markers" and Options.
        chartRow(n)->addWidget(box);
        // `setChecked` ran before the connect, so no signal fired. The initial state is applied
        // here so the chart matches the box.
        showDeviation(n, initial[n]);
    }
    finishLayout(QStringLiteral("SVG files (*.svg);;Bitmap files (*.bmp);;All files (*)"), nullptr);
}

void TCompareMeasurementsGraph::showDeviation(std::size_t n, bool on)
{
    graphs::showStandardDeviation(m_charts[n], on);
    rebind(n);
}

} // namespace keldar::app
