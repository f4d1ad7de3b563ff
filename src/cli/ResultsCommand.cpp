// `keldar results PROJECT`: the headline figures of every run of a project side by side, read
// from the runs' summary files through their reports.

#include "cli/CliDatabase.h"
#include "cli/Command.h"
#include "cli/ReportFigures.h"
#include "core/calc/Calculation.h"
#include "core/database/DataSet.h"
#include "core/database/TdmKeldar.h"
#include "core/records/RecordStore.h"
#include "core/records/RunFields.h"
#include "core/report/ReportService.h"
#include "core/report/SummaryReportBuilder.h"
#include "core/shell/Numbers.h"
#include "core/shell/Prompter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <set>

namespace keldar::cli {
namespace {

// One output row per run, in the order qryRuns gives them.
struct RunResultRow
{
    QString runId;
    QString status;
    std::optional<ReportFigures> figures; ///< nothing when the run has no usable summary file
    // Holds one value per --with field, in the order of fieldNames. printJson pairs the two by
    // index.
    std::vector<QVariant> fields;         ///< the values of the --with fields
};

/// The report figures of the run, without storing its report; nothing when there is no model
/// summary file to build it from.
std::optional<ReportFigures> figuresOfRun(report::ReportService &service, const QString &runId)
{
    const report::ReportSource source = service.readSource(runId);
    // A run with no project folder, no summary file or a file the builder does not accept as a
    // model summary gets empty figures rather than an error, so one such run does not stop the
    // listing.
    if (source.run.projectFolder.isEmpty() || !source.summaryFilePath ||
        !report::SummaryReportBuilder::IsModelSummaryFile(*source.summaryFilePath)) {
        return std::nullopt;
    }
    const report::SummaryReport built =
        report::SummaryReportBuilder::build(*source.summaryFilePath, source.run);
    // A failed build is treated like a missing file: the run's figure cells stay empty.
    if (!built.ok) {
        return std::nullopt;
    }
    ReportFigures figures = readReportFigures(built.lines);
    figures.runId = source.run.runId;
    return figures;
}

std::optional<double> valueFor(const std::vector<ReportFigure> &figures, int days)
{
    // The first figure with the requested window wins. No match gives an empty cell, or null in
    // JSON.
    const auto found = std::find_if(figures.begin(), figures.end(),
                                    [days](const ReportFigure &f) { return f.days == days; });
    return found == figures.end() ? std::nullopt : std::optional(found->value);
}

std::optional<double> maximumOf(const CompartmentFigures &compartment)
{
    return compartment.globalMaximum ? std::optional(compartment.globalMaximum->value)
                                     : std::nullopt;
}

/// A cell of the CSV or text table: quoted when it holds the separator, a quote or a line break.
QString cell(const QString &text, QChar separator)
{
    // With separator ',' the text a,"b" becomes "a,""b""". The same quoting applies to the
    // tab-separated table.
    if (!text.contains(separator) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n'))) {
        return text;
    }
    return QLatin1Char('"') + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

QString numberCell(std::optional<double> value)
{
    // A missing value gives an empty cell, which keeps every line at the header's column count.
    return value ? QString::fromStdString(shell::formatShortest(*value)) : QString();
}

QJsonValue numberJson(std::optional<double> value)
{
    return value ? QJsonValue(*value) : QJsonValue();
}

// Unlike figureJson, the time stamp is left out; each entry has only the window and the value.
QJsonArray twaecJson(const std::vector<ReportFigure> &figures)
{
    QJsonArray array;
    for (const ReportFigure &figure : figures) {
        array.append(QJsonObject{{QStringLiteral("days"), figure.days},
                                 {QStringLiteral("value"), figure.value}});
    }
    return array;
}

void printTable(std::ostream &out, const std::vector<RunResultRow> &rows,
                const QStringList &fieldNames, QChar separator)
{
    // Columns cover every window any run reports, sorted ascending by std::set. Runs A with {1, 7}
    // and B with {1, 21} give columns 1, 7 and 21, and A's 21-day cell stays empty.
    std::set<int> waterDays, sedimentDays;
    QString waterUnit, sedimentUnit;
    for (const RunResultRow &row : rows) {
        if (!row.figures) {
            continue;
        }
        for (const ReportFigure &f : row.figures->water.twaec) {
            waterDays.insert(f.days);
        }
        for (const ReportFigure &f : row.figures->sediment.twaec) {
            sedimentDays.insert(f.days);
        }
        // The unit comes from the first run with a non-empty unit. Later runs naming a different
        // unit do not change the header.
        waterUnit = waterUnit.isEmpty() ? row.figures->water.unit : waterUnit;
        sedimentUnit = sedimentUnit.isEmpty() ? row.figures->sediment.unit : sedimentUnit;
    }
    QStringList header = {QStringLiteral("RunID"), QStringLiteral("RunResults"),
                          QStringLiteral("Max PEC water (%1)").arg(waterUnit),
                          QStringLiteral("Max PEC sediment (%1)").arg(sedimentUnit)};
    for (const int days : waterDays) {
        header << QStringLiteral("TWAEC water %1 d (%2)").arg(days).arg(waterUnit);
    }
    for (const int days : sedimentDays) {
        header << QStringLiteral("TWAEC sediment %1 d (%2)").arg(days).arg(sedimentUnit);
    }
    header << fieldNames;
    const auto printLine = [&](const QStringList &cells) {
        QStringList quoted;
        for (const QString &text : cells) {
            quoted << cell(text, separator);
        }
        out << quoted.join(separator).toStdString() << "\n";
    };
    printLine(header);
    for (const RunResultRow &row : rows) {
        QStringList cells = {row.runId, row.status};
        // A default-constructed ReportFigures has no maximum and empty tables. A run without
        // figures therefore prints empty cells in every figure column.
        const ReportFigures none;
        const ReportFigures &f = row.figures ? *row.figures : none;
        cells << numberCell(maximumOf(f.water)) << numberCell(maximumOf(f.sediment));
        for (const int days : waterDays) {
            cells << numberCell(valueFor(f.water.twaec, days));
        }
        for (const int days : sedimentDays) {
            cells << numberCell(valueFor(f.sediment.twaec, days));
        }
        // Appended in the same order as fieldNames, which ends the header.
        for (const QVariant &value : row.fields) {
            cells << records::RunFieldReader::text(value);
        }
        printLine(cells);
    }
}

QJsonValue fieldJson(const QVariant &value)
{
    if (value.isNull()) {
        return QJsonValue();
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (ok && value.typeId() != QMetaType::Bool) {
        return number;
    }
    return records::RunFieldReader::text(value);
}

void printJson(std::ostream &out, const std::vector<RunResultRow> &rows,
               const QStringList &fieldNames)
{
    QJsonArray array;
    for (const RunResultRow &row : rows) {
        QJsonObject object{{QStringLiteral("RunID"), row.runId},
                           {QStringLiteral("RunResults"), row.status}};
        const ReportFigures none;
        const ReportFigures &f = row.figures ? *row.figures : none;
        object.insert(QStringLiteral("maxPECWater"), numberJson(maximumOf(f.water)));
        object.insert(QStringLiteral("maxPECSediment"), numberJson(maximumOf(f.sediment)));
        object.insert(QStringLiteral("unitWater"), f.water.unit);
        object.insert(QStringLiteral("unitSediment"), f.sediment.unit);
        object.insert(QStringLiteral("TWAECWater"), twaecJson(f.water.twaec));
        object.insert(QStringLiteral("TWAECSediment"), twaecJson(f.sediment.twaec));
        if (!fieldNames.isEmpty()) {
            QJsonObject fields;
            for (qsizetype i = 0; i < fieldNames.size(); ++i) {
                // Indexing is in range because each row pushed exactly one value per entry of
                // `fields`, from which fieldNames was built.
                fields.insert(fieldNames[i], fieldJson(row.fields[std::size_t(i)]));
            }
            object.insert(QStringLiteral("fields"), fields);
        }
        array.append(object);
    }
    out << QJsonDocument(array).toJson(QJsonDocument::Indented).toStdString();
}

int listResults(CommandContext &context)
{
    const bool csv = context.isSet(QStringLiteral("csv"));
    const bool json = context.isSet(QStringLiteral("json"));
    // Checked before the database is opened, so a conflicting request touches nothing.
    if (csv && json) {
        throw UsageError{QStringLiteral("--csv and --json exclude each other")};
    }
    const QString projectName = context.args.front();
    StderrPrompter prompter(context.err, context.prefix());
    const std::unique_ptr<db::TdmKeldar> dm = openDatabase(context, prompter);
    if (!dm) {
        return int(ExitError);
    }
    // An unknown project ends with ExitError before any output line is written.
    if (!calc::OpenProjectNamed(*dm, projectName)) {
        context.err << context.prefix() << "there is no project named '"
                    << terminalText(projectName).toStdString() << "'\n";
        return int(ExitError);
    }
    QStringList fieldNames;
    std::vector<records::RunField> fields;
    records::RunFieldReader reader(*dm);
    if (context.isSet(QStringLiteral("with"))) {
        // Empty parts are skipped: "substance.DT50WatRef,,scheme.event.1.Rate" names two fields.
        for (const QString &name :
             context.value(QStringLiteral("with")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            try {
                fields.push_back(reader.field(name));
            } catch (const records::RecordUsageError &e) {
                // An unknown field name becomes a usage error prefixed with "--with: ".
                throw UsageError{QStringLiteral("--with: ") + e.message()};
            }
            // The column is headed with the name the reader returns, not the text as typed.
            fieldNames << fields.back().name;
        }
    }
    std::vector<RunResultRow> rows;
    db::DataSet &runs = dm->dataSet(QStringLiteral("qryRuns"));
    // Only the ids and stored statuses are taken here. Figures and field values are read per row
    // in the loop below.
    for (runs.first(); !runs.eof(); runs.next()) {
        rows.push_back({runs.text(QStringLiteral("RunID")),
                        runs.text(QStringLiteral("RunResults")), std::nullopt, {}});
    }
    report::ReportService service(*dm);
    for (RunResultRow &row : rows) {
        row.figures = figuresOfRun(service, row.runId);
        for (const records::RunField &field : fields) {
            row.fields.push_back(reader.value(field, row.runId));
        }
    }
    if (json) {
        printJson(context.out, rows, fieldNames);
    } else {
        // Tab-separated by default, comma-separated with --csv.
        printTable(context.out, rows, fieldNames, csv ? QLatin1Char(',') : QLatin1Char('\t'));
    }
    // Succeeds even when some or all runs have empty figures.
    return int(ExitOk);
}

const CommandRegistration resultsRegistration(
    "results",
    {QStringLiteral("PROJECTNAME"),
     QStringLiteral("Lists every run of a project with its stored status and the figures of its "
                    "report, read from the run's summary file: the maximum PEC in water and "
                    "sediment and the TWAECs of every time window. Tab-separated with a header "
                    "line unless --csv or --json; a run without results has empty figures. "
                    "--with adds fields of each run's records as columns, named KIND.FIELD or "
                    "KIND.CHILD.N.FIELD (substance.DT50WatRef, scheme.event.1.Rate)."),
     {{QStringLiteral("csv"), QStringLiteral("Prints comma-separated values.")},
      {QStringLiteral("with"),
       QStringLiteral("Fields of the runs' records to add as columns, separated by commas."),
       QStringLiteral("FIELDS")},
      jsonOption(QStringLiteral("the list"))},
     listResults});

} // namespace
} // namespace keldar::cli
