// `keldar projects` and `keldar runs`: list the Keldar projects of the database and the runs
// shown for one of them.

#include "cli/CliDatabase.h"
#include "cli/Command.h"
#include "core/database/DataSet.h"
#include "core/database/TdmKeldar.h"
#include "core/shell/Prompter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <ostream>
#include <vector>

namespace keldar::cli {
namespace {

// One column of a listing: its name is at once the DataSet field read, the table header and the
// JSON key.
struct Column
{
    enum class Kind { Text, Boolean, Number };
    // A raw pointer to static text, read with fromLatin1 and char_traits length, so names are
    // plain Latin-1 literals.
    const char *name;
    // Kind only changes formatting: Boolean is read through ds.boolean, Number is turned into a
    // JSON integer; everything else is text.
    Kind kind = Kind::Text;
};

/// Reads `columns` of every row of `ds`, from the first row on.
std::vector<QStringList> readRows(db::DataSet &ds, const std::vector<Column> &columns)
{
    std::vector<QStringList> rows;
    // The loop moves the data set's own cursor from first() until eof(), so afterwards the data
    // set stands past its last row.
    for (ds.first(); !ds.eof(); ds.next()) {
        QStringList row;
        for (const Column &c : columns) {
            const QString name = QString::fromLatin1(c.name);
            // Booleans are kept as "Yes"/"No" text so that every cell is a string; printJson turns
            // them back.
            row << (c.kind == Column::Kind::Boolean
                        ? (ds.boolean(name) ? QStringLiteral("Yes") : QStringLiteral("No"))
                        : ds.text(name));
        }
        rows.push_back(row);
    }
    return rows;
}

void printTable(std::ostream &out, const std::vector<Column> &columns,
                const std::vector<QStringList> &rows)
{
    // Widths start at each header name's length, so a header is never cut even with no rows.
    std::vector<qsizetype> widths;
    for (const Column &c : columns) {
        widths.push_back(qsizetype(std::char_traits<char>::length(c.name)));
    }
    for (const QStringList &row : rows) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            widths[i] = std::max(widths[i], row[qsizetype(i)].size());
        }
    }
    const auto printLine = [&](const QStringList &cells) {
        QString line;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // Each column but the last is padded to its width plus two spaces; the last is not,
            // leaving no trailing blanks. Example: MapID with width 5 makes the cell "12" seven
            // characters long.
            line += i + 1 < columns.size() ? cells[qsizetype(i)].leftJustified(widths[i] + 2)
                                           : cells[qsizetype(i)];
        }
        out << line.toStdString() << "\n";
    };
    QStringList header;
    for (const Column &c : columns) {
        header << QString::fromLatin1(c.name);
    }
    printLine(header);
    for (const QStringList &row : rows) {
        printLine(row);
    }
}

void printJson(std::ostream &out, const std::vector<Column> &columns,
               const std::vector<QStringList> &rows)
{
    QJsonArray array;
    for (const QStringList &row : rows) {
        QJsonObject object;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const QString &cell = row[qsizetype(i)];
            QJsonValue value(cell);
            if (columns[i].kind == Column::Kind::Boolean) {
                // A Boolean cell is true only for the exact text "Yes"; any other text gives
                // false.
                value = cell == QLatin1String("Yes");
            } else if (columns[i].kind == Column::Kind::Number) {
                bool ok = false;
                // A cell that is empty or not a whole number, such as "3.5", makes ok false and
                // the value JSON null.
                const qint64 number = cell.toLongLong(&ok); // whole-number keys
                value = ok ? QJsonValue(number) : QJsonValue();
            }
            object.insert(QString::fromLatin1(columns[i].name), value);
        }
        array.append(object);
    }
    // An indented JSON array holds one object per row, with the keys in the order QJsonObject
    // keeps.
    out << QJsonDocument(array).toJson(QJsonDocument::Indented).toStdString();
}

/// Opens the database module, or reports why not; the missing-database messages are on `err`.
template <typename Fn> int withDatabase(CommandContext &context, Fn &&body)
{
    StderrPrompter prompter(context.err, context.prefix());
    // The module is owned here and destroyed when body returns, so body must not keep the
    // reference it receives.
    const std::unique_ptr<db::TdmKeldar> dm = openDatabase(context, prompter);
    if (!dm) {
        return int(ExitError);
    }
    // Body's return value is the command's exit code.
    return body(*dm);
}

int listProjects(CommandContext &context)
{
    const bool json = context.isSet(QStringLiteral("json"));
    return withDatabase(context, [&](db::TdmKeldar &dm) {
        db::DataSet &maps = dm.dataSet(QStringLiteral("tblKeldarMap"));
        dm.OpenUnfiltered(maps);
        const std::vector<Column> columns = {
            {"MapID", Column::Kind::Number},
            {"Name"},
            {"Description"},
            {"ModificationDate"},
            {"Focus", Column::Kind::Boolean}};
        const auto rows = readRows(maps, columns);
        // Both branches return void, so the ternary only picks the output format.
        json ? printJson(context.out, columns, rows) : printTable(context.out, columns, rows);
        return int(ExitOk);
    });
}

int listRuns(CommandContext &context)
{
    const bool json = context.isSet(QStringLiteral("json"));
    const QString projectName = context.args.front();
    return withDatabase(context, [&](db::TdmKeldar &dm) {
        db::DataSet &maps = dm.dataSet(QStringLiteral("tblKeldarMap"));
        dm.OpenUnfiltered(maps);
        // locate leaves maps on the matching row; the MapID read below comes from that row, so it
        // must follow this check.
        if (!maps.locate(QStringLiteral("Name"), projectName)) {
            context.err << "keldar runs: there is no project named '" << terminalText(projectName).toStdString()
                        << "'\n";
            return int(ExitError);
        }
        db::DataSet &runs = dm.dataSet(QStringLiteral("qryRuns"));
        dm.openRunsOfProject(runs, maps.integer(QStringLiteral("MapID")));
        // All six columns are Text, so in JSON even RunID comes out as a string.
        const std::vector<Column> columns = {{"RunID"},         {"Name"},     {"LocationCode"},
                                             {"WaterbodyCode"}, {"Selected"}, {"RunResults"}};
        const auto rows = readRows(runs, columns);
        json ? printJson(context.out, columns, rows) : printTable(context.out, columns, rows);
        return int(ExitOk);
    });
}

const CommandRegistration projectsRegistration(
    "projects", {QString(), QStringLiteral("Lists the Keldar projects of the database."),
                 {jsonOption(QStringLiteral("the list"))}, listProjects});

const CommandRegistration runsRegistration(
    "runs", {QStringLiteral("PROJECTNAME"),
             QStringLiteral("Lists the runs of a project (those of its linked sub-projects), "
                            "ordered by RunID."),
             {jsonOption(QStringLiteral("the list"))},
             listRuns});

} // namespace
} // namespace keldar::cli
