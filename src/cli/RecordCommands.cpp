// `keldar show|set|new|delete KIND KEY`: the records of the scenario database, edited under the
// same rules as in the windows.

#include "cli/CliDatabase.h"
#include "cli/Command.h"
#include "cli/RecordSession.h"
#include "core/database/TdmKeldar.h"
#include "core/records/RecordStore.h"
#include "core/shell/Numbers.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <ostream>

namespace keldar::cli {
namespace {

using records::Assignment;
using records::FieldValue;
using records::RecordView;

// Each argument is parsed in order; the first that fails ends the loop, its RecordUsageError
// rethrown as a UsageError with the same message.
std::vector<Assignment> assignmentsOf(const QStringList &args)
{
    std::vector<Assignment> changes;
    for (const QString &arg : args) {
        try {
            changes.push_back(records::parseAssignment(arg));
        } catch (const records::RecordUsageError &e) {
            throw UsageError{e.message()};
        }
    }
    return changes;
}

// A null value becomes JSON null; floating and integer types become JSON numbers, integers through
// toLongLong; Bool stays a bool; any other type, such as a date or string, falls back to the
// field's display text.
QJsonValue jsonValue(const FieldValue &field)
{
    const QVariant &value = field.value;
    if (value.isNull()) {
        return QJsonValue();
    }
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Bool:
        return value.toBool();
    default:
        return field.text;
    }
}

QJsonObject jsonField(const FieldValue &field)
{
    // Name and value are always present; the keys below are added only when they apply.
    QJsonObject object{{QStringLiteral("name"), field.name},
                       {QStringLiteral("value"), jsonValue(field)}};
    if (!field.unit.isEmpty()) {
        object.insert(QStringLiteral("unit"), field.unit);
    }
    // Both bounds are written once either exists, the missing one as null: a field with only a
    // minimum of 0 gives "minimum": 0, "maximum": null.
    if (field.minimum || field.maximum) {
        object.insert(QStringLiteral("minimum"), field.minimum ? QJsonValue(*field.minimum)
                                                               : QJsonValue());
        object.insert(QStringLiteral("maximum"), field.maximum ? QJsonValue(*field.maximum)
                                                               : QJsonValue());
    }
    return object;
}

// An absent bound prints as "-", so a field with only a minimum of 0 shows "[0 to -]"; with no
// bound at all the text is empty.
QString rangeText(const FieldValue &field)
{
    if (!field.minimum && !field.maximum) {
        return {};
    }
    const auto bound = [](const std::optional<double> &v) {
        return v ? QString::fromStdString(shell::formatShortest(*v)) : QStringLiteral("-");
    };
    return QStringLiteral("[%1 to %2]").arg(bound(field.minimum), bound(field.maximum));
}

void printFields(std::ostream &out, const std::vector<FieldValue> &fields, int indent)
{
    // The widest name sets the column: with names "Rate" and "Thickness" the width is 9 and every
    // name is padded to 11 characters.
    qsizetype width = 0;
    for (const FieldValue &f : fields) {
        width = std::max(width, f.name.size());
    }
    const QString margin(indent, QLatin1Char(' '));
    for (const FieldValue &f : fields) {
        QString line = margin + f.name.leftJustified(width + 2) + f.text;
        if (!f.unit.isEmpty()) {
            line += QLatin1Char(' ') + f.unit;
        }
        const QString range = rangeText(f);
        if (!range.isEmpty()) {
            line += QStringLiteral("  ") + range;
        }
        // trimmed strips the padding left by an empty value, but also the margin, so the margin is
        // put back in front.
        out << line.trimmed().prepend(margin).toStdString() << "\n";
    }
}

int show(CommandContext &context)
{
    // The kind is resolved from the first argument before any session is opened.
    const records::RecordKind &kind = kindArgument(context.args[0]);
    RecordSession session(context);
    if (!session.isOpen()) {
        return ExitError;
    }
    // The record work runs inside session.run, whose return value becomes the command's exit code.
    return session.run([&] {
        records::RecordStore store(session.dm(), session.log(), session.clock());
        const RecordView view = store.show(kind, context.args[1]);
        if (context.isSet(QStringLiteral("json"))) {
            QJsonArray fields;
            for (const FieldValue &f : view.fields) {
                fields.append(jsonField(f));
            }
            QJsonObject children;
            for (const records::ChildRow &row : view.children) {
                // QJsonObject hands out copies, so each child's array is read, extended and stored
                // back; rows keep view.children's order within each child name.
                QJsonArray rows = children.value(row.child).toArray();
                QJsonArray rowFields;
                for (const FieldValue &f : row.fields) {
                    rowFields.append(jsonField(f));
                }
                rows.append(QJsonObject{{QStringLiteral("number"), row.number},
                                        {QStringLiteral("fields"), rowFields}});
                children.insert(row.child, rows);
            }
            // The JSON object always has the four keys, with an empty children object when the
            // record has no lists.
            const QJsonObject object{{QStringLiteral("kind"), view.kind},
                                     {QStringLiteral("key"), view.key},
                                     {QStringLiteral("fields"), fields},
                                     {QStringLiteral("children"), children}};
            context.out << QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString();
            return;
        }
        // In text form the header line is "kind key", fields are indented by 2, and each list row
        // is headed "child.number" with its fields indented by 4.
        context.out << view.kind.toStdString() << " " << view.key.toStdString() << "\n";
        printFields(context.out, view.fields, 2);
        for (const records::ChildRow &row : view.children) {
            context.out << "  " << row.child.toStdString() << "." << row.number << "\n";
            printFields(context.out, row.fields, 4);
        }
    });
}

int set(CommandContext &context)
{
    const records::RecordKind &kind = kindArgument(context.args[0]);
    // Assignments are the arguments after KIND and KEY; they are parsed and checked for being
    // non-empty before the database is opened.
    const std::vector<Assignment> changes = assignmentsOf(context.args.mid(2));
    if (changes.empty()) {
        throw UsageError{QStringLiteral("FIELD=VALUE is missing")};
    }
    RecordSession session(context);
    if (!session.isOpen()) {
        return ExitError;
    }
    return session.run([&] {
        records::RecordStore store(session.dm(), session.log(), session.clock());
        // One call hands all changes to the store together.
        store.set(kind, context.args[1], changes);
    });
}

int makeNew(CommandContext &context)
{
    const records::RecordKind &kind = kindArgument(context.args[0]);
    const QString key = context.args[1];
    const std::vector<Assignment> changes = assignmentsOf(context.args.mid(2));
    const QString from = context.value(QStringLiteral("from"));
    const bool isRun = kind.name == QLatin1String("run");
    // --project must be given exactly when the kind is run: a run without it and any other kind
    // with it are both refused.
    if (isRun != context.isSet(QStringLiteral("project"))) {
        throw UsageError{isRun ? QStringLiteral("a new run needs --project NAME")
                               : QStringLiteral("--project is for a new run only")};
    }
    // An --from given with an empty value is refused here; when --from is not given, from stays
    // empty and is passed on as such.
    if (context.isSet(QStringLiteral("from")) && from.isEmpty()) {
        throw UsageError{QStringLiteral("--from needs the key of the record to copy")};
    }
    // A hydrology can only be made as a copy, so a missing --from is a usage error.
    if (kind.name == QLatin1String("hydrology") && from.isEmpty()) {
        throw UsageError{QStringLiteral("a new hydrology is a copy: give --from KEY (a "
                                        "watercourse or pond hydrology)")};
    }
    RecordSession session(context);
    if (!session.isOpen()) {
        return ExitError;
    }
    return session.run([&] {
        records::RecordStore store(session.dm(), session.log(), session.clock());
        if (isRun) {
            store.createRun(key, context.value(QStringLiteral("project")), from, changes);
            // For a run the key given is echoed; for other kinds the key that create returns is
            // printed.
            context.out << key.toStdString() << "\n";
        } else {
            context.out << store.create(kind, key, from, changes).toStdString() << "\n";
        }
    });
}

int deleteRecord(CommandContext &context)
{
    const records::RecordKind &kind = kindArgument(context.args[0]);
    RecordSession session(context);
    if (!session.isOpen()) {
        return ExitError;
    }
    // confirmDeletes is set on the session's log before the store is built; without --yes it stays
    // false.
    session.log().confirmDeletes = context.isSet(QStringLiteral("yes"));
    return session.run([&] {
        records::RecordStore store(session.dm(), session.log(), session.clock());
        store.remove(kind, context.args[1]);
    });
}

// The list of kinds is appended to the help text of all four record commands.
QString kindsHelp()
{
    return QStringLiteral("KIND is one of %1.").arg(records::kindList());
}

const CommandRegistration showRegistration(
    "show",
    {QStringLiteral("KIND KEY"),
     QStringLiteral("Shows a record: every field with its value, unit and allowed range, and its "
                    "lists (a run's simulation parameters, segments and curves, a scheme's spray "
                    "events, a sediment's layers, a location's water-body links, a meteo "
                    "station's months). ") +
         kindsHelp(),
     {jsonOption(QStringLiteral("the record"))},
     show});

const CommandRegistration setRegistration(
    "set",
    {QStringLiteral("KIND KEY FIELD=VALUE..."),
     QStringLiteral("Changes fields of a record under the rules of the window that edits it "
                    "(ranges, locked records, Focus projects, links); all or nothing. A list's "
                    "field is CHILD.N.FIELD (event.2.Rate, layer.1.Thickness); a run's fields "
                    "include its simulation parameters (StartDate, TimestepOutput) and its "
                    "sub-project's SubstanceCode. Dates as dd-mm-yyyy. ") +
         kindsHelp(),
     {},
     set});

const CommandRegistration newRegistration(
    "new",
    {QStringLiteral("KIND KEY [FIELD=VALUE...]"),
     QStringLiteral("Makes a record KEY with the window's defaults, or as a copy of --from with "
                    "its lists, then sets the fields given. 'new run RUNID --project NAME "
                    "[--from RUNID]' makes a run in a project as the run browser does. ") +
         kindsHelp(),
     {{QStringLiteral("from"), QStringLiteral("The record (or run) to copy."),
       QStringLiteral("KEY")},
      {QStringLiteral("project"), QStringLiteral("The project of a new run."),
       QStringLiteral("NAME")}},
     makeNew});

// The --yes option has no value and only sets confirmDeletes through isSet.
const CommandRegistration deleteRegistration(
    "delete",
    {QStringLiteral("KIND KEY"),
     QStringLiteral("Deletes a record as its window does, with its checks (locked, in use); a "
                    "project or run goes with its dependent rows. ") +
         kindsHelp(),
     {{QStringLiteral("yes"), QStringLiteral("Answers the window's question \"Delete record ?\" "
                                             "with Yes; without it the delete is refused.")}},
     deleteRecord});

} // namespace
} // namespace keldar::cli
