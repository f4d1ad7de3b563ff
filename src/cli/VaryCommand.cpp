// `keldar vary PROJECT BASE_RUNID TABLE.csv`: one new run per row of a table of parameter values.

#include "cli/Command.h"
#include "cli/RecordSession.h"
#include "core/records/RunVariation.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <ostream>

namespace keldar::cli {
namespace {

// Reads the whole table before a RecordSession is opened, so an unreadable file is reported with
// the system's reason and ExitError without the database being touched. The exit code is then
// whatever session.run returns for the lambda. The lambda parses the table, lets RunVariation make
// the runs (or only check them when dryRun is set), and prints the result.
int vary(CommandContext &context)
{
    const QString projectName = context.args[0];
    const QString baseRunId = context.args[1];
    const QString fileName = context.args[2];
    const bool dryRun = context.isSet(QStringLiteral("dry-run"));
    const bool json = context.isSet(QStringLiteral("json"));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        context.err << context.prefix() << "cannot read '" << fileName.toStdString()
                    << "': " << file.errorString().toStdString() << "\n";
        return ExitError;
    }
    // The table is decoded as UTF-8, and the whole text is handed to parseVariationTable.
    const QString text = QString::fromUtf8(file.readAll());
    RecordSession session(context);
    // A session that failed to open ends the command with ExitError before the table is parsed.
    if (!session.isOpen()) {
        return ExitError;
    }
    return session.run([&] {
        const records::VariationTable table = records::parseVariationTable(text);
        records::RunVariation variation(session.dm(), session.clock(), &session.log());
        // Holds one VariedRun per run made, or per run that would be made on a dry run, each with
        // its RunID and its field-to-value pairs.
        const std::vector<records::VariedRun> made =
            variation.make(projectName, baseRunId, table, dryRun);
        // In JSON mode one indented object is written, holding the dryRun flag and an array of
        // {RunID, values} objects. The early return skips the plain RunID list and the dry-run
        // note.
        if (json) {
            QJsonArray runs;
            for (const records::VariedRun &run : made) {
                QJsonObject values;
                for (const auto &[field, value] : run.values) {
                    values.insert(field, value);
                }
                runs.append(QJsonObject{{QStringLiteral("RunID"), run.runId},
                                        {QStringLiteral("values"), values}});
            }
            const QJsonObject object{{QStringLiteral("dryRun"), dryRun},
                                     {QStringLiteral("runs"), runs}};
            context.out << QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString();
            return;
        }
        // In plain mode standard output carries only RunIDs, one per line. The dry-run note goes
        // to the error stream, so the list can be piped on unchanged.
        for (const records::VariedRun &run : made) {
            context.out << run.runId.toStdString() << "\n";
        }
        if (dryRun) {
            context.err << context.prefix() << "the table holds " << made.size()
                        << " run(s) that can be made; nothing was made (--dry-run)\n";
        }
    });
}

// The command takes three positional arguments, plus the --dry-run flag and the shared JSON option
// built by jsonOption.
const CommandRegistration varyRegistration(
    "vary",
    {QStringLiteral("PROJECT BASE_RUNID TABLE"),
     QStringLiteral(
         "Makes one new run per row of a CSV table as copies of a run of the project. The header "
         "holds RunID (optional: else the RunIDs follow the project's last one) and fields as "
         "KIND.FIELD or KIND.CHILD.N.FIELD of the base run's records (substance.DT50WatRef, "
         "water-body.ConcSuspSolid, scheme.event.1.Rate, run.EndDate). A field of a record that "
         "other runs use is set on a copy of that record made for the row, so no existing run "
         "changes. The whole table is checked first: a problem is reported with its row and "
         "column and nothing is made (exit 3; exit 2 for a malformed table). Prints the RunIDs "
         "made."),
     {{QStringLiteral("dry-run"), QStringLiteral("Only checks the table and prints the RunIDs "
                                                 "it would make.")},
      jsonOption(QStringLiteral("the runs made with their values"))},
     vary});

} // namespace
} // namespace keldar::cli
