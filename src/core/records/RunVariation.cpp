/*
 * Makes many runs at once from a table. Each row of comma-separated text becomes a copy of a base
 * run of a project, with the row's values placed in the new run, in its simulation parameters, or
 * in copies of the records the run uses. parseVariationTable() reads the text into a header, rows
 * and their line numbers. RunVariation::make() first resolves the header into columns, converts
 * and range-checks every cell, and settles every RunID, all before writing anything. Then, inside
 * one database transaction, it copies records through data sets that carry the windows' rules,
 * builds a sub-project and a run for each row, and commits, or rolls back for a dry run.
 */
#include "core/records/RunVariation.h"

#include "core/database/Clock.h"
#include "core/database/DataSet.h"
#include "core/database/EditRules.h"
#include "core/database/ModuleState.h"
#include "core/database/RunBrowserServices.h"
#include "core/database/RunServices.h"
#include "core/database/SqlUtil.h"
#include "core/database/TdmKeldar.h"
#include "core/database/Transaction.h"
#include "core/editors/Sorption.h"
#include "core/records/RunIdRules.h"

#include <QSqlQuery>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace keldar::records {

// Builds, for example, "row 3, column substance.DT50WatRef: message". A row of 0 or less and an
// empty column are left out, so errors about the whole table show only the message.
QString VariationError::located() const
{
    QString where;
    if (m_row > 0) {
        where = QStringLiteral("row %1").arg(m_row);
    }
    if (!m_column.isEmpty()) {
        where += (where.isEmpty() ? QString() : QStringLiteral(", ")) +
                 QStringLiteral("column %1").arg(m_column);
    }
    return where.isEmpty() ? message() : where + QStringLiteral(": ") + message();
}

// Unquoted cells are trimmed, while quoted cells keep their spaces and read "" as one quote. Blank
// lines are skipped. The first non-blank row is the header, and every later row must have as many
// cells. Example: a line `a, "b ""x"" "` gives the cells `a` and `b "x" `.
VariationTable parseVariationTable(const QString &input)
{
    QString text = input;
    // A leading byte-order mark is dropped so it does not become part of the first header cell.
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    VariationTable table;
    QStringList cells;
    QString cell;
    bool quoted = false;
    bool wasQuoted = false;
    // `line` counts every newline, including those inside quoted cells. `rowLine` is the line
    // where the current row began, and row errors report it.
    int line = 1;
    int rowLine = 1;
    const auto endRow = [&] {
        cells << (wasQuoted ? cell : cell.trimmed());
        cell.clear();
        wasQuoted = false;
        // An empty line ends as a single empty cell and is not a row. A line of only commas is a
        // row of empty cells and must match the header's width.
        const bool blank = cells.size() == 1 && cells.front().isEmpty();
        if (!blank) {
            if (table.header.isEmpty()) {
                table.header = cells;
            } else {
                if (cells.size() != table.header.size()) {
                    throw VariationError(rowLine, QString(),
                                         QStringLiteral("the row has %1 cells, the header %2")
                                             .arg(cells.size())
                                             .arg(table.header.size()),
                                         true);
                }
                table.rows.push_back(cells);
                // `lines` stays parallel to `rows`, so make() can name the text line of any row.
                table.lines.push_back(rowLine);
            }
        }
        cells.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // A doubled quote inside a quoted cell adds one quote and keeps the cell open.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    cell += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == QLatin1Char('\n')) {
                    ++line;
                }
                cell += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            // A quote may only open a cell. A quote after text, or after an earlier quoted part of
            // the same cell, is an error.
            if (!cell.trimmed().isEmpty() || wasQuoted) {
                throw VariationError(line, QString(),
                                     QStringLiteral("a quote in the middle of a cell"), true);
            }
            // Spaces before an opening quote are dropped.
            cell.clear();
            quoted = true;
            wasQuoted = true;
        } else if (c == QLatin1Char(',')) {
            cells << (wasQuoted ? cell : cell.trimmed());
            cell.clear();
            wasQuoted = false;
        } else if (c == QLatin1Char('\n')) {
            endRow();
            ++line;
            rowLine = line;
        } else if (c != QLatin1Char('\r')) {
            if (wasQuoted) {
                // After a closing quote only spaces may follow before the comma or line end, and
                // they are not added to the cell.
                if (!c.isSpace()) {
                    throw VariationError(line, QString(),
                                         QStringLiteral("text after the closing quote of a cell"),
                                         true);
                }
                continue;
            }
            cell += c;
        }
    }
    if (quoted) {
        throw VariationError(rowLine, QString(), QStringLiteral("a quote is not closed"), true);
    }
    // Ends a last row that has no newline after it. When the text ends in a newline, that row was
    // already ended and nothing is pending here.
    if (!cell.isEmpty() || !cells.isEmpty() || wasQuoted) {
        endRow();
    }
    if (table.header.isEmpty()) {
        // Row 0 keeps located() from naming a row.
        throw VariationError(0, QString(), QStringLiteral("the table is empty"), true);
    }
    return table;
}

namespace {

// Header parts, kind names and field names are matched without regard to case throughout.
bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The filter value ruledTable uses for text keys, paired with -1 for integer keys, so a new set
// opens without the table's existing rows.
const QString noRow = QStringLiteral("\x01");

/// A data set of its own on the table of a module data set, with that data set's rules and the
/// ranges of its table, holding only the rows this command adds.
std::unique_ptr<db::DataSet> ruledTable(db::TdmKeldar &dm, const QString &moduleDataSet,
                                        const QString &keyColumn, bool integerKey)
{
    db::DataSet &module = dm.dataSet(moduleDataSet);
    auto ds = db::DataSet::forTable(dm.database(), moduleDataSet + QStringLiteral("Varied"),
                                    module.table());
    ds->rules() = module.rules();
    dm.applyRanges(*ds);
    ds->setFilter({{keyColumn, integerKey ? QVariant(-1) : QVariant(noRow)}});
    ds->setFiltered(true);
    ds->open();
    return ds;
}

/// The rows of `table` whose `column` equals `value`.
std::unique_ptr<db::DataSet> rowsOf(db::TdmKeldar &dm, const QString &table,
                                    const QString &column, const QVariant &value)
{
    // A read-only view of the base rows, which act as the source of copies.
    auto ds = db::DataSet::forTable(dm.database(), table + QStringLiteral("Base"), table);
    ds->setFilter({{column, value}});
    ds->setFiltered(true);
    ds->open();
    return ds;
}

/// A header cell resolved to a field.
struct Column
{
    // The cell's position within each row of the table.
    int index = 0;
    QString header;
    const RecordKind *kind = nullptr;
    const ChildKind *child = nullptr;
    // 1-based row of the child list; 0 for a field of the record itself.
    int number = 0;
    QString field;
    bool onParameters = false; ///< a run field of the simulation parameters
    // The column's description from the data set the values go to. It drives the conversion and
    // range check of the cells.
    db::ColumnInfo info;
};

/// A record of the base run copied for each row that varies it, with its children.
struct CopyPlan
{
    const RecordKind *kind = nullptr;
    // The key of the base run's record of this kind; `source` is filtered on it.
    QVariant baseKey;
    std::unique_ptr<db::DataSet> source, target;
    struct Child
    {
        const ChildKind *kind;
        std::unique_ptr<db::DataSet> source, target;
    };
    std::vector<Child> children;
    // Set when a header column names this kind. The location plan can exist without it, made only
    // so the location can point to other copies.
    bool varied = false;

    db::DataSet *childTarget(const ChildKind *c)
    {
        for (Child &child : children) {
            if (child.kind == c) {
                return child.target.get();
            }
        }
        return nullptr;
    }
    // The number of rows in the base record's list, which is the upper limit for row numbers in
    // headers; 0 for a list the plan does not hold.
    int childRows(const ChildKind *c) const
    {
        for (const Child &child : children) {
            if (child.kind == c) {
                return child.source->recordCount();
            }
        }
        return 0;
    }
};

} // namespace

struct RunVariation::Impl
{
    Impl(db::TdmKeldar &dataModule, MessageLog *messages, const db::Clock &systemClock)
        : dm(dataModule), log(messages), clock(systemClock)
    {
    }

    db::TdmKeldar &dm;
    MessageLog *log;
    const db::Clock &clock;

    // Without a log the mark is 0 and lastSince() returns "", so refusals fall back to a general
    // message.
    qsizetype mark() const { return log ? log->messages.size() : 0; }
    QString lastSince(qsizetype from) const { return log ? log->lastSince(from) : QString(); }
    db::sql::StatementCache statements;

    // One plan per kind name, made by the first header column that needs it and reused for every
    // row.
    std::map<QString, CopyPlan> plans; ///< by kind name
    std::unique_ptr<db::DataSet> baseRun, baseParameters, baseProject;
    std::unique_ptr<db::DataSet> newRuns, newParameters, newProjects, newLinks;

    QVariant scalar(const QString &text, const std::vector<QVariant> &binds)
    {
        QSqlQuery &query = statements.exec(dm.database(), text, binds);
        return query.next() ? query.value(0) : QVariant();
    }

    // Compares without case, so a code that differs from an existing one only in case counts as
    // taken.
    bool taken(const QString &table, const QString &column, const QString &code)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? COLLATE NOCASE")
                          .arg(db::sql::quoteName(table), db::sql::quoteName(column)),
                      {code})
                   .toLongLong() > 0;
    }

    /// The code of a row's copy: the base code cut so that "_" + RunID fits the field's width,
    /// with a counter before the "_" when that code is taken.
    QString derivedCode(const QString &table, const QString &column, int width,
                        const QString &base, const QString &runId)
    {
        // Example: base "FOCUS_SUBSTANCE" with width 15 and RunID "000000012". The suffix
        // "_000000012" leaves room for 5 characters of the base, giving "FOCUS_000000012"; if that
        // is taken, n=1 gives "FOCU1_000000012". A tail at least as wide as the field keeps only
        // its right part, and a width of 0 or less sets no limit.
        const QString suffix = QLatin1Char('_') + runId;
        for (int n = 0;; ++n) {
            const QString tail = (n == 0 ? QString() : QString::number(n)) + suffix;
            const QString code = width <= 0 ? base + tail
                                 : tail.size() >= width
                                     ? tail.right(width)
                                     : base.left(width - tail.size()) + tail;
            if (!taken(table, column, code)) {
                return code;
            }
        }
    }

    CopyPlan &plan(const RecordKind &kind, const QString &table, const QVariant &baseKey)
    {
        // An existing plan is returned unchanged, whatever key is passed.
        CopyPlan &p = plans[kind.name];
        if (p.kind) {
            return p;
        }
        p.kind = &kind;
        p.baseKey = baseKey;
        const db::DataSet &module = dm.dataSet(table);
        // `source` holds the base record and `target` the ruled empty set the copies go through.
        // Each child list gets the same pair, linked by its link column and keyed like the parent.
        p.source = rowsOf(dm, module.table(), kind.keyColumn, baseKey);
        p.target = ruledTable(dm, table, kind.keyColumn, kind.integerKey);
        for (const ChildKind &child : kind.children) {
            const db::DataSet &rows = dm.dataSet(child.dataSet);
            p.children.push_back({&child, rowsOf(dm, rows.table(), child.linkColumn, baseKey),
                                  ruledTable(dm, child.dataSet, child.linkColumn,
                                             kind.integerKey)});
        }
        return p;
    }

    // Reports the last message the rules showed since `mark`, or a general text when they showed
    // none.
    [[noreturn]] void refusedAt(int line, const QString &column, qsizetype mark)
    {
        QString message = lastSince(mark);
        throw VariationError(line, column,
                             message.isEmpty() ? QStringLiteral("The change was refused")
                                               : message);
    }

    /// Sets a value through the data set's checks, naming the cell on a refusal.
    void put(db::DataSet &ds, const QString &column, const QVariant &value, int line,
             const QString &header)
    {
        // The mark is taken before the change so that only messages raised by this change are
        // reported.
        const qsizetype mark = this->mark();
        try {
            ds.setValue(column, value);
        } catch (const db::FieldValueError &e) {
            throw VariationError(line, header, e.message());
        } catch (const db::SilentAbort &) {
            // A silent abort means a rule refused after showing its message, which refusedAt picks
            // up.
            refusedAt(line, header, mark);
        }
    }

    /// Copies the base record of `p` under `code`, with `overrides`, the row's values of its own
    /// fields and its children (with the row's values of their fields).
    void copyRecord(CopyPlan &p, const QVariant &code, const std::map<QString, QVariant> &overrides,
                    const std::vector<Column> &columns, const std::vector<QVariant> &values,
                    int line,
                    const std::function<void(const ChildKind &, db::DataSet &)> &childOverrides = {})
    {
        db::DataSet &target = *p.target;
        const qsizetype mark = this->mark();
        try {
            target.insert();
            // The base record's fields are copied into the new row; a false result is treated as a
            // refusal.
            if (!dm.CopyRecordFields(*p.source, target)) {
                refusedAt(line, QString(), mark);
            }
            target.setValue(p.kind->keyColumn, code);
            if (!p.kind->nameColumn.isEmpty()) {
                // Copies that have a name column get the kind's copy prefix in front of the base's
                // name.
                target.setValue(p.kind->nameColumn,
                                p.kind->copyNamePrefix + p.source->text(p.kind->nameColumn));
            }
            if (p.kind->name == QLatin1String("substance")) {
                target.setValue(QStringLiteral("SubSource"), editors::keldarSubstanceSource);
            }
            // Overrides come after the copy, so for a location the codes of the new sediment and
            // meteo station replace the base's.
            for (const auto &[column, value] : overrides) {
                target.setValue(column, value);
            }
        } catch (const db::SilentAbort &) {
            refusedAt(line, QString(), mark);
        } catch (const db::FieldValueError &e) {
            throw VariationError(line, QString(), e.message());
        }
        // The row's values for the record's own fields go through put(), and so through the rules,
        // after the copy and before the post.
        for (const Column &c : columns) {
            if (c.kind == p.kind && !c.child) {
                put(target, c.field, values[std::size_t(c.index)], line, c.header);
            }
        }
        try {
            target.post();
        } catch (const db::SilentAbort &) {
            refusedAt(line, QString(), mark);
        }
        for (CopyPlan::Child &child : p.children) {
            db::DataSet &rows = *child.target;
            std::vector<int> made;
            // Every base row of the list is copied under the new code, in the base's order.
            for (child.source->first(); !child.source->eof(); child.source->next()) {
                try {
                    rows.insert();
                    rows.setValue(child.kind->linkColumn, code);
                    // The rows are copied as they are; their derived values stay the original's.
                    for (const db::ColumnInfo &column : child.source->columns()) {
                        if (same(column.name, child.kind->linkColumn)) {
                            continue;
                        }
                        QVariant value = child.source->value(column.name);
                        if (same(column.name, QStringLiteral("LocationWBCode"))) {
                            // LocationWBCode gets a numbered code unique within the target set, so
                            // the copied rows do not clash with each other.
                            value = db::UniqueNumberedCode(rows, column.name, value.toString());
                        }
                        // Values are copied without rules, as they stand in the base row.
                        rows.setValueNoRules(column.name, value);
                    }
                    if (childOverrides) {
                        childOverrides(*child.kind, rows);
                    }
                    rows.post();
                } catch (const db::SilentAbort &) {
                    refusedAt(line, QString(), mark);
                } catch (const db::FieldValueError &e) {
                    throw VariationError(line, QString(), e.message());
                }
                // Keeps each copy's position in base order, so that row N of a header maps to
                // made[N-1].
                made.push_back(rows.currentIndex());
            }
            // Each column of this list edits its copied row after all rows exist. The header check
            // against childRows() guarantees that `made` has that row.
            for (const Column &c : columns) {
                if (c.kind != p.kind || c.child != child.kind) {
                    continue;
                }
                try {
                    rows.moveTo(made[std::size_t(c.number - 1)]);
                    rows.edit();
                } catch (const db::SilentAbort &) {
                    refusedAt(line, c.header, mark);
                }
                put(rows, c.field, values[std::size_t(c.index)], line, c.header);
                try {
                    rows.post();
                } catch (const db::SilentAbort &) {
                    refusedAt(line, c.header, mark);
                }
            }
        }
    }
};

RunVariation::RunVariation(db::TdmKeldar &dm, const db::Clock &clock, MessageLog *log)
    : d(std::make_unique<Impl>(dm, log, clock))
{
}

RunVariation::~RunVariation() = default;

// Returns one VariedRun per table row, in table order, carrying each column's header and raw cell
// text. `progress` receives the rows done and the total after each row.
std::vector<VariedRun> RunVariation::make(const QString &projectName, const QString &baseRunId,
                                          const VariationTable &table, bool dryRun,
                                          const std::function<void(int, int)> &progress)
{
    db::TdmKeldar &dm = d->dm;
    // The project is found by name in the map table. Its MapID ties sub-projects to the project
    // through MapxProject.
    db::DataSet &maps = dm.dataSet(QStringLiteral("tblKeldarMap"));
    dm.OpenUnfiltered(maps);
    if (!maps.locate(QStringLiteral("Name"), projectName)) {
        throw RecordUsageError(QStringLiteral("there is no project named '%1'").arg(projectName));
    }
    const qint64 mapId = maps.integer(QStringLiteral("MapID"));
    {
        const qsizetype mark = d->mark();
        try {
            // The Focus check. A silent abort becomes a RecordRefused with the message it showed,
            // or db::messages::locked when it showed none.
            db::CheckFocusProject(dm);
        } catch (const db::SilentAbort &) {
            throw RecordRefused(QString(), d->lastSince(mark).isEmpty() ? db::messages::locked : d->lastSince(mark));
        }
    }

    // The base run and the records it uses, read once.
    d->baseRun = rowsOf(dm, QStringLiteral("Runs"), QStringLiteral("RunID"), baseRunId);
    // The base run must exist and its sub-project must belong to this project's map.
    if (d->baseRun->isEmpty() ||
        d->scalar(QStringLiteral("SELECT COUNT(*) FROM MapxProject WHERE MapID = ? AND "
                                 "ProjectID = ?"),
                  {mapId, d->baseRun->value(QStringLiteral("ProjectID"))})
                .toLongLong() == 0) {
        throw RecordUsageError(
            QStringLiteral("there is no run '%1' in project '%2'").arg(baseRunId, projectName));
    }
    db::DataSet &baseRun = *d->baseRun;
    d->baseParameters =
        rowsOf(dm, QStringLiteral("SimulationParameters"), QStringLiteral("RunID"), baseRunId);
    d->baseProject = rowsOf(dm, QStringLiteral("Projects"), QStringLiteral("ProjectID"),
                            baseRun.value(QStringLiteral("ProjectID")));
    if (d->baseParameters->isEmpty() || d->baseProject->isEmpty()) {
        throw RecordUsageError(QStringLiteral("run '%1' has no simulation parameters or no "
                                              "sub-project")
                                   .arg(baseRunId));
    }
    const QString baseLocation = baseRun.text(QStringLiteral("LocationCode"));
    const QString baseWaterBody = baseRun.text(QStringLiteral("WaterbodyCode"));
    // The base run's hydrology is the first LocationxWaterBody row, by rowid, of its location and
    // water body.
    const QVariant baseHydrology = d->scalar(
        QStringLiteral("SELECT HydrologyCode FROM LocationxWaterBody WHERE LocationCode = ? "
                       "COLLATE NOCASE AND WaterBodyCode = ? COLLATE NOCASE ORDER BY rowid"),
        {baseLocation, baseWaterBody});
    const auto locationField = [&](const char *column) {
        return d->scalar(QStringLiteral("SELECT %1 FROM Locations WHERE LocationCode = ?")
                             .arg(QString::fromLatin1(column)),
                         {baseLocation});
    };
    // Four empty ruled sets receive, per row, the new run, its parameters, its sub-project and its
    // link to the map.
    d->newRuns = ruledTable(dm, QStringLiteral("tblInsertRuns"), QStringLiteral("RunID"), false);
    d->newParameters =
        ruledTable(dm, QStringLiteral("tblSimParam"), QStringLiteral("RunID"), false);
    d->newParameters->rules() = {}; // inserted beside its run, as the run copy does
    d->newProjects =
        ruledTable(dm, QStringLiteral("tblProjects"), QStringLiteral("ProjectID"), true);
    d->newLinks =
        ruledTable(dm, QStringLiteral("tblInsertMapxProject"), QStringLiteral("MapID"), true);

    // The header.
    std::vector<Column> columns;
    int runIdColumn = -1;
    const auto headerError = [&](int index, const QString &message) {
        return VariationError(1, table.header[index], message);
    };
    for (int i = 0; i < table.header.size(); ++i) {
        const QString header = table.header[i].trimmed();
        // At most one column holds the RunIDs. It is not a field, so it is kept out of `columns`.
        if (same(header, QStringLiteral("RunID"))) {
            if (runIdColumn >= 0) {
                throw headerError(i, QStringLiteral("RunID is given twice"));
            }
            runIdColumn = i;
            continue;
        }
        const QStringList parts = header.split(QLatin1Char('.'));
        Column c;
        c.index = i;
        c.header = header;
        // A kind is looked up only when there are at least two parts. The shape is checked first
        // so its message takes precedence.
        c.kind = parts.size() >= 2 ? findKind(parts[0]) : nullptr;
        if (parts.size() != 2 && parts.size() != 4) {
            throw headerError(i, QStringLiteral("not RunID, KIND.FIELD or KIND.CHILD.N.FIELD"));
        }
        if (!c.kind) {
            throw headerError(i, QStringLiteral("'%1' is not a kind of record").arg(parts[0]));
        }
        if (c.kind->name == QLatin1String("project") ||
            c.kind->name == QLatin1String("building-block")) {
            throw headerError(i, QStringLiteral("a %1 cannot be varied per run").arg(c.kind->name));
        }
        // A header repeated in another case is refused as a duplicate.
        for (const Column &other : columns) {
            if (same(other.header, header)) {
                throw headerError(i, QStringLiteral("the field is given twice"));
            }
        }
        c.field = parts.back();
        // The base record of the kind and the data set its copies go through.
        db::DataSet *fields = nullptr;
        const RecordKind &kind = *c.kind;
        const auto planOf = [&](const char *dataSet, const QVariant &key) -> CopyPlan & {
            // A base run without a record of this kind cannot have that record varied.
            if (key.isNull() || key.toString().isEmpty()) {
                throw headerError(i, QStringLiteral("the base run has no %1").arg(kind.name));
            }
            return d->plan(kind, QString::fromLatin1(dataSet), key);
        };
        CopyPlan *p = nullptr;
        if (kind.name == QLatin1String("run")) {
            if (parts.size() != 2) {
                throw headerError(i, QStringLiteral("a run's lists cannot be varied per run"));
            }
            // A run field goes to the Runs row when that table has the column, otherwise to the
            // simulation parameters.
            fields = d->newRuns.get();
            if (!fields->hasColumn(c.field)) {
                fields = d->newParameters.get();
                c.onParameters = true;
            }
            static const QStringList fixed = {
                QStringLiteral("LocationCode"), QStringLiteral("WaterbodyCode"),
                QStringLiteral("ApplicationSchemeID"), QStringLiteral("CropCode")};
            // These fields name the run's records. Those records are varied by copying them, which
            // sets these fields per row.
            if (fixed.contains(c.field, Qt::CaseInsensitive)) {
                throw headerError(i, QStringLiteral("the run's %1 is not varied; vary the fields "
                                                    "of its records instead")
                                         .arg(c.field));
            }
        } else if (kind.name == QLatin1String("substance")) {
            // Each kind's base key comes from where the run finds it: the substance from the
            // sub-project; the scheme, water body and location from the run; the sediment and
            // meteo station from the location; the hydrology from the location and water body
            // pair.
            p = &planOf("tblSubstances",
                        d->baseProject->value(QStringLiteral("SubstanceCode")));
        } else if (kind.name == QLatin1String("scheme")) {
            p = &planOf("tblApplicationSchemes",
                        baseRun.value(QStringLiteral("ApplicationSchemeID")));
        } else if (kind.name == QLatin1String("water-body")) {
            p = &planOf("tblWaterBodies", baseWaterBody);
        } else if (kind.name == QLatin1String("location")) {
            p = &planOf("tblLocations", baseLocation);
        } else if (kind.name == QLatin1String("sediment")) {
            p = &planOf("tblSediment", locationField("SedimentCode"));
        } else if (kind.name == QLatin1String("meteo-station")) {
            p = &planOf("tblMeteoStations", locationField("MeteoStationCode"));
        } else if (kind.name == QLatin1String("hydrology")) {
            // The hydrology's data set depends on whether its code has a HydrologyPond row;
            // otherwise the watercourse table is used.
            const bool pond = d->scalar(QStringLiteral("SELECT COUNT(*) FROM HydrologyPond WHERE "
                                                       "HydrologyCode = ?"),
                                        {baseHydrology})
                                  .toLongLong() > 0;
            p = &planOf(pond ? "tblHydrologyPond" : "tblHydrologyWatercourse", baseHydrology);
        }
        if (p) {
            p->varied = true;
            fields = p->target.get();
            if (parts.size() == 4) {
                c.child = kind.child(parts[1]);
                if (!c.child) {
                    throw headerError(i, QStringLiteral("a %1 has no list '%2'").arg(kind.name,
                                                                                    parts[1]));
                }
                bool ok = false;
                c.number = parts[2].toInt(&ok);
                // Row numbers must lie within the base record's list, so copyRecord() always finds
                // the row to edit.
                if (!ok || c.number < 1 || c.number > p->childRows(c.child)) {
                    throw headerError(i, QStringLiteral("the base run's %1 has %2 %3 row(s)")
                                             .arg(kind.name)
                                             .arg(p->childRows(c.child))
                                             .arg(c.child->name));
                }
                fields = p->childTarget(c.child);
            }
        }
        // The field must be a column of the data set its values go to.
        if (!fields || !fields->hasColumn(c.field)) {
            throw headerError(i, QStringLiteral("a %1 has no field '%2'").arg(kind.name, c.field));
        }
        c.info = fields->column(c.field);
        // The data set's spelling of the column replaces the header's.
        c.field = c.info.name;
        const bool link = c.child && same(c.field, c.child->linkColumn);
        static const QStringList kept = {
            QStringLiteral("Locked"),       QStringLiteral("Focus"),
            QStringLiteral("SubSource"),    QStringLiteral("ModificationDate"),
            QStringLiteral("CreationDate"), QStringLiteral("RunResults"),
            QStringLiteral("ProjectID"),    QStringLiteral("RunID")};
        // Refused fields: link and key columns, the kept bookkeeping fields, and any list of the
        // location, whose rows the copy itself rewrites for the new water body and hydrology.
        if (link || same(c.field, kind.keyColumn) || kept.contains(c.field, Qt::CaseInsensitive) ||
            (same(kind.name, QStringLiteral("location")) && c.child)) {
            throw headerError(i, QStringLiteral("'%1' cannot be varied").arg(c.field));
        }
        columns.push_back(c);
    }
    // A copy of anything the location refers to comes with a copy of the location.
    const bool copyLocation = std::any_of(columns.begin(), columns.end(), [](const Column &c) {
        static const QStringList kinds = {
            QStringLiteral("location"), QStringLiteral("water-body"), QStringLiteral("hydrology"),
            QStringLiteral("sediment"), QStringLiteral("meteo-station")};
        return kinds.contains(c.kind->name);
    });
    if (copyLocation) {
        // This plan is not marked varied. It is copied through the location branch of the row
        // loop, not through the kinds loop.
        d->plan(*findKind(QStringLiteral("location")), QStringLiteral("tblLocations"),
                baseLocation);
    }

    // Every cell, before anything is made.
    RunIdRules ids(dm);
    // Converted values are indexed by header position. The RunID position stays null, because
    // RunIDs are kept in `runIds`.
    std::vector<std::vector<QVariant>> values(table.rows.size());
    std::vector<QString> runIds(table.rows.size());
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const QStringList &cells = table.rows[r];
        const int line = table.lines[r];
        values[r].resize(std::size_t(cells.size()));
        if (runIdColumn >= 0) {
            runIds[r] = cells[runIdColumn].trimmed();
            try {
                // Each RunID is checked and then reserved at once. A RunID repeated in the table,
                // even with other padding or case, is therefore refused on its second row.
                ids.check(runIds[r]);
            } catch (const RecordRefused &e) {
                throw VariationError(line, table.header[runIdColumn], e.message());
            }
            ids.reserve(runIds[r]);
        }
        for (const Column &c : columns) {
            QVariant value;
            try {
                value = typedValue(c.info, c.header, cells[c.index]);
            } catch (const keldar::Error &e) {
                QString message = e.message();
                // The error already names the column, so a leading "header: " is dropped from the
                // message.
                if (message.startsWith(c.header + QStringLiteral(": "))) {
                    message = message.mid(c.header.size() + 2);
                }
                throw VariationError(line, c.header, message);
            }
            // Numeric cells are range-checked here, before any write, with the same message the
            // rules use.
            if (value.isValid() && c.info.hasRange() &&
                (c.info.kind == db::ColumnKind::Double || c.info.kind == db::ColumnKind::Integer)) {
                const double v = value.toDouble();
                if ((c.info.minValue && v < *c.info.minValue) ||
                    (c.info.maxValue && v > *c.info.maxValue)) {
                    throw VariationError(line, c.header, db::rangeMessage(c.info, v));
                }
            }
            values[r][std::size_t(c.index)] = value;
        }
    }
    if (runIdColumn < 0) {
        // The highest all-digit RunID among the runs of this project's maps. With none, the empty
        // text makes numbering start at "000000001". A highest of "000000041" gives "000000042",
        // "000000043" and so on.
        QString last = d->scalar(QStringLiteral("SELECT MAX(CAST(RunID AS INTEGER)) FROM Runs "
                                                "WHERE RunID NOT GLOB '*[^0-9]*' AND ProjectID "
                                                "IN (SELECT ProjectID FROM MapxProject WHERE "
                                                "MapID = ?)"),
                                 {mapId})
                           .toString();
        for (QString &runId : runIds) {
            runId = ids.nextAfter(last);
            ids.reserve(runId);
            last = runId;
        }
    }

    // Making the runs: one transaction, the copies posted as the windows' copies are.
    std::vector<VariedRun> made;
    db::GuardSuspension guards(dm.state());
    // Everything from here on is written in one transaction.
    db::Transaction transaction(dm.database());
    // Next free ids, fetched once and counted up by this loop. A negative value means no id was
    // found.
    qint64 projectId = db::NextId(dm, QStringLiteral("Projects"), QStringLiteral("ProjectID"));
    qint64 schemeId = db::NextId(dm, QStringLiteral("ApplicationSchemes"),
                                 QStringLiteral("ApplicationSchemeID"));
    if (projectId < 0 || schemeId < 0) {
        throw keldar::Error(QStringLiteral("Failed to find new ID"));
    }
    // A change to a water body's lengths can change its segments, so the new runs' segment lists
    // must then be rebuilt.
    const bool segmentsMayChange = std::any_of(columns.begin(), columns.end(), [](const Column &c) {
        return c.kind->name == QLatin1String("water-body") &&
               (same(c.field, QStringLiteral("TotalLength")) ||
                same(c.field, QStringLiteral("SegmentLength")));
    });
    // Copies with an integer key draw from the counter started at the next ApplicationSchemeID.
    // Text keys get a code derived from the base key and the RunID.
    const auto codeFor = [&](CopyPlan &p, const QString &runId) -> QVariant {
        if (p.kind->integerKey) {
            return schemeId++;
        }
        const db::ColumnInfo &info = p.target->column(p.kind->keyColumn);
        return d->derivedCode(p.target->table(), p.kind->keyColumn, info.width,
                              p.baseKey.toString(), runId);
    };
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const int line = table.lines[r];
        const QString &runId = runIds[r];
        const std::vector<QVariant> &row = values[r];
        const auto copied = [&](const char *kind) -> CopyPlan * {
            const auto found = d->plans.find(QString::fromLatin1(kind));
            return found != d->plans.end() && found->second.varied ? &found->second : nullptr;
        };
        std::map<QString, QVariant> codes; // kind name -> code of its copy
        // These are copied before the location, because the location's copy needs their new codes.
        for (const char *kind : {"substance", "scheme", "water-body", "hydrology", "sediment",
                                 "meteo-station"}) {
            if (CopyPlan *p = copied(kind)) {
                const QVariant code = codeFor(*p, runId);
                d->copyRecord(*p, code, {}, columns, row, line);
                codes[p->kind->name] = code;
            }
        }
        // Without copies, the run keeps the base's location and water body.
        QString location = baseLocation;
        QString waterBody = baseWaterBody;
        if (codes.count(QStringLiteral("water-body"))) {
            waterBody = codes[QStringLiteral("water-body")].toString();
        }
        if (copyLocation) {
            CopyPlan &p = d->plans[QStringLiteral("location")];
            const QVariant code = codeFor(p, runId);
            std::map<QString, QVariant> overrides;
            if (codes.count(QStringLiteral("sediment"))) {
                overrides[QStringLiteral("SedimentCode")] = codes[QStringLiteral("sediment")];
            }
            if (codes.count(QStringLiteral("meteo-station"))) {
                overrides[QStringLiteral("MeteoStationCode")] =
                    codes[QStringLiteral("meteo-station")];
            }
            // Link rows of the copied location that point to the base water body are pointed to
            // the new one. Their hydrology moves to the new hydrology when one was copied and they
            // held the base's.
            d->copyRecord(p, code, overrides, columns, row, line,
                          [&](const ChildKind &, db::DataSet &link) {
                              if (!same(link.text(QStringLiteral("WaterBodyCode")),
                                        baseWaterBody)) {
                                  return;
                              }
                              link.setValueNoRules(QStringLiteral("WaterBodyCode"), waterBody);
                              if (codes.count(QStringLiteral("hydrology")) &&
                                  same(link.text(QStringLiteral("HydrologyCode")),
                                       baseHydrology.toString())) {
                                  link.setValueNoRules(QStringLiteral("HydrologyCode"),
                                                       codes[QStringLiteral("hydrology")]);
                              }
                          });
            location = code.toString();
        }

        // The run's own sub-project of the project, holding its substance.
        const qsizetype mark = d->mark();
        try {
            db::DataSet &projects = *d->newProjects;
            projects.insert();
            // The sub-project is a copy of the base's under the next ProjectID, holding the copied
            // substance when there is one.
            if (!dm.CopyRecordFields(*d->baseProject, projects)) {
                d->refusedAt(line, QString(), mark);
            }
            projects.setValue(QStringLiteral("ProjectID"), projectId);
            if (codes.count(QStringLiteral("substance"))) {
                projects.setValue(QStringLiteral("SubstanceCode"),
                                  codes[QStringLiteral("substance")]);
            }
            projects.post();
            db::DataSet &links = *d->newLinks;
            // Links the new sub-project to the project's map, which makes the run part of the
            // project.
            links.insert();
            links.setValue(QStringLiteral("MapID"), mapId);
            links.setValue(QStringLiteral("ProjectID"), projectId);
            links.post();

            db::DataSet &runs = *d->newRuns;
            runs.insert();
            if (!dm.CopyRecordFields(baseRun, runs)) {
                d->refusedAt(line, QString(), mark);
            }
            runs.setValue(QStringLiteral("RunID"), runId);
            runs.setValue(QStringLiteral("ProjectID"), projectId);
            // The run keeps the base's other fields, gets its own RunID, sub-project and records,
            // and is marked selected with no results.
            runs.setValue(QStringLiteral("Name"),
                          QStringLiteral("copy of ") + baseRun.text(QStringLiteral("Name")));
            runs.setValue(QStringLiteral("LocationCode"), location);
            runs.setValue(QStringLiteral("WaterbodyCode"), waterBody);
            if (codes.count(QStringLiteral("scheme"))) {
                runs.setValue(QStringLiteral("ApplicationSchemeID"),
                              codes[QStringLiteral("scheme")]);
            }
            runs.setValue(QStringLiteral("Selected"), QStringLiteral("Yes"));
            runs.setValue(QStringLiteral("RunResults"), QStringLiteral("Not available"));
        } catch (const db::SilentAbort &) {
            d->refusedAt(line, QString(), mark);
        } catch (const db::FieldValueError &e) {
            throw VariationError(line, QString(), e.message());
        }
        // The row's run fields are set through the rules after the fixed values, so they cannot be
        // overwritten by them.
        for (const Column &c : columns) {
            if (c.kind->name == QLatin1String("run") && !c.onParameters) {
                d->put(*d->newRuns, c.field, row[std::size_t(c.index)], line, c.header);
            }
        }
        try {
            // The run is posted before its parameters are inserted.
            d->newRuns->post();
            db::DataSet &parameters = *d->newParameters;
            parameters.insert();
            if (!dm.CopyRecordFields(*d->baseParameters, parameters)) {
                d->refusedAt(line, QString(), mark);
            }
            parameters.setValue(QStringLiteral("RunID"), runId);
            if (codes.count(QStringLiteral("water-body"))) {
                // The pond option follows the water body's code, as for every run.
                parameters.setValue(QStringLiteral("opPondWC"),
                                    waterBody.toUpper() == QLatin1String("FOCUS_POND") ? 0 : 1);
            }
        } catch (const db::SilentAbort &) {
            d->refusedAt(line, QString(), mark);
        } catch (const db::FieldValueError &e) {
            throw VariationError(line, QString(), e.message());
        }
        for (const Column &c : columns) {
            if (c.onParameters) {
                d->put(*d->newParameters, c.field, row[std::size_t(c.index)], line, c.header);
            }
        }
        try {
            d->newParameters->post();
        } catch (const db::SilentAbort &) {
            d->refusedAt(line, QString(), mark);
        }
        // The base run's lists are copied to the new run through the shared statement cache.
        db::copyRunLists(dm, baseRunId, runId, d->statements);
        if (segmentsMayChange) {
            // The run's segment lists follow its water body's segments, as in the run editor.
            db::DataSet &moduleRuns = dm.dataSet(QStringLiteral("qryRuns"));
            // The module's run data set is opened on the new run so that the segment lists are
            // filled for it.
            dm.openRunOfProject(moduleRuns, mapId, runId);
            dm.OpenUnfiltered(dm.dataSet(QStringLiteral("tblSimulationParameters")));
            db::FillSegmentLists(dm);
        }
        // Each row gets its own sub-project.
        ++projectId;
        VariedRun run{runId, {}};
        for (const Column &c : columns) {
            // The raw cell text is returned, not the converted value.
            run.values.emplace_back(c.header, table.rows[r][c.index]);
        }
        made.push_back(std::move(run));
        if (progress) {
            progress(int(r + 1), int(table.rows.size()));
        }
    }
    // A dry run makes every copy and runs every rule, then keeps nothing.
    if (dryRun) {
        transaction.rollback();
    } else {
        transaction.commit();
    }
    if (segmentsMayChange) {
        // The module's run data set, moved to each new run above, is filtered on the current map
        // again.
        db::FilterRunsOfCurrentMap(dm);
    }
    return made;
}

} // namespace keldar::records
