/*
 * Checks the report window. It must show a report under a fixed caption and save its text as
 * Windows-1252 bytes with CRLF line ends. It must save a PDF whose page count matches
 * printTextPages on the same page layout, and print through a preview shown at half size. A failed
 * save must throw IoError and leave no file. A save over an existing file must replace it without
 * leaving other files behind.
 */
#include "app/report/ReportWindow.h"

#include "WidgetHelpers.h"
#include "core/shell/Errors.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <gtest/gtest.h>

using namespace keldar::app;
using keldar::test::readAll;

namespace {

// Sample report with CRLF breaks, a non-ASCII micro sign and no break after its last line, so the
// save test can see both the encoding and the added final line end.
const QString report =
    QStringLiteral("* KELDAR report\r\n"
                   "* Actual concentrations in water layer in \u00b5g.L-1\r\n"
                   "* PEC   1 day          0.0123          12-Jan-1981-13h00 x\r\n"
                   "*\r\n"
                   "* End of KELDAR report");

class ReportWindowTest : public keldar::test::TempDirTest
{
};

} // namespace

TEST_F(ReportWindowTest, showsTheReportUnderItsCaption)
{
    ReportWindow window(report, QStringLiteral("000000012"));
    EXPECT_EQ(window.objectName(), QStringLiteral("frmKeldarReport"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("KELDAR - Report"));
    EXPECT_EQ(window.text(), report);
    window.resize(640, 300);
    keldar::test::saveScreenshot(window, QStringLiteral("report"));
}

TEST_F(ReportWindowTest, savesTheTextByteForByteInWindows1252WithCrLf)
{
    ReportWindow window(report, QStringLiteral("000000012"));
    const QString file = path(QStringLiteral("report.txt"));
    window.saveText(file);
    const QByteArray expected = "* KELDAR report\r\n"
                                "* Actual concentrations in water layer in \xb5g.L-1\r\n"
                                "* PEC   1 day          0.0123          12-Jan-1981-13h00 x\r\n"
                                "*\r\n"
                                "* End of KELDAR report\r\n";
    EXPECT_EQ(readAll(file), expected);
}

TEST_F(ReportWindowTest, aFailedSaveWritesNothingAndSaysWhy)
{
    // The "missing/folder" part does not exist under the temporary folder, so both saves must
    // throw, and the text save must leave no file behind.
    ReportWindow window(report, QString());
    const QString blocked = path(QStringLiteral("missing/folder/report.txt"));
    EXPECT_THROW(window.saveText(blocked), keldar::IoError);
    EXPECT_THROW(window.savePdf(path(QStringLiteral("missing/folder/report.pdf"))),
                 keldar::IoError);
    EXPECT_FALSE(QFile::exists(blocked));
    // A folder in the way of the file.
    QDir().mkpath(path(QStringLiteral("taken.txt")));
    EXPECT_THROW(window.saveText(path(QStringLiteral("taken.txt"))), keldar::IoError);
}

TEST_F(ReportWindowTest, replacesAnOlderFileWhole)
{
    const QString existing = path(QStringLiteral("old.txt"));
    // 5000 bytes is far longer than the new content, so any leftover tail of the old file would
    // show in the comparison.
    keldar::test::writeAll(existing, QByteArray(5000, 'x'));
    ReportWindow window(QStringLiteral("new"), QString());
    window.saveText(existing);
    EXPECT_EQ(readAll(existing), QByteArray("new\r\n"));
    // Exactly one file remains in the folder, so the save may not leave a temporary or backup copy
    // beside the target.
    EXPECT_EQ(QDir(path()).entryList(QDir::Files), QStringList{QStringLiteral("old.txt")});
}

TEST_F(ReportWindowTest, savesAPdfThatRunsOverAsManyPagesAsNeeded)
{
    QStringList lines;
    for (int i = 1; i <= 150; ++i) {
        lines.append(QStringLiteral("* line %1").arg(i));
    }
    ReportWindow window(lines.join(QStringLiteral("\r\n")), QStringLiteral("12"));
    const QString file = path(QStringLiteral("report.pdf"));
    window.savePdf(file);
    const QByteArray pdf = readAll(file);
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    // Page objects are counted only with a following whitespace, so the "/Type /Pages" tree node
    // is not taken for a page.
    const auto pdfPages =
        pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page ");

    // A second layout on an A4 page with 12.7 mm margins at 300 dpi gives the expected page count;
    // the comparison holds only if savePdf lays out on these same settings.
    QFile scratch(path(QStringLiteral("scratch.pdf")));
    ASSERT_TRUE(scratch.open(QIODevice::WriteOnly));
    QPdfWriter writer(&scratch);
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter));
    const int laidOut = printTextPages(writer, lines);
    // 150 lines of 10 pt do not fit on one A4 page, nor need more than four.
    EXPECT_GE(laidOut, 2);
    EXPECT_LE(laidOut, 4);
    EXPECT_EQ(pdfPages, laidOut);
}

TEST(TextPreview, splitsTheTextIntoLines)
{
    // A trailing line end gives no extra empty line, while an empty line between two breaks is
    // kept; an empty text gives no lines at all.
    EXPECT_EQ(textLines(QStringLiteral("a\r\nb\nc\r\n")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(textLines(QStringLiteral("a\r\n\r\nb")),
              (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
    EXPECT_TRUE(textLines(QString()).isEmpty());
}

TEST_F(ReportWindowTest, printsThroughAPreviewAtHalfSize)
{
    ReportWindow window(report, QStringLiteral("12"));
    int pageCount = -1;
    double zoom = 0;
    QString title;
    // The preview is modal, so its checks run in the handler that onNextModal installs, and
    // reject() closes it so that printPreview returns.
    keldar::test::onNextModal<QPrintPreviewDialog>([&](QPrintPreviewDialog &preview) {
        auto *pages = preview.findChild<QPrintPreviewWidget *>();
        ASSERT_NE(pages, nullptr);
        pageCount = pages->pageCount();
        zoom = pages->zoomFactor();
        title = preview.windowTitle();
        preview.reject();
    });
    window.printPreview();
    EXPECT_EQ(pageCount, 1);
    // The short sample fits on one page, and the preview must open at zoom 0.5.
    EXPECT_DOUBLE_EQ(zoom, 0.5);
    EXPECT_EQ(title, QStringLiteral("KELDAR - Report"));
}
