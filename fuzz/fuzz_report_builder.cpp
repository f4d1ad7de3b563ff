// The summary report builder on any summary-file text: a report or a message, never a crash.
#include "core/report/SummaryReportBuilder.h"
#include "core/shell/TextFiles.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // The bytes are decoded as Windows-1252 text and split at newlines, the way the lines of a
    // summary file would be.
    const QString text = keldar::shell::decodeText(bytes, keldar::shell::TextEncoding::Windows1252);
    keldar::report::ReportRunInfo run;
    run.runId = QStringLiteral("12");
    // The size varies the run: a size of 6 gives a locked RUNOFF run and a size of 7 an unlocked
    // DRAINAGE run. Both kinds of report therefore get exercised.
    run.locked = (size % 2) == 0;
    run.locationTypeCode = (size % 3) == 0 ? QStringLiteral("RUNOFF") : QStringLiteral("DRAINAGE");
    const keldar::report::SummaryReport report = keldar::report::SummaryReportBuilder::buildFromLines(
        text.split(QLatin1Char('\n')), run);
    (void)report.text();
    return 0;
}
