/*
 * Implements the zoom window of one chart. It copies the source chart's settings without its
 * series, lets graphs::appendZoomCopies add the copies it records in m_copies, and shows the
 * result in a GraphChartView with mouse zoom. "Show markers" and "Options" change m_model through
 * showCopyMarkers or the options dialog, then rebind the view. One painting routine, paintPicture,
 * serves the clipboard image, bitmap files and both kinds of SVG; printing passes the same model
 * to printSheet as a one-chart sheet.
 */
#include "app/graphs/TGraphForm.h"

#include "app/graphs/GraphChartView.h"
#include "app/graphs/GraphPrinting.h"
#include "app/graphs/GraphRender.h"
#include "app/graphs/TFrmAxisOptions.h"
#include "app/widgets/ErrorDisplay.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSvgGenerator>
#include <QVBoxLayout>

namespace keldar::app {
namespace {

// saveAs maps the chosen filter by its position: 0 is SVG with the block, 1 is bitmap, 2 is SVG of
// the chart alone. The first and third share a pattern, so only the full text tells them apart.
const QString saveFilter =
    QStringLiteral("SVG files (*.svg);;Bitmap files (*.bmp);;SVG of the chart alone (*.svg)");

} // namespace

TGraphForm::TGraphForm(const graphs::ChartModel &source, const QString &caption,
                       graphs::RunIdentification run, bool offerBlackAndWhite, bool blackAndWhite,
                       Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_prompter(prompter), m_run(std::move(run))
{
    setObjectName(QStringLiteral("TGraphForm"));
    setWindowTitle(caption);
    m_model = source;
    // The copy keeps no series; only the ones appendZoomCopies adds below appear.
    m_model.series.clear();
    m_model.legendVisible = true;
    m_model.legendCheckBoxes = false;
    // A non-empty top axis title selects the depth-profile layout: the top axis is shown, the
    // bottom axis hidden and the left axis inverted. Otherwise only the top axis is hidden.
    if (!source.top.title.isEmpty()) { // a depth profile: values on the top axis
        m_model.bottom.visible = false;
        m_model.top.visible = true;
        m_model.left.inverted = true;
    } else {
        m_model.top.visible = false;
    }
    graphs::appendZoomCopies(source, m_model, m_copies);

    ChartLook look;
    look.legendBottom = true;
    m_view = new GraphChartView(m_model, look, this);
    m_view->setObjectName(QStringLiteral("ZoomGraph"));
    m_view->enableMouseZoom(m_model);
    m_view->setToolTip(QStringLiteral("Drag a rectangle with the left mouse button to zoom in; "
                                      "click the right mouse button to zoom out"));

    m_markers = new QCheckBox(QStringLiteral("Show markers"), this);
    m_markers->setObjectName(QStringLiteral("ChckMarkers"));
    // The box starts checked when any copied line's legend series shows markers. showCopyMarkers
    // then applies that state with the default thinning (100 percent, size 4) so all copies agree.
    bool markersShown = false;
    for (const graphs::LineCopies &c : m_copies) {
        markersShown = markersShown || m_model.series[c.legend].markersVisible;
    }
    m_markers->setChecked(markersShown);
    graphs::showCopyMarkers(m_model, m_copies, markersShown, m_percentage, m_markerSize);
    m_view->rebind();
    connect(m_markers, &QCheckBox::toggled, this, &TGraphForm::showMarkers);
    m_blackAndWhite = new QCheckBox(QStringLiteral("Print color area's B/W"), this);
    m_blackAndWhite->setObjectName(QStringLiteral("ChckBlackWhite"));
    m_blackAndWhite->setToolTip(QStringLiteral("Print color area's black and white"));
    m_blackAndWhite->setChecked(blackAndWhite);
    m_blackAndWhite->setVisible(offerBlackAndWhite);

    auto *row = new QHBoxLayout;
    row->addWidget(m_markers);
    row->addWidget(m_blackAndWhite);
    row->addStretch();
    connect(addGraphButton(row, QStringLiteral("btnOptions"), QStringLiteral("&Options..."), this),
            &QPushButton::clicked, this, &TGraphForm::options);
    connect(addGraphButton(row, QStringLiteral("btnSaveAs"), QStringLiteral("&Save as ..."), this),
            &QPushButton::clicked, this, &TGraphForm::saveAs);
    connect(addGraphButton(row, QStringLiteral("btnClipboard"), QStringLiteral("&Clipboard"), this),
            &QPushButton::clicked, this, &TGraphForm::copyToClipboard);
    connect(addGraphButton(row, QStringLiteral("btnPrint"), QStringLiteral("&Print"), this),
            &QPushButton::clicked, this, &TGraphForm::print);
    connect(addGraphButton(row, QStringLiteral("btnClose"), QStringLiteral("&Close"), this),
            &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addLayout(row);
    resize(1000, 700);
}

bool TGraphForm::blackAndWhite() const
{
    // Uses isHidden rather than isVisible, so the answer does not depend on whether the window is
    // on screen. When black and white is not offered, the hidden box always gives false.
    return !m_blackAndWhite->isHidden() && m_blackAndWhite->isChecked();
}

void TGraphForm::showMarkers(bool on)
{
    graphs::showCopyMarkers(m_model, m_copies, on, m_percentage, m_markerSize);
    m_view->rebind();
}

void TGraphForm::options()
{
    // The result is not checked: the view is rebound either way, and the percentage and size come
    // back even after Cancel. true marks the zoom window's X axis as taking no default range.
    editChartOptions(m_model, m_view->shownRanges(), m_percentage, m_markerSize, true, m_prompter,
                     this);
    // Markers are reapplied only while shown, so a new percentage or size takes effect at once.
    if (m_markers->isChecked()) {
        graphs::showCopyMarkers(m_model, m_copies, true, m_percentage, m_markerSize);
    }
    m_view->rebind();
    m_view->keepRangesForZoomOut();
}

void TGraphForm::paintPicture(QPainter &painter, QSize size, const QFont &font, bool block) const
{
    ChartLook look;
    look.title = block ? windowTitle() : QString();
    look.boldTitle = true;
    look.legendBottom = true;
    look.blackAndWhite = blackAndWhite();
    // The chart is always drawn at the view's size from the origin; `size` only positions the
    // identification block below it.
    paintChart(painter, QRectF(QPointF(0, 0), QSizeF(m_view->size())), m_model, look);
    // The three row positions step up from lastRowBottom by text heights. With a height of 700 and
    // a text height of 19, they are 627, 646 and 665.
    if (block) { // the identification block, its last row 16 pixels above the lower edge
        const int textHeight = QFontMetrics(font).height();
        const int lastRowBottom = size.height() - 16;
        paintIdentification(painter, font, 0,
                            {lastRowBottom - 3 * textHeight, lastRowBottom - 2 * textHeight,
                             lastRowBottom - textHeight},
                            m_run);
    }
}

QImage TGraphForm::picture() const
{
    const QFont font(QStringLiteral("Arial"), 12);
    const QSize chartSize = m_view->size();
    // Four text heights below the chart leave room for the three block rows and the lower margin.
    QImage image(chartSize.width(), chartSize.height() + 4 * QFontMetrics(font).height(),
                 QImage::Format_ARGB32_Premultiplied);
    // A freshly constructed QImage holds uninitialized data, so it is filled white before
    // painting.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintPicture(painter, image.size(), font, true);
    return image;
}

bool TGraphForm::savePicture(const QString &path, PictureType type)
{
    QByteArray bytes;
    QString target;
    QBuffer buffer(&bytes);
    // The picture is built in memory first, and only saveGraphBytes writes the file; its error
    // text goes to the prompter.
    buffer.open(QIODevice::WriteOnly);
    if (type == PictureType::Bitmap) {
        target = withPictureSuffix(path, QStringLiteral("bmp"));
        picture().save(&buffer, "BMP");
    } else {
        target = withPictureSuffix(path, QStringLiteral("svg"));
        // Only the full SVG gets the caption, the block and eight extra text heights at size 15.
        // The chart-only SVG is exactly the view's size.
        const bool block = type == PictureType::Vector;
        const QFont font(QStringLiteral("Arial"), 15);
        const QSize chartSize = m_view->size();
        const QSize size(chartSize.width(),
                         chartSize.height() + (block ? 8 * QFontMetrics(font).height() : 0));
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(windowTitle());
        // The painter ends when it leaves scope at the end of this branch, so the SVG is complete
        // before buffer.close.
        QPainter painter(&svg);
        paintPicture(painter, size, font, block);
    }
    buffer.close();
    QString error;
    if (!saveGraphBytes(target, bytes, error)) {
        m_prompter.tell(MessageKind::Error, error);
        return false;
    }
    m_prompter.tell(MessageKind::Information, chartSavedMessage(target));
    return true;
}

void TGraphForm::saveAs()
{
    QString selected;
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save graph as bitmap"),
                                                      QString(), saveFilter, &selected);
    if (path.isEmpty()) {
        return;
    }
    // The selected filter's position picks the type. An unmatched filter gives -1 and falls
    // through to the SVG with the block.
    const qsizetype type = saveFilter.split(QStringLiteral(";;")).indexOf(selected);
    const PictureType picture = type == 1   ? PictureType::Bitmap
                                : type == 2 ? PictureType::VectorChartOnly
                                            : PictureType::Vector;
    // The check for an existing file uses the name with the suffix savePicture will write, not the
    // path as typed.
    const QString target = withPictureSuffix(
        path, picture == PictureType::Bitmap ? QStringLiteral("bmp") : QStringLiteral("svg"));
    if (!mayReplacePicture(m_prompter, target, path)) {
        return;
    }
    // runGuarded reports anything the save throws; savePicture reports its own write failures.
    runGuarded(m_prompter, [&] { savePicture(path, picture); });
}

void TGraphForm::copyToClipboard()
{
    // This is the same image as a bitmap file: the chart, titled with the caption, with the
    // identification block below.
    QApplication::clipboard()->setImage(picture());
    m_prompter.tell(MessageKind::Information, QStringLiteral("Chart is copied to clipboard."));
}

Sheet TGraphForm::sheet() const
{
    Sheet sheet;
    sheet.jobTitle = windowTitle();
    sheet.heading = windowTitle();
    // The sheet holds a pointer to m_model, so it must not outlive this window.
    sheet.charts.push_back({&m_model, windowTitle(), blackAndWhite()});
    return sheet;
}

void TGraphForm::print()
{
    printSheet(m_prompter, sheet(), m_run);
}

} // namespace keldar::app
