/*
 * Draws chart models onto any QPainter device and builds the window pictures, the PDF page and the
 * printed page from them. A Sheet, usually made by sheetOf from a graph page, lists the charts
 * with their captions and hatching. paintSheetCharts arranges the charts as the window does.
 * paintPrintPage adds the frame, heading, footer and identification block around chart areas from
 * pageGeometry. Each chart is rebuilt with buildChart at the device's pixel width;
 * saveSheetPicture renders into memory and hands the finished bytes to saveGraphBytes.
 */
#include "app/graphs/GraphRender.h"

#include "core/graphs/ChartJson.h"
#include "core/graphs/PageGeometry.h"
#include "core/shell/Errors.h"
#include "core/shell/TextFiles.h"
#include "core/shell/Version.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QBuffer>
#include <QSvgGenerator>

namespace keldar::app {
namespace {

using graphs::PageLayoutKind;

// The chart areas of a picture of `area`, in the window's arrangement.
std::vector<QRect> pictureAreas(const QRect &area, PageLayoutKind layout, std::size_t charts)
{
    std::vector<QRect> rects;
    // The split layout applies only with exactly four charts; any other count is stacked. Example:
    // a 900x600 area gives a 900x300 water chart above three 300x300 sediment charts.
    if (layout == PageLayoutKind::WaterAndThreeSediment && charts == 4) {
        const int half = area.height() / 2;
        rects.emplace_back(area.left(), area.top(), area.width(), half);
        const int third = area.width() / 3;
        for (int i = 0; i < 3; ++i) {
            rects.emplace_back(area.left() + i * third, area.top() + half, third,
                               area.height() - half);
        }
        return rects;
    }
    // Zero charts still give one full-height area, so the height is never divided by zero. With
    // 600 pixels and three charts, each band is 200 high, with tops at 0, 200 and 400. The
    // remainder of the integer division stays blank at the bottom.
    const int n = static_cast<int>(std::max<std::size_t>(charts, 1));
    const int h = area.height() / n;
    for (int i = 0; i < n; ++i) {
        rects.emplace_back(area.left(), area.top() + i * h, area.width(), h);
    }
    return rects;
}

// The pixel width of the plot in `target` on `painter`'s device (thinning works per pixel).
int devicePixels(const QPainter &painter, const QRectF &target)
{
    // Uses the target's width after the painter's transform, so a scaled painter such as the 300
    // dpi PDF writer gets more pixels to thin for. The width is never below 16.
    return std::max(16, static_cast<int>(painter.transform().mapRect(target).width()));
}

} // namespace

void paintChart(QPainter &painter, const QRectF &target, const graphs::ChartModel &model,
                const ChartLook &look)
{
    // A copy, so the caller's look keeps its own pixel width.
    ChartLook own = look;
    own.pixelWidth = devicePixels(painter, target);
    QGraphicsScene scene;
    QChart *chart = buildChart(model, own).release();
    scene.addItem(chart); // the scene owns it from here
    // Lay the chart out at screen size and scale it into the target, so fonts keep their size
    // relative to the chart on any device.
    const double scale = std::max(1.0, target.width() / 1000.0);
    // Example: a target 3000 units wide gives scale 3 and a layout 1000 wide that is drawn three
    // times larger. Targets up to 1000 wide are laid out at their own size.
    const QSizeF logical(target.width() / scale, target.height() / scale);
    chart->resize(logical);
    scene.setSceneRect(QRectF(QPointF(0, 0), logical));
    // The scene and the chart it owns are destroyed on return, after the drawing is already on the
    // painter's device.
    scene.render(&painter, target, scene.sceneRect(), Qt::IgnoreAspectRatio);
}

Sheet sheetOf(const graphs::GraphPage &page, bool blackAndWhite)
{
    Sheet sheet;
    sheet.jobTitle = page.printTitle();
    sheet.heading = page.printHeading();
    sheet.layout = page.pageLayout();
    for (std::size_t i = 0; i < page.charts().size(); ++i) {
        const graphs::GraphChart &chart = page.charts()[i];
        // A chart is hatched only when black and white is asked for and the chart offers it. The
        // model pointer points into the page, so the sheet depends on the page's charts staying in
        // place.
        sheet.charts.push_back(
            {&chart.model, page.printCaption(i), blackAndWhite && chart.blackAndWhiteOption});
    }
    return sheet;
}

void paintSheetCharts(QPainter &painter, const QRect &area, const Sheet &sheet)
{
    const auto rects = pictureAreas(area, sheet.layout, sheet.charts.size());
    for (std::size_t i = 0; i < sheet.charts.size() && i < rects.size(); ++i) {
        // Each chart gets a fresh look, so only the caption and the hatching come from the sheet.
        ChartLook look;
        look.title = sheet.charts[i].caption;
        look.blackAndWhite = sheet.charts[i].blackAndWhite;
        paintChart(painter, rects[i], *sheet.charts[i].model, look);
    }
}

void paintIdentification(QPainter &painter, const QFont &font, int x0,
                         const std::array<int, 3> &rowTops, const graphs::RunIdentification &run)
{
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetrics fm(font, painter.device());
    // The identification block: three rows of label and value pairs.
    const QStringList leftLabels = {QStringLiteral("Project"), QStringLiteral("RunID"),
                                    QStringLiteral("Substance")};
    const QStringList rightLabels = {QStringLiteral("Location"), QStringLiteral("Water body"),
                                     QStringLiteral("Crop")};
    const QStringList leftValues = {QStringLiteral(": ") + run.project,
                                    QStringLiteral(": ") + run.runId,
                                    QStringLiteral(": ") + run.substance};
    const QStringList rightValues = {QStringLiteral(": ") + run.location,
                                     QStringLiteral(": ") + run.waterBody,
                                     QStringLiteral(": ") + run.crop};
    // The widest text of each column decides, through idBlockColumns, where the next column
    // starts.
    const auto widest = [&](const QStringList &texts) {
        int w = 0;
        for (const QString &t : texts) {
            w = std::max(w, fm.horizontalAdvance(t));
        }
        return w;
    };
    const graphs::IdBlockColumns c = graphs::idBlockColumns(
        x0, widest(leftLabels), widest(leftValues), widest(rightLabels));
    for (int row = 0; row < 3; ++row) {
        // drawText at a point places the baseline there, so the ascent is added to turn each row's
        // top into its baseline.
        const int y = rowTops[std::size_t(row)] + fm.ascent();
        painter.drawText(c.leftLabel, y, leftLabels[row]);
        painter.drawText(c.leftValue, y, leftValues[row]);
        painter.drawText(c.rightLabel, y, rightLabels[row]);
        painter.drawText(c.rightValue, y, rightValues[row]);
    }

    painter.restore();
}

void paintPrintPage(QPainter &painter, const QRect &paper, const Sheet &sheet,
                    const graphs::RunIdentification &run, const QDateTime &printedAt)
{
    const int W = paper.width();
    const int H = paper.height();
    painter.save();
    // From here on, coordinates are relative to the paper's corner; the restore at the end undoes
    // this together with the font and pen changes.
    painter.translate(paper.topLeft());

    QFont headingFont(QStringLiteral("Arial"), 10);
    headingFont.setBold(true);
    painter.setFont(headingFont);
    // The heading font's line height sizes the heading band that pageGeometry lays out.
    const int headingHeight = QFontMetrics(headingFont, painter.device()).height();
    const graphs::PageGeometry g = graphs::pageGeometry(W, H, headingHeight, sheet.layout);

    painter.setBrush(Qt::white);
    // The frame and the heading and footer rules use a 4-unit pen; the text afterwards is drawn
    // with a plain black pen.
    painter.setPen(QPen(Qt::black, 4));
    painter.drawRect(QRect(QPoint(g.frame.left, g.frame.top), QPoint(g.frame.right, g.frame.bottom)));
    painter.drawLine(g.left, g.headingLine, g.right, g.headingLine);
    painter.drawLine(g.left, g.footerLine, g.right, g.footerLine);
    painter.setPen(Qt::black);
    painter.drawText(QRect(QPoint(g.heading.left, g.heading.top),
                           QPoint(g.heading.right, g.heading.bottom)),
                     Qt::AlignCenter, sheet.heading);

    const QFont small(QStringLiteral("Arial"), 8);
    painter.setFont(small);
    const QFontMetrics fm(small, painter.device());
    const int h = fm.height();
    const int textRight = g.right - 5;
    // Footer text is right-aligned 5 units inside the right edge, on the row footerRowY gives for
    // the paper height.
    const auto rightAligned = [&](int row, const QString &text) {
        const int y = graphs::footerRowY(H, h, row);
        painter.drawText(QRect(g.left, y, textRight - g.left, h), Qt::AlignRight | Qt::AlignTop,
                         text);
    };
    // Footer row 1 holds the print time and row 2 the model and GUI versions. The identification
    // block fills rows 1 to 3 from the left edge.
    rightAligned(1, printedAt.toString(QStringLiteral("dd-MM-yyyy hh:mm:ss")));
    rightAligned(2, shell::modelVersionText() + QStringLiteral(" and ") + shell::guiVersionText());

    if (sheet.identification) {
        paintIdentification(painter, small, g.left,
                            {graphs::footerRowY(H, h, 1), graphs::footerRowY(H, h, 2),
                             graphs::footerRowY(H, h, 3)},
                            run);
    }

    // Charts and areas are paired by index, and the shorter list limits how many charts are drawn.
    for (std::size_t i = 0; i < sheet.charts.size() && i < g.charts.size(); ++i) {
        const graphs::PageRect &r = g.charts[i];
        ChartLook look;
        look.title = sheet.charts[i].caption;
        look.blackAndWhite = sheet.charts[i].blackAndWhite;
        paintChart(painter, QRectF(r.left, r.top, r.width(), r.height()), *sheet.charts[i].model,
                   look);
    }
    painter.restore();
}

QString chartSavedMessage(const QString &file)
{
    // The spaces inside the quotes are part of the message.
    return QStringLiteral("Chart saved to \" ") + file + QStringLiteral(" \"");
}

QString withPictureSuffix(const QString &path, const QString &suffix)
{
    const QFileInfo info(path);
    // completeBaseName drops only the last extension, and the directory is kept: "out/a.b.wmf"
    // with "bmp" gives "out/a.b.bmp".
    return info.dir().filePath(info.completeBaseName() + QLatin1Char('.') + suffix);
}

bool mayReplacePicture(Prompter &prompter, const QString &file, const QString &asked)
{
    // A name the file dialog already confirmed is not asked about a second time. When the question
    // is asked, its default answer is No.
    if (file == asked || !QFileInfo::exists(file)) {
        return true;
    }
    return prompter.ask(MessageKind::Confirmation,
                        QLatin1Char('\'') + file +
                            QStringLiteral("' already exists. Do you want to replace it?"),
                        {Button::Yes, Button::No}, Button::No) == Button::Yes;
}

bool saveGraphPicture(const graphs::GraphPage &page, const graphs::RunIdentification &run,
                      const QString &path, QSize size, bool blackAndWhite, QString &error)
{
    // The extension check ignores case, so ".JSON" also saves the page's data as JSON instead of a
    // picture.
    if (QFileInfo(path).suffix().toLower() == QLatin1String("json")) {
        return graphs::saveGraphBytes(path, graphs::graphPageToJson(page), error);
    }
    Sheet sheet = sheetOf(page, blackAndWhite);
    return saveSheetPicture(sheet, run, path, size, error);
}

bool saveSheetPicture(const Sheet &sheet, const graphs::RunIdentification &run,
                      const QString &path, QSize size, QString &error)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix is lower-cased, so ".PNG" and ".png" are treated alike.
    const bool bitmap = suffix == QLatin1String("png") || suffix == QLatin1String("bmp");
    if (!bitmap && suffix != QLatin1String("svg") && suffix != QLatin1String("pdf")) {
        error = QStringLiteral("Unknown picture type '") + suffix +
                QStringLiteral("': use .png, .bmp, .svg, .pdf or .json");
        return false;
    }
    // The picture is made in memory first; only a complete one replaces the file.
    QByteArray bytes;
    QBuffer file(&bytes);
    file.open(QIODevice::WriteOnly);
    const QRect area(QPoint(0, 0), size);
    if (bitmap) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            paintSheetCharts(painter, area, sheet);
        }
        // Any bitmap suffix other than bmp that reaches here is png.
        if (!image.save(&file, suffix == QLatin1String("bmp") ? "BMP" : "PNG")) {
            error = QStringLiteral("Cannot write the picture '") + path + QLatin1Char('\'');
            return false;
        }
    } else if (suffix == QLatin1String("svg")) {
        // The size and the view box are the same rectangle, so one SVG unit is one pixel of the
        // layout the charts were drawn for.
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        svg.setViewBox(area);
        svg.setTitle(sheet.heading);
        // This painter ends the SVG document when it goes out of scope at the end of the branch,
        // before the buffer is closed.
        QPainter painter(&svg);
        paintSheetCharts(painter, area, sheet);
    } else {
        QPdfWriter pdf(&file);
        pdf.setTitle(sheet.jobTitle);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        // At 300 dpi an A4 landscape page is about 3508 by 2480 units with zero margins, so
        // paintChart lays charts out at a fraction of that size and scales them up.
        pdf.setResolution(300);
        QPainter painter(&pdf);
        paintPrintPage(painter, QRect(QPoint(0, 0), QSize(pdf.width(), pdf.height())), sheet, run,
                       QDateTime::currentDateTime());
    }
    file.close();
    // Nothing is written to the path before this call, so a failed render leaves any existing file
    // as it was.
    return graphs::saveGraphBytes(path, bytes, error);
}

} // namespace keldar::app
