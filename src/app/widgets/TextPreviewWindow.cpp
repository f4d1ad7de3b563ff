/*
 * Turns stored report text into lines, shows them, prints them and saves them as text or PDF.
 * textLines splits the text. printTextPages lays the lines out, split by wrapLine, for both the
 * print preview and saveTextAsPdf. saveTextAsPdf builds the PDF in memory and hands the bytes to
 * shell::commitFile. TextPreviewWindow keeps the text as given in m_text for printing and saving,
 * and shows only its joined lines; its buttons run through runGuarded so errors reach the user.
 */
#include "app/widgets/TextPreviewWindow.h"

#include "app/widgets/ErrorDisplay.h"
#include "core/shell/Errors.h"
#include "core/shell/TextFiles.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QBuffer>
#include <QVBoxLayout>

namespace keldar::app {

namespace {

QFont reportFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(10);
    return font;
}

QPageLayout reportPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter);
}

/// Splits one line into pieces of at most `width` characters, at the last blank that fits where
/// there is one, else anywhere.
QStringList wrapLine(const QString &line, qsizetype width)
{
    QStringList pieces;
    QString rest = line;
    while (rest.size() > width) {
        // Searching back from index `width` lets a blank at `width` itself end a full piece: "aaa
        // bbb" at width 5 cuts at 3, giving "aaa" and then "bbb".
        qsizetype cut = rest.lastIndexOf(QLatin1Char(' '), width);
        // No blank, or only one at index 0, would give an empty piece and never shorten `rest`, so
        // the line is cut hard at `width`.
        if (cut <= 0) {
            cut = width;
        }
        pieces.append(rest.left(cut));
        rest = rest.mid(cut);
        // Only the one blank at the cut is dropped, so the next piece does not start with it.
        if (rest.startsWith(QLatin1Char(' '))) {
            rest.remove(0, 1);
        }
    }
    // A short or empty line still gives one piece, so an empty line takes a row on the page.
    pieces.append(rest);
    return pieces;
}

} // namespace

QStringList textLines(const QString &text)
{
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = normal.split(QLatin1Char('\n'));
    // "a\r\nb\r\n" splits into "a", "b" and "" and keeps two lines; an empty text gives no lines
    // at all.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

void saveTextFile(const QString &path, const QString &text)
{
    shell::writeTextFile(path, textLines(text), shell::TextEncoding::Windows1252);
}

int printTextPages(QPagedPaintDevice &device, const QStringList &lines)
{
    QPainter painter;
    if (!painter.begin(&device)) {
        // Zero pages stands only for a painter that could not start; saveTextAsPdf treats it as
        // failure.
        return 0;
    }
    // Binding the font to the device sizes the 10 pt at the device's resolution, so the metrics
    // below are in device pixels.
    const QFont font(reportFont(), &device);
    painter.setFont(font);
    const QFontMetricsF metrics(font, &device);
    const QRectF area = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const double lineHeight = metrics.lineSpacing();
    // The font is fixed-pitch, so the width of 'M' fits every character: a 2000-pixel area with
    // 25-pixel characters holds 80. The minimum of 1 keeps wrapLine from getting width 0.
    const auto charsPerLine = std::max<qsizetype>(
        1, static_cast<qsizetype>(area.width() / metrics.horizontalAdvance(QLatin1Char('M'))));
    const int linesPerPage = std::max(1, static_cast<int>(area.height() / lineHeight));

    // The first page exists once the painter has begun; a new one starts only when a piece needs a
    // row past the last.
    int pages = 1;
    int lineOnPage = 0;
    for (const QString &line : lines) {
        for (const QString &piece : wrapLine(line, charsPerLine)) {
            if (lineOnPage == linesPerPage) {
                device.newPage();
                ++pages;
                lineOnPage = 0;
            }
            // The text is drawn at its baseline, so each row adds the ascent to its top.
            painter.drawText(QPointF(0, lineOnPage * lineHeight + metrics.ascent()), piece);
            ++lineOnPage;
        }
    }
    painter.end();
    return pages;
}

void saveTextAsPdf(const QString &path, const QString &text, const QString &title)
{
    // The PDF is laid out in memory and written through the checked file commit.
    if (QFileInfo(path).isDir()) {
        throw IoError(QStringLiteral("Cannot write the file '%1': It is a folder.")
                          .arg(QDir::toNativeSeparators(path)),
                      path);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    int pages = 0;
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Keldar"));
        writer.setResolution(300);
        writer.setPageLayout(reportPageLayout());
        pages = printTextPages(writer, textLines(text));
    }
    if (pages == 0) {
        throw IoError(QStringLiteral("Cannot write the file '%1': There is no text to print.")
                          .arg(QDir::toNativeSeparators(path)),
                      path);
    }
    shell::commitFile(path, buffer.data());
}

TextPreviewWindow::TextPreviewWindow(QWidget *parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(640, 760);

    m_view = new QPlainTextEdit(this);
    m_view->setObjectName(QStringLiteral("QRDBText1"));
    m_view->setReadOnly(true);
    m_view->setFont(reportFont());
    // Lines are shown unwrapped; wrapping happens only on paper and in the PDF.
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);

    m_print = new QPushButton(QStringLiteral("&Print..."), this);
    m_print->setObjectName(QStringLiteral("btnPrint"));
    m_saveText = new QPushButton(QStringLiteral("Save as &text..."), this);
    m_saveText->setObjectName(QStringLiteral("btnSaveText"));
    m_savePdf = new QPushButton(QStringLiteral("Save as P&DF..."), this);
    m_savePdf->setObjectName(QStringLiteral("btnSavePdf"));
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setObjectName(QStringLiteral("btnClose"));

    connect(m_print, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { printPreview(); }); });
    connect(m_saveText, &QPushButton::clicked, this, [this] { askAndSaveText(); });
    connect(m_savePdf, &QPushButton::clicked, this, [this] { askAndSavePdf(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_print);
    buttons->addWidget(m_saveText);
    buttons->addWidget(m_savePdf);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_view, 1);
}

void TextPreviewWindow::setText(const QString &text)
{
    m_text = text;
    // The view shows the lines joined by line feeds, with no final line end, while m_text stays as
    // given.
    m_view->setPlainText(textLines(text).join(QLatin1Char('\n')));
}

void TextPreviewWindow::printPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(reportPageLayout());
    printer.setDocName(windowTitle());
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("QuickRep1"));
    preview.setWindowTitle(windowTitle());
    const QStringList lines = textLines(m_text);
    // `lines` is captured by reference; it outlives every paint request because exec returns
    // before this function does.
    connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
            [&lines](QPrinter *target) { printTextPages(*target, lines); });
    // If no preview widget is found, the preview keeps its own zoom.
    if (auto *pages = preview.findChild<QPrintPreviewWidget *>()) {
        pages->setZoomMode(QPrintPreviewWidget::CustomZoom);
        pages->setZoomFactor(0.5);
    }
    preview.resize(800, 900);
    preview.exec();
}

void TextPreviewWindow::saveText(const QString &path) const
{
    saveTextFile(path, m_text);
}

void TextPreviewWindow::savePdf(const QString &path) const
{
    saveTextAsPdf(path, m_text, windowTitle());
}

QString TextPreviewWindow::suggestedFileName() const
{
    return QStringLiteral("report");
}

void TextPreviewWindow::askAndSaveText()
{
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save as text"), suggestedFileName() + QStringLiteral(".txt"),
        QStringLiteral("Text files (*.txt);;All files (*)"));
    // An empty path means the dialog was cancelled, so nothing is saved.
    if (!path.isEmpty()) {
        runGuarded(this, [this, &path] { saveText(path); });
    }
}

void TextPreviewWindow::askAndSavePdf()
{
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save as PDF"), suggestedFileName() + QStringLiteral(".pdf"),
        QStringLiteral("PDF files (*.pdf);;All files (*)"));
    if (!path.isEmpty()) {
        runGuarded(this, [this, &path] { savePdf(path); });
    }
}

} // namespace keldar::app
