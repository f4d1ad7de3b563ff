/*
 * Prints a sheet as one landscape page on the default printer. When no printer is installed or the
 * printer cannot be started, it tells the user through the prompter and returns false.
 */
#include "app/graphs/GraphPrinting.h"

#include "app/graphs/GraphRender.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace keldar::app {

bool printSheet(Prompter &prompter, const Sheet &sheet, const graphs::RunIdentification &run)
{
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        prompter.tell(MessageKind::Information, QStringLiteral("No printer installed."));
        return false;
    }
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(sheet.jobTitle);
    QPainter painter;
    if (!painter.begin(&printer)) {
        prompter.tell(MessageKind::Error, QStringLiteral("The printer could not be started."));
        return false;
    }
    const QRect paper = printer.pageLayout().fullRectPixels(printer.resolution());
    // The painter's origin is the printable area, so shifting by that area's offset lets
    // paintPrintPage draw in full-paper coordinates.
    painter.translate(-printer.pageLayout().paintRectPixels(printer.resolution()).topLeft());
    paintPrintPage(painter, paper, sheet, run, QDateTime::currentDateTime());
    // The result of ending the painter becomes the function's result.
    return painter.end();
}

} // namespace keldar::app
