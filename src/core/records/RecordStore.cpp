/*
 * Reads and changes records of the kinds listed in RecordKinds through the data sets and rules the
 * editing windows use. MessageLog answers the windows' questions in place of a user. Each command
 * first positions the data sets (position, or positionRun for runs). show then builds a RecordView
 * from the current row and its children, plus a run's project substance and simulation parameters.
 * set, create, remove and createRun run inside a db::Transaction: resolve types the FIELD=VALUE
 * texts, apply posts them children first, and afterChanges checks references before commit. A
 * SilentAbort from the data layer becomes a RecordRefused carrying the message logged since a
 * mark.
 */
#include "core/records/RecordStore.h"

#include "core/calc/Calculation.h"
#include "core/database/Clock.h"
#include "core/database/DataSet.h"
#include "core/database/EditRules.h"
#include "core/database/FieldCatalogue.h"
#include "core/database/ModuleState.h"
#include "core/database/ProjectCopy.h"
#include "core/database/RunBrowserServices.h"
#include "core/database/RunServices.h"
#include "core/database/SqlUtil.h"
#include "core/database/TdmKeldar.h"
#include "core/database/Transaction.h"
#include "core/editors/Sorption.h"
#include "core/records/RunIdRules.h"
#include "core/shell/Numbers.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <algorithm>

namespace keldar::records {

namespace {

// Kind names are compared with == against these, which matches the lower-case names in
// recordKinds.
const QString runKind = QStringLiteral("run");
const QString projectKind = QStringLiteral("project");

// Case-insensitive equality, used for both column names and child names.
bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

/// Columns the windows show but never let the user type into.
bool isReadOnlyColumn(const QString &column)
{
    // Checked in resolve after the typed name has been replaced by the column's own spelling; the
    // comparison also ignores case.
    static const QStringList names = {
        QStringLiteral("Locked"),           QStringLiteral("Focus"),
        QStringLiteral("SubSource"),        QStringLiteral("ModificationDate"),
        QStringLiteral("CreationDate"),     QStringLiteral("RunResults"),
        QStringLiteral("ProjectID"),        QStringLiteral("MapID"),
        QStringLiteral("RunID"),
    };
    return names.contains(column, Qt::CaseInsensitive);
}

QString shownText(const db::DataSet &ds, int row, int column)
{
    // A negative row means the data set's current row; any other value is a row index, as for
    // child rows.
    const QVariant value = row < 0 ? ds.valueAt(column) : ds.valueAt(row, column);
    if (value.isNull()) {
        return {};
    }
    switch (ds.columns()[std::size_t(column)].kind) {
    case db::ColumnKind::DateTime: {
        const QDateTime at = value.toDateTime();
        // A value whose time is exactly midnight prints as day-month-year only; any other time
        // adds hours, minutes and seconds.
        return at.time() == QTime(0, 0) ? at.toString(QStringLiteral("dd-MM-yyyy"))
                                        : at.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss"));
    }
    case db::ColumnKind::Double:
        return QString::fromStdString(shell::formatShortest(value.toDouble()));
    case db::ColumnKind::Boolean:
        // Booleans print as yes/no, words that typedValue accepts back.
        return value.toBool() ? QStringLiteral("yes") : QStringLiteral("no");
    default:
        return value.toString();
    }
}

// Bundles the raw value, the text shown, the unit and, when the column declares a range, its
// minimum and maximum; without a range those stay at their defaults.
FieldValue fieldOf(const db::DataSet &ds, int row, int column)
{
    const db::ColumnInfo &info = ds.columns()[std::size_t(column)];
    FieldValue field;
    field.name = info.name;
    field.value = row < 0 ? ds.valueAt(column) : ds.valueAt(row, column);
    field.text = shownText(ds, row, column);
    field.unit = unitOf(ds.table(), info.name);
    if (info.hasRange()) {
        field.minimum = info.minValue;
        field.maximum = info.maxValue;
    }
    return field;
}

// Runs a query whose first column is a count; gives 0 when the query returns no row.
qint64 countOf(db::TdmKeldar &dm, const QString &text, const std::vector<QVariant> &binds)
{
    QSqlQuery query = db::sql::run(dm.database(), text, binds);
    return query.next() ? query.value(0).toLongLong() : 0;
}

/// Whether `table` has a row whose `column` equals `value` (text without regard to case).
bool exists(db::TdmKeldar &dm, const char *table, const char *column, const QVariant &value)
{
    // Table and column are put into the text and only the value is bound; this file calls it with
    // fixed literal names only.
    return countOf(dm,
                   QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? COLLATE NOCASE")
                       .arg(QString::fromLatin1(table), QString::fromLatin1(column)),
                   {value}) > 0;
}

} // namespace

// --- the prompter ------------------------------------------------------------------------------

Button MessageLog::ask(MessageKind kind, const QString &text, std::vector<Button> buttons,
                       Button defaultButton)
{
    // Answers without a user. The delete question gets Yes only when confirmDeletes is set;
    // otherwise deleteDeclined records the refusal so that remove can say how to confirm. The save
    // question always gets Yes, and any other confirmation gets its default button.
    if (kind == MessageKind::Confirmation) {
        // The whole text must equal the message constant exactly; a question worded otherwise
        // falls through to the default button.
        if (text == db::messages::deleteQuestion) {
            if (confirmDeletes) {
                return Button::Yes;
            }
            deleteDeclined = true;
            return Button::No;
        }
        if (text == db::messages::saveQuestion) {
            return Button::Yes;
        }
        return defaultButton;
    }
    // Kept so that refused can report the last message logged after a mark.
    messages.append(text);
    (void)buttons;
    return defaultButton;
}

// --- values ------------------------------------------------------------------------------------

Assignment parseAssignment(const QString &text)
{
    // The split is at the first '=', so a value may contain '=': "Name=a=b" gives field "Name" and
    // value "a=b".
    const qsizetype at = text.indexOf(QLatin1Char('='));
    // -1 (no '=') and 0 (nothing before it) are both refused.
    if (at <= 0) {
        throw RecordUsageError(
            QStringLiteral("'%1' is not FIELD=VALUE").arg(text));
    }
    // Only the field is trimmed; the value is kept exactly as typed.
    return {text.left(at).trimmed(), text.mid(at + 1)};
}

QVariant typedValue(const db::ColumnInfo &column, const QString &field, const QString &text)
{
    // A blank value clears any non-text column to null; a text column keeps even blank text,
    // untrimmed.
    const QString t = text.trimmed();
    if (t.isEmpty() && column.kind != db::ColumnKind::Text) {
        return {};
    }
    switch (column.kind) {
    case db::ColumnKind::Double: {
        // The trimmed text is parsed, but error messages quote the text as typed.
        const auto value = shell::parseDouble(t);
        if (!value) {
            throw RecordUsageError(QStringLiteral("%1: '%2' is not a number").arg(field, text));
        }
        return *value;
    }
    case db::ColumnKind::Integer: {
        const auto value = shell::parseInteger(t.toStdString());
        if (!value) {
            throw RecordUsageError(
                QStringLiteral("%1: '%2' is not a whole number").arg(field, text));
        }
        return QVariant(qlonglong(*value));
    }
    case db::ColumnKind::Boolean: {
        static const QStringList yes = {QStringLiteral("yes"), QStringLiteral("true"),
                                        QStringLiteral("1")};
        static const QStringList no = {QStringLiteral("no"), QStringLiteral("false"),
                                       QStringLiteral("0")};
        // Matching ignores case, so "YES", "True" and "1" all give true.
        if (yes.contains(t, Qt::CaseInsensitive)) {
            return true;
        }
        if (no.contains(t, Qt::CaseInsensitive)) {
            return false;
        }
        throw RecordUsageError(QStringLiteral("%1: '%2' is not yes or no").arg(field, text));
    }
    case db::ColumnKind::DateTime: {
        // The formats are tried in order and the first valid parse wins, day-first forms before
        // ISO ones.
        for (const char *format : {"dd-MM-yyyy", "dd-MM-yyyy HH:mm", "dd-MM-yyyy HH:mm:ss",
                                   "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss"}) {
            const QDateTime at = QDateTime::fromString(t, QString::fromLatin1(format));
            if (at.isValid()) {
                // The date and time are rebuilt as UTC, so the stored value carries no local
                // offset.
                return QDateTime(at.date(), at.time(), Qt::UTC);
            }
        }
        throw RecordUsageError(
            QStringLiteral("%1: '%2' is not a date (dd-mm-yyyy)").arg(field, text));
    }
    case db::ColumnKind::Text:
        // The untrimmed length is checked, and a width of 0 means no limit: with width 10, a value
        // of 11 characters is refused.
        if (column.width > 0 && text.size() > column.width) {
            throw RecordRefused(field, QStringLiteral("'%1' is longer than the %2 characters of "
                                                      "field '%3'")
                                           .arg(text)
                                           .arg(column.width)
                                           .arg(column.name));
        }
        return text;
    default:
        return text;
    }
}

// --- the store ---------------------------------------------------------------------------------

struct RecordStore::Target
{
    QString field; ///< as typed
    // Where the change goes: the record's own data set, the simulation parameters, the projects,
    // or a child's data set.
    db::DataSet *ds = nullptr;
    QString column;
    int row = -1; ///< a child row; -1: the data set's current row
    // Already typed by typedValue, so apply stores it unchanged.
    QVariant value;
};

RecordStore::RecordStore(db::TdmKeldar &dm, MessageLog &log, const db::Clock &clock)
    : m_dm(dm), m_log(log), m_clock(clock)
{
}

// Always throws. The message is the last one logged after mark, which callers take as
// messages.size() before the call that failed; if nothing was logged, a generic text is used.
void RecordStore::refused(const QString &field, qsizetype mark)
{
    QString message = m_log.lastSince(mark);
    if (message.isEmpty()) {
        message = QStringLiteral("The change was refused");
    }
    throw RecordRefused(field, message);
}

void RecordStore::positionRun(const QString &runId)
{
    // Runs are found through the project that holds them, not by locating qryRuns directly.
    if (!calc::OpenProjectOfRun(m_dm, runId)) {
        throw RecordUsageError(QStringLiteral("there is no run '%1' in a project").arg(runId));
    }
    db::DataSet &parameters = m_dm.dataSet(QStringLiteral("tblSimulationParameters"));
    m_dm.OpenUnfiltered(parameters);
    // Opens each of the run's detail lists unfiltered; findKind cannot give null here, because
    // "run" is in recordKinds.
    for (const ChildKind &child : findKind(runKind)->children) {
        m_dm.OpenUnfiltered(m_dm.dataSet(child.dataSet));
    }
}

db::DataSet &RecordStore::position(const RecordKind &kind, const QString &key)
{
    // A run is positioned by positionRun and always answered from qryRuns.
    if (kind.name == runKind) {
        positionRun(key);
        return m_dm.dataSet(QStringLiteral("qryRuns"));
    }
    QVariant keyValue = key;
    if (kind.integerKey) {
        // For an integer key, "12" becomes 12, while "x" is refused before any data set is
        // searched.
        const auto number = shell::parseInteger(key.trimmed().toStdString());
        if (!number) {
            throw RecordUsageError(
                QStringLiteral("there is no %1 '%2' (its key is a number)").arg(kind.name, key));
        }
        keyValue = QVariant(qlonglong(*number));
    }
    // Data sets are tried in the kind's order, and the first one whose locate finds the key
    // becomes the current record.
    for (const QString &name : kind.dataSets) {
        db::DataSet &ds = m_dm.dataSet(name);
        m_dm.OpenUnfiltered(ds);
        if (!ds.locate(kind.keyColumn, keyValue)) {
            continue;
        }
        for (const ChildKind &child : kind.children) {
            db::DataSet &rows = m_dm.dataSet(child.dataSet);
            // Detail rows are opened unfiltered. Other lists are closed, filtered on their link
            // column and reopened.
            if (child.isDetail) {
                m_dm.OpenUnfiltered(rows);
            } else {
                rows.close();
                // The filter uses the key stored in the located row, not the text as typed.
                rows.setFilter({{child.linkColumn, ds.value(kind.keyColumn)}});
                rows.setFiltered(true);
                rows.open();
            }
        }
        return ds;
    }
    // No data set holds the key.
    throw RecordUsageError(QStringLiteral("there is no %1 '%2'").arg(kind.name, key));
}

RecordView RecordStore::show(const RecordKind &kind, const QString &key)
{
    db::DataSet &main = position(kind, key);
    RecordView view;
    view.kind = kind.name;
    // The key is read back from the row, so it shows as stored, whatever case the user typed.
    view.key = main.text(kind.keyColumn);
    for (int c = 0; c < main.columnCount(); ++c) {
        view.fields.push_back(fieldOf(main, -1, c));
    }
    if (kind.name == runKind) {
        db::DataSet &projects = m_dm.dataSet(QStringLiteral("tblProjects"));
        // For a run, the project's SubstanceCode is added only when a project row is current.
        if (projects.currentIndex() >= 0) {
            view.fields.push_back(fieldOf(projects, -1, projects.columnIndex(
                                                            QStringLiteral("SubstanceCode"))));
        }
        db::DataSet &parameters = m_dm.dataSet(QStringLiteral("tblSimulationParameters"));
        if (parameters.currentIndex() >= 0) {
            for (int c = 0; c < parameters.columnCount(); ++c) {
                // RunID is skipped because it repeats the run's key.
                if (!same(parameters.columns()[std::size_t(c)].name, QStringLiteral("RunID"))) {
                    view.fields.push_back(fieldOf(parameters, -1, c));
                }
            }
        }
    }
    for (const ChildKind &child : kind.children) {
        db::DataSet &rows = m_dm.dataSet(child.dataSet);
        for (int r = 0; r < rows.recordCount(); ++r) {
            // Rows are numbered from 1 in the data set's order, the numbering that resolve accepts
            // in CHILD.N.FIELD.
            ChildRow row{child.name, r + 1, {}};
            for (int c = 0; c < rows.columnCount(); ++c) {
                // The link column is left out because it only repeats the owner's key.
                if (!same(rows.columns()[std::size_t(c)].name, child.linkColumn)) {
                    row.fields.push_back(fieldOf(rows, r, c));
                }
            }
            view.children.push_back(std::move(row));
        }
    }
    return view;
}

std::vector<RecordStore::Target> RecordStore::resolve(const RecordKind &kind, db::DataSet &main,
                                                      const std::vector<Assignment> &changes)
{
    std::vector<Target> targets;
    for (const Assignment &change : changes) {
        // "Rate" names a field of the record. "event.2.Rate" names field Rate of the second row of
        // tblApplications, stored as row index 1.
        const QStringList parts = change.field.split(QLatin1Char('.'));
        Target target;
        target.field = change.field;
        if (parts.size() == 1) {
            target.ds = &main;
            target.column = parts.front();
            // For a run, a field that qryRuns lacks is looked for in the simulation parameters,
            // and SubstanceCode goes to the project.
            if (!main.hasColumn(target.column) && kind.name == runKind) {
                db::DataSet &parameters = m_dm.dataSet(QStringLiteral("tblSimulationParameters"));
                if (parameters.hasColumn(target.column)) {
                    target.ds = &parameters;
                } else if (same(target.column, QStringLiteral("SubstanceCode"))) {
                    target.ds = &m_dm.dataSet(QStringLiteral("tblProjects"));
                }
            }
            // The key may not be set, in whatever case it is typed.
            if (same(target.column, kind.keyColumn)) {
                throw RecordRefused(change.field,
                                    QStringLiteral("'%1' is the code of the record and cannot be "
                                                   "changed")
                                        .arg(kind.keyColumn));
            }
        } else if (parts.size() == 3) {
            const ChildKind *child = kind.child(parts[0]);
            if (!child) {
                QStringList names;
                for (const ChildKind &c : kind.children) {
                    names << c.name;
                }
                // The message lists the kind's child names when it has any.
                throw RecordUsageError(
                    QStringLiteral("%1: a %2 has no list '%3'%4")
                        .arg(change.field, kind.name, parts[0],
                             names.isEmpty()
                                 ? QString()
                                 : QStringLiteral(" (its lists: %1)").arg(names.join(QStringLiteral(", ")))));
            }
            target.ds = &m_dm.dataSet(child->dataSet);
            bool ok = false;
            const int number = parts[1].toInt(&ok);
            // The number must lie between 1 and the row count; "0", "x" or too large a number give
            // the row count in the message.
            if (!ok || number < 1 || number > target.ds->recordCount()) {
                throw RecordUsageError(QStringLiteral("%1: the %2 has %3 %4 row(s)")
                                           .arg(change.field, kind.name)
                                           .arg(target.ds->recordCount())
                                           .arg(child->name));
            }
            target.row = number - 1;
            target.column = parts[2];
            if (same(target.column, child->linkColumn)) {
                throw RecordRefused(change.field,
                                    QStringLiteral("'%1' links the row to its %2 and cannot be "
                                                   "changed")
                                        .arg(child->linkColumn, kind.name));
            }
        } else {
            throw RecordUsageError(
                QStringLiteral("'%1' is neither FIELD nor CHILD.N.FIELD").arg(change.field));
        }
        if (!target.ds->hasColumn(target.column)) {
            throw RecordUsageError(QStringLiteral("a %1 has no field '%2'").arg(kind.name,
                                                                               change.field));
        }
        const db::ColumnInfo &info = target.ds->column(target.column);
        // From here on the column is spelled as the data set's column info spells it.
        target.column = info.name;
        if (isReadOnlyColumn(target.column)) {
            throw RecordRefused(change.field,
                                QStringLiteral("'%1' is kept by the program and cannot be changed")
                                    .arg(target.column));
        }
        // Typing can throw. resolve runs before apply, so a bad value anywhere stops the command
        // before anything is edited.
        target.value = typedValue(info, change.field, change.value);
        targets.push_back(std::move(target));
    }
    return targets;
}

void RecordStore::apply(const RecordKind &kind, db::DataSet &main,
                        const std::vector<Target> &targets)
{
    db::DataSet &parameters = m_dm.dataSet(QStringLiteral("tblSimulationParameters"));
    db::DataSet &projects = m_dm.dataSet(QStringLiteral("tblProjects"));
    // A locked run refuses a change to any child row; the refusal names the first target's field.
    if (kind.name == runKind && db::RunIsLocked(m_dm) &&
        std::any_of(targets.begin(), targets.end(), [&](const Target &t) { return t.row >= 0; })) {
        // The run's lists are kept by their windows, which refuse a Focus run's changes so.
        throw RecordRefused(targets.front().field,
                            QStringLiteral("Changes are not updated, it is a Focus run"));
    }
    // Children first, then the simulation parameters and the sub-project, the record last: a
    // post of the record must not find its details still editing.
    const auto rank = [&](const Target &t) {
        // Rank 0 is child rows, 1 the simulation parameters, 2 the project, and 3 everything else,
        // including the record itself.
        if (t.row >= 0) {
            return 0;
        }
        if (t.ds == &parameters) {
            return 1;
        }
        return t.ds == &projects ? 2 : 3;
    };
    std::vector<const Target *> order;
    for (const Target &t : targets) {
        order.push_back(&t);
    }
    // The stable sort keeps the typed order within a rank.
    std::stable_sort(order.begin(), order.end(),
                     [&](const Target *a, const Target *b) { return rank(*a) < rank(*b); });
    // Consecutive targets on the same data set and row share one edit and one post: event.1.Rate
    // and event.1.Depth are posted together, while event.2.Rate gets its own edit.
    for (std::size_t i = 0; i < order.size();) {
        const Target &first = *order[i];
        db::DataSet &ds = *first.ds;
        // Marked per group, so a refusal reports only the messages this group caused.
        const qsizetype mark = m_log.messages.size();
        try {
            // Moves to the child row only when it is not already current.
            if (first.row >= 0 && ds.currentIndex() != first.row) {
                ds.moveTo(first.row);
            }
            ds.edit();
        } catch (const db::SilentAbort &) {
            refused(first.field, mark);
        }
        for (; i < order.size() && order[i]->ds == &ds && order[i]->row == first.row; ++i) {
            const Target &t = *order[i];
            try {
                ds.setValue(t.column, t.value);
            } catch (const db::FieldValueError &e) {
                throw RecordRefused(t.field, e.message());
            } catch (const db::SilentAbort &) {
                refused(t.field, mark);
            }
        }
        try {
            ds.post();
        } catch (const db::SilentAbort &) {
            refused(first.field, mark);
        }
    }
    // A last post for the record if it is still in edit state after the loop; a refusal here
    // carries no field name.
    if (main.isEditing()) {
        const qsizetype mark = m_log.messages.size();
        try {
            main.post();
        } catch (const db::SilentAbort &) {
            refused(QString(), mark);
        }
    }
}

void RecordStore::afterChanges(const RecordKind &kind, db::DataSet &main,
                               const std::vector<Target> &targets)
{
    // Counts only record-level targets: a child row's column of the same name does not count.
    const auto changed = [&](const char *column) {
        return std::any_of(targets.begin(), targets.end(), [&](const Target &t) {
            return t.row < 0 && same(t.column, QString::fromLatin1(column));
        });
    };
    // Gives the field as the user typed it, for the first target with that column (child rows
    // included); otherwise the bare column name.
    const auto fieldOfChange = [&](const char *column) {
        for (const Target &t : targets) {
            if (same(t.column, QString::fromLatin1(column))) {
                return t.field;
            }
        }
        return QString::fromLatin1(column);
    };
    const auto require = [&](bool ok, const char *column, const QString &message) {
        if (!ok) {
            throw RecordRefused(fieldOfChange(column), message);
        }
    };
    // The fields every record of the table must hold.
    for (const db::FieldInfo &info : db::fieldsOf(main.table())) {
        if (info.required && main.hasColumn(info.name) && main.text(info.name).isEmpty()) {
            throw RecordRefused(info.name, QStringLiteral("Field '%1' must have a value")
                                               .arg(info.name));
        }
    }
    if (kind.name == runKind) {
        const QString location = main.text(QStringLiteral("LocationCode"));
        const QString waterBody = main.text(QStringLiteral("WaterbodyCode"));
        // A change to either code checks the pair again. The refusal names WaterbodyCode if that
        // was changed, else LocationCode. The two db calls run only after both checks pass.
        if (changed("LocationCode") || changed("WaterbodyCode")) {
            require(exists(m_dm, "Locations", "LocationCode", location), "LocationCode",
                    QStringLiteral("There is no location '%1'").arg(location));
            // The run editor offers only the water bodies linked to the run's location.
            require(countOf(m_dm,
                            QStringLiteral("SELECT COUNT(*) FROM LocationxWaterBody WHERE "
                                           "LocationCode = ? COLLATE NOCASE AND WaterBodyCode = ? "
                                           "COLLATE NOCASE"),
                            {location, waterBody}) > 0,
                    changed("WaterbodyCode") ? "WaterbodyCode" : "LocationCode",
                    QStringLiteral("Water body '%1' is not linked to location '%2'")
                        .arg(waterBody, location));
            db::SetPondOption(m_dm);
            db::FillSegmentLists(m_dm);
        }
        if (changed("ApplicationSchemeID")) {
            require(exists(m_dm, "ApplicationSchemes", "ApplicationSchemeID",
                           main.value(QStringLiteral("ApplicationSchemeID"))),
                    "ApplicationSchemeID",
                    QStringLiteral("There is no application scheme %1")
                        .arg(main.text(QStringLiteral("ApplicationSchemeID"))));
        }
        if (changed("SubstanceCode")) {
            // Read from tblProjects, because resolve sends a run's SubstanceCode there.
            const QString code =
                m_dm.dataSet(QStringLiteral("tblProjects")).text(QStringLiteral("SubstanceCode"));
            require(exists(m_dm, "Substances", "SubstanceCode", code), "SubstanceCode",
                    QStringLiteral("There is no substance '%1'").arg(code));
        }
        // Clearing the crop code is allowed; only a code that is not empty must exist.
        if (changed("CropCode") && !main.text(QStringLiteral("CropCode")).isEmpty()) {
            require(exists(m_dm, "Crops", "CropCode", main.value(QStringLiteral("CropCode"))),
                    "CropCode",
                    QStringLiteral("There is no crop '%1'").arg(main.text(QStringLiteral("CropCode"))));
        }
    } else if (kind.name == QLatin1String("location")) {
        if (changed("SedimentCode")) {
            require(exists(m_dm, "Sediment", "SedimentCode",
                           main.value(QStringLiteral("SedimentCode"))),
                    "SedimentCode",
                    QStringLiteral("There is no sediment '%1'")
                        .arg(main.text(QStringLiteral("SedimentCode"))));
        }
        if (changed("MeteoStationCode")) {
            require(exists(m_dm, "MeteoStations", "MeteoStationCode",
                           main.value(QStringLiteral("MeteoStationCode"))),
                    "MeteoStationCode",
                    QStringLiteral("There is no meteo station '%1'")
                        .arg(main.text(QStringLiteral("MeteoStationCode"))));
        }
        db::DataSet &links = m_dm.dataSet(QStringLiteral("tblLocationxWaterBody"));
        // For each changed link row, the referenced code must exist; a hydrology code may be in
        // either hydrology table.
        for (const Target &t : targets) {
            if (t.row < 0) {
                continue;
            }
            links.moveTo(t.row);
            if (same(t.column, QStringLiteral("WaterBodyCode"))) {
                require(exists(m_dm, "WaterBodies", "WaterBodyCode", t.value), "WaterBodyCode",
                        QStringLiteral("There is no water body '%1'").arg(t.value.toString()));
            } else if (same(t.column, QStringLiteral("HydrologyCode"))) {
                require(exists(m_dm, "HydrologyWatercourse", "HydrologyCode", t.value) ||
                            exists(m_dm, "HydrologyPond", "HydrologyCode", t.value),
                        "HydrologyCode",
                        QStringLiteral("There is no hydrology '%1'").arg(t.value.toString()));
            }
        }
    } else if (kind.name == QLatin1String("sediment")) {
        for (const Target &t : targets) {
            // A sediment layer must point at an existing building block.
            if (t.row >= 0 && same(t.column, QStringLiteral("BuildingBlockID"))) {
                require(exists(m_dm, "BuildingBlocks", "BuildingBlockID", t.value),
                        "BuildingBlockID",
                        QStringLiteral("There is no building block '%1'").arg(t.value.toString()));
            }
        }
    }
}

void RecordStore::set(const RecordKind &kind, const QString &key,
                      const std::vector<Assignment> &changes)
{
    // Refused before a transaction is opened or anything is positioned.
    if (changes.empty()) {
        throw RecordUsageError(QStringLiteral("nothing to set: give FIELD=VALUE"));
    }
    db::Transaction transaction(m_dm.database());
    db::DataSet &main = position(kind, key);
    // Registers the record's data set with the transaction so that it is refreshed if the
    // transaction rolls back.
    transaction.refreshOnRollback(main);
    if (kind.name == runKind) {
        // The run editor shows a Focus project's runs read-only.
        const qsizetype mark = m_log.messages.size();
        try {
            // A refusal from CheckFocusProject stops the command before any field is resolved.
            db::CheckFocusProject(m_dm);
        } catch (const db::SilentAbort &) {
            refused(QString(), mark);
        }
    }
    // Any throw from here on skips commit, so nothing of this command is kept.
    const std::vector<Target> targets = resolve(kind, main, changes);
    apply(kind, main, targets);
    afterChanges(kind, main, targets);
    transaction.commit();
}

void RecordStore::checkNewKey(const RecordKind &kind, db::DataSet &ds, const QString &key)
{
    const db::ColumnInfo &info = ds.column(kind.keyColumn);
    // A key that is blank after trimming is refused.
    if (key.trimmed().isEmpty()) {
        throw RecordRefused(kind.keyColumn,
                            QStringLiteral("%1 cannot be zero length").arg(kind.keyColumn));
    }
    // Only text keys have a width; the untrimmed length is compared with it.
    if (info.kind == db::ColumnKind::Text && info.width > 0 && key.size() > info.width) {
        throw RecordRefused(kind.keyColumn, QStringLiteral("'%1' is longer than the %2 characters "
                                                           "of field '%3'")
                                                .arg(key)
                                                .arg(info.width)
                                                .arg(kind.keyColumn));
    }
    // Each data set of the kind is searched without regard to case, so "ABC" clashes with an
    // existing "abc", and a hydrology key is checked against both tables.
    for (const QString &name : kind.dataSets) {
        if (countOf(m_dm,
                    QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? COLLATE NOCASE")
                        .arg(db::sql::quoteName(m_dm.dataSet(name).table()),
                             db::sql::quoteName(kind.keyColumn)),
                    {key}) > 0) {
            throw RecordRefused(kind.keyColumn,
                                QStringLiteral("%1 '%2' already exists in Database").arg(kind.name,
                                                                                        key));
        }
    }
}

void RecordStore::copyChildren(const RecordKind &kind, const QString &fromKey, const QString &key)
{
    for (const ChildKind &child : kind.children) {
        db::DataSet &target = m_dm.dataSet(child.dataSet);
        // A separate data set reads the source rows, filtered on the old key, while target
        // receives the new rows.
        auto source = db::DataSet::forTable(m_dm.database(), QStringLiteral("copySource"),
                                            target.table());
        source->setFilter({{child.linkColumn, fromKey}});
        source->setFiltered(true);
        source->open();
        // Target is opened the way position opens it: detail lists unfiltered, other lists
        // filtered on the new key.
        if (child.isDetail) {
            m_dm.OpenUnfiltered(target);
        } else {
            target.close();
            target.setFilter({{child.linkColumn, key}});
            target.setFiltered(true);
            target.open();
        }
        for (source->first(); !source->eof(); source->next()) {
            const qsizetype mark = m_log.messages.size();
            try {
                target.insert();
                // Each copied row is linked to the new owner first; the source's link column is
                // then skipped below.
                target.setValue(child.linkColumn, key);
                // The rows are copied as they are: their derived values stay those of the
                // original (ranges still apply).
                for (const db::ColumnInfo &column : source->columns()) {
                    if (same(column.name, child.linkColumn) || !target.hasColumn(column.name)) {
                        continue;
                    }
                    QVariant value = source->value(column.name);
                    // LocationWBCode is given a code numbered to be unique within the target,
                    // derived from the source value.
                    if (same(column.name, QStringLiteral("LocationWBCode"))) {
                        value = db::UniqueNumberedCode(target, column.name, value.toString());
                    }
                    target.setValueNoRules(column.name, value);
                }
                target.post();
            } catch (const db::SilentAbort &) {
                // A refusal is reported under the child's name, for example "layer".
                refused(child.name, mark);
            } catch (const db::FieldValueError &e) {
                throw RecordRefused(child.name, e.message());
            }
        }
    }
}

QString RecordStore::create(const RecordKind &kind, const QString &key, const QString &fromKey,
                            const std::vector<Assignment> &changes)
{
    if (kind.name == runKind) {
        // Runs need a project and are made by createRun instead.
        throw RecordUsageError(QStringLiteral("a run is made by 'new run RUNID --project NAME'"));
    }
    db::Transaction transaction(m_dm.database());
    if (kind.name == projectKind) {
        db::DataSet &maps = m_dm.dataSet(QStringLiteral("tblKeldarMap"));
        m_dm.OpenUnfiltered(maps);
        transaction.refreshOnRollback(maps);
        try {
            // The name is first checked by db::checkProjectNameForPath; any failure is reported
            // against Name.
            db::checkProjectNameForPath(key);
        } catch (const keldar::Error &e) {
            throw RecordRefused(QStringLiteral("Name"), e.message());
        }
        checkNewKey(kind, maps, key);
        const qsizetype mark = m_log.messages.size();
        if (!fromKey.isEmpty()) {
            db::DataSet &source = position(kind, fromKey);
            try {
                // The copy takes the source's MapID and Description, and the clock's current time.
                db::CopyProject(m_dm, m_log, source.integer(QStringLiteral("MapID")), key,
                                source.text(QStringLiteral("Description")), m_clock.now());
            } catch (const keldar::Aborted &) {
                refused(QStringLiteral("Name"), mark);
            }
            // Refreshed so that position can then find the new project.
            maps.refresh();
        } else {
            try {
                maps.insert();
                maps.setValue(QStringLiteral("Name"), key);
                maps.post();
            } catch (const db::SilentAbort &) {
                refused(QStringLiteral("Name"), mark);
            }
        }
    } else {
        // A new record goes to the kind's first data set. A copy goes to the data set where the
        // source was found, so a hydrology copied from a pond lands in tblHydrologyPond.
        QString table = kind.dataSets.front();
        if (!fromKey.isEmpty()) {
            position(kind, fromKey);
            for (const QString &name : kind.dataSets) {
                db::DataSet &ds = m_dm.dataSet(name);
                if (ds.currentIndex() >= 0 && same(ds.text(kind.keyColumn), fromKey)) {
                    table = name;
                    break;
                }
            }
        }
        db::DataSet &ds = m_dm.dataSet(table);
        m_dm.OpenUnfiltered(ds);
        transaction.refreshOnRollback(ds);
        // Checked before checkNewKey: "5" passes, "five" is refused.
        if (kind.integerKey && !shell::parseInteger(key.trimmed().toStdString())) {
            throw RecordUsageError(QStringLiteral("the key of a %1 is a number").arg(kind.name));
        }
        checkNewKey(kind, ds, key);
        // An integer key is trimmed and converted; a text key is stored as typed.
        const QVariant keyValue =
            kind.integerKey ? QVariant(key.trimmed().toLongLong()) : QVariant(key);
        const qsizetype mark = m_log.messages.size();
        try {
            if (!fromKey.isEmpty()) {
                // The source key is read from the row that position left current.
                const QVariant sourceKey = ds.value(kind.keyColumn);
                std::unique_ptr<db::DataSet> source = m_dm.CloneTable(ds);
                // The clone is located on the stored key, matching case exactly.
                source->locate(kind.keyColumn, sourceKey, Qt::CaseSensitive);
                // The windows' copy: posted without the save question.
                db::GuardSuspension guards(m_dm.state());
                ds.insert();
                if (!m_dm.CopyRecordFields(*source, ds)) {
                    refused(QString(), mark);
                }
                ds.setValue(kind.keyColumn, keyValue);
                if (!kind.nameColumn.isEmpty()) {
                    // A sediment named "Clay" is copied as "copy_Clay".
                    ds.setValue(kind.nameColumn,
                                kind.copyNamePrefix + source->text(kind.nameColumn));
                }
                if (kind.name == QLatin1String("substance")) {
                    // The copy is this program's own, so it can be changed.
                    ds.setValue(QStringLiteral("SubSource"), editors::keldarSubstanceSource);
                }
                ds.post();
                // Children are copied after the record is posted, with the keys converted to text.
                copyChildren(kind, sourceKey.toString(), keyValue.toString());
            } else {
                ds.insert();
                ds.setValue(kind.keyColumn, keyValue);
                ds.post();
            }
        } catch (const db::SilentAbort &) {
            refused(QString(), mark);
        } catch (const db::FieldValueError &e) {
            throw RecordRefused(QString(), e.message());
        }
    }
    // Positioned again on the new key. The key is returned as stored, and any changes follow the
    // same resolve, apply and afterChanges path as set.
    db::DataSet &main = position(kind, key);
    const QString stored = main.text(kind.keyColumn);
    if (!changes.empty()) {
        const std::vector<Target> targets = resolve(kind, main, changes);
        apply(kind, main, targets);
        afterChanges(kind, main, targets);
    } else {
        // Even with no changes, the required fields of the new record are checked.
        afterChanges(kind, main, {});
    }
    transaction.commit();
    return stored;
}

void RecordStore::remove(const RecordKind &kind, const QString &key)
{
    db::Transaction transaction(m_dm.database());
    db::DataSet &main = position(kind, key);
    transaction.refreshOnRollback(main);
    const qsizetype mark = m_log.messages.size();
    try {
        if (kind.name == runKind) {
            // For runs, CheckFocusProject can refuse before anything is removed.
            db::CheckFocusProject(m_dm);
        }
        main.remove();
    } catch (const db::SilentAbort &) {
        // Set by ask when the delete question went unconfirmed, so the refusal tells the user how
        // to confirm.
        if (m_log.deleteDeclined) {
            throw RecordRefused(QString(), db::messages::deleteQuestion +
                                               QStringLiteral(" (confirm with --yes)"));
        }
        refused(QString(), mark);
    }
    transaction.commit();
}

void RecordStore::createRun(const QString &runId, const QString &projectName,
                            const QString &fromRunId, const std::vector<Assignment> &changes)
{
    db::DataSet &maps = m_dm.dataSet(QStringLiteral("tblKeldarMap"));
    m_dm.OpenUnfiltered(maps);
    // The project is found by name before any transaction starts.
    if (!maps.locate(QStringLiteral("Name"), projectName)) {
        throw RecordUsageError(QStringLiteral("there is no project named '%1'").arg(projectName));
    }
    const qsizetype mark = m_log.messages.size();
    try {
        // Checked on the located project before the run ID rules are applied.
        db::CheckFocusProject(m_dm);
    } catch (const db::SilentAbort &) {
        refused(QString(), mark);
    }
    RunIdRules ids(m_dm);
    // The run ID is checked before the transaction is opened.
    ids.check(runId);
    db::Transaction transaction(m_dm.database());
    db::DataSet &runs = m_dm.dataSet(QStringLiteral("qryRuns"));
    transaction.refreshOnRollback(maps);
    try {
        if (!fromRunId.isEmpty()) {
            // The source run is looked for only among the named project's runs.
            m_dm.openRunOfProject(runs, maps.integer(QStringLiteral("MapID")), fromRunId);
            if (!runs.locate(QStringLiteral("RunID"), fromRunId)) {
                throw RecordUsageError(QStringLiteral("there is no run '%1' in project '%2'")
                                           .arg(fromRunId, projectName));
            }
            m_dm.OpenUnfiltered(m_dm.dataSet(QStringLiteral("tblSimulationParameters")));
            db::CopyCurrentRun(m_dm, runId);
        } else {
            // The new run takes the first location and its first water body, as the browser's.
            m_dm.OpenUnfiltered(m_dm.dataSet(QStringLiteral("tblLocations")));
            db::CreateProjectWithRun(m_dm, m_clock, runId);
        }
    } catch (const db::SilentAbort &) {
        refused(QString(), mark);
    }
    if (!changes.empty()) {
        // findKind cannot give null here, because "run" is in recordKinds.
        const RecordKind &kind = *findKind(runKind);
        // The new run is positioned like any other run, so its changes go through the same
        // resolve, apply and afterChanges path.
        db::DataSet &main = position(kind, runId);
        const std::vector<Target> targets = resolve(kind, main, changes);
        apply(kind, main, targets);
        afterChanges(kind, main, targets);
    }
    transaction.commit();
}

} // namespace keldar::records
