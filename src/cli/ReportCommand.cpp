// `keldar report RUNID`: builds the summary report of a calculated run, keeps it in the
// database's report store as the windowed program does, and prints it.

#include "cli/CliDatabase.h"
#include "cli/Command.h"
#include "cli/ReportFigures.h"
#include "core/database/TdmKeldar.h"
#include "core/report/ReportService.h"
#include "core/shell/Prompter.h"

#include <QJsonDocument>
#include <memory>
#include <ostream>

namespace keldar::cli {
namespace {

int printReport(CommandContext &context)
{
    StderrPrompter prompter(context.err, context.prefix());
    const std::unique_ptr<db::TdmKeldar> dm = openDatabase(context, prompter);
    if (!dm) {
        return int(ExitError); // the messages are on standard error already
    }
    report::ReportService service(*dm);
    const report::SummaryReport report = service.BuildSummaryReport(context.args.front());
    if (!report.ok) {
        context.err << "keldar report: " << terminalText(report.errorMessage).toStdString() << "\n";
        return int(ExitError);
    }
    if (context.isSet(QStringLiteral("json"))) {
        ReportFigures figures = readReportFigures(report.lines);
        figures.runId = service.readSource(context.args.front()).run.runId;
        context.out << QJsonDocument(reportFiguresJson(figures))
                           .toJson(QJsonDocument::Indented)
                           .toStdString();
        return int(ExitOk);
    }
    // UTF-8 with LF line ends; the stored record keeps CR LF.
    for (const QString &line : report.lines) {
        context.out << line.toStdString() << "\n";
    }
    return int(ExitOk);
}

const CommandRegistration reportRegistration(
    "report", {QStringLiteral("RUNID"),
               QStringLiteral("Builds the summary report of a calculated run from its \".sum\" "
                              "file, stores it as the database's report record and prints it "
                              "(UTF-8, LF line ends)."),
               {jsonOption(QStringLiteral("the run's identification and its PEC and TWAEC tables "
                                          "(water and sediment, every time window, units "
                                          "named)"))},
               printReport});

} // namespace
} // namespace keldar::cli
