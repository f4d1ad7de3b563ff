/*
 * Imports a project file into the scenario database in two phases. readProjectFile opens the file
 * read-only, checks its integrity, format version and per-table row counts, and loads every
 * carried table into memory. Importer::plan then decides, in reference order, whether each keyed
 * scenario record is reused, added or renamed, picks the project's name and folder and gives
 * clashing runs new RunIDs, all without writing. Importer::apply writes the rows with keys and
 * references rewritten through the maps plan filled, then makes the folders and run files;
 * importProject runs both in one transaction and removes written files on any throw, while a dry
 * run stops after plan.
 */
#include "core/database/FieldCatalogue.h"
#include "core/database/RunServices.h"
#include "core/database/SqlUtil.h"
#include "core/database/Transaction.h"
#include "core/projectfile/ProjectFile.h"
#include "core/projectfile/ProjectFileTables.h"
#include "core/shell/Paths.h"
#include "core/shell/Version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <map>

namespace keldar::projectfile {
namespace {

using Row = QVariantList;
using db::FieldType;

/// The highest number in `column` of `table` plus one (1 for an empty table).
qint64 nextNumber(const QSqlDatabase &db, const QString &table, const QString &column)
{
    // MAX of an empty table is NULL, which toLongLong turns into 0, so the first number is 1; with
    // keys 3 and 9 the result is 10.
    QSqlQuery query = db::sql::run(db, QStringLiteral("SELECT MAX(%1) FROM %2")
                                           .arg(db::sql::quoteName(column), db::sql::quoteName(table)));
    return (query.next() ? query.value(0).toLongLong() : 0) + 1;
}

// Looks the column up in the catalogue's physical order, case-insensitively, so the index matches
// rows read through columnList; an unknown name throws instead of giving an index.
int columnIndex(const QString &table, const QString &column)
{
    const auto &fields = db::fieldsOf(table);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(column, Qt::CaseInsensitive) == 0) {
            return int(i);
        }
    }
    throw Error(QStringLiteral("The column %1.%2 is unknown.").arg(table, column));
}

// Keys are compared case-insensitively throughout the import: every map and set is keyed by this
// lower-cased text, so 'Pond1' and 'POND1' both fold to 'pond1'.
QString folded(const QVariant &value)
{
    return value.toString().toLower();
}

// ---------------------------------------------------------------------------------------------
// Reading the file

struct FileContent
{
    // The whole file in memory: meta holds the name/value pairs of the file's own table, rows each
    // carried table's rows in catalogue column order, storedFiles the number of run files, whose
    // contents stay in the file until writeRunFiles reads them.
    QString path;
    std::map<QString, QString> meta;
    std::map<QString, std::vector<Row>> rows;
    int storedFiles = 0;
};

FileContent readProjectFile(const QString &path)
{
    // Every check throws before the database is touched; a missing path is a plain Error, any
    // other unreadable content a NotAProjectFile naming the reason.
    const QFileInfo info(path);
    if (!info.isFile()) {
        throw Error(QStringLiteral("The project file '%1' does not exist.").arg(path));
    }
    const auto notAProjectFile = [&path](const QString &why) {
        return NotAProjectFile(
            QStringLiteral("'%1' is not a Keldar project file that can be read (%2); nothing was "
                           "imported.")
                .arg(path, why));
    };
    // Opened read-only, so reading never alters the file; the connection closes when this function
    // returns or throws.
    detail::FileConnection connection(path, true);
    if (!connection.isOpen()) {
        throw notAProjectFile(connection.errorText());
    }
    const QSqlDatabase &db = connection.database();
    FileContent content;
    content.path = path;
    {
        QSqlQuery check(db);
        // quick_check does not run on a file that is not SQLite and returns something other than
        // 'ok' for a damaged one.
        if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next()) {
            throw notAProjectFile(QStringLiteral("it is not a database file"));
        }
        if (check.value(0).toString() != QLatin1String("ok")) {
            throw notAProjectFile(QStringLiteral("the file is damaged or cut short"));
        }
    }
    if (!db::sql::tableExists(db, detail::metaTable)) {
        throw notAProjectFile(QStringLiteral("it holds no project"));
    }
    {
        QSqlQuery meta(db);
        if (!meta.exec(QStringLiteral("SELECT Name, Value FROM %1").arg(detail::metaTable))) {
            throw notAProjectFile(QStringLiteral("its version cannot be read"));
        }
        while (meta.next()) {
            content.meta[meta.value(0).toString()] = meta.value(1).toString();
        }
    }
    bool ok = false;
    // operator[] yields an empty text for a missing entry, which fails toInt, so a file without
    // FormatVersion gets the same error as one with a non-number or zero.
    const int version = QString(content.meta[QStringLiteral("FormatVersion")]).toInt(&ok);
    if (!ok || version < 1) {
        throw notAProjectFile(QStringLiteral("it names no format version"));
    }
    // Older versions pass: every version from 1 up to formatVersion is read.
    if (version > formatVersion) {
        throw NewerFormat(
            QStringLiteral("The project file '%1' has format version %2 (written by %3); this "
                           "program (%4) reads project files up to format version %5. Import it "
                           "with a newer Keldar.")
                .arg(path)
                .arg(version)
                .arg(content.meta[QStringLiteral("Program")], shell::guiVersionText())
                .arg(formatVersion));
    }
    for (const QString &table : detail::carriedTables()) {
        QSqlQuery select(db);
        select.setForwardOnly(true);
        // Columns are named from the catalogue, so a table lacking one of them fails here just as
        // a missing table does; rowid order keeps rows in the order they were written.
        if (!select.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                             .arg(detail::columnList(table), db::sql::quoteName(table)))) {
            throw notAProjectFile(QStringLiteral("the table %1 is missing or incomplete").arg(table));
        }
        const int width = int(db::fieldsOf(table).size());
        std::vector<Row> &rows = content.rows[table];
        while (select.next()) {
            Row row;
            row.reserve(width);
            for (int i = 0; i < width; ++i) {
                row.append(select.value(i));
            }
            rows.push_back(std::move(row));
        }
        // The meta table holds each table's row count; comparing it catches a file cut after some
        // rows, and a missing Rows entry fails too.
        const auto expected = content.meta.find(QStringLiteral("Rows.") + table);
        if (expected == content.meta.end() ||
            expected->second.toLongLong() != qint64(rows.size())) {
            throw notAProjectFile(QStringLiteral("rows of the table %1 are missing").arg(table));
        }
    }
    QSqlQuery files(db);
    if (!files.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(detail::filesTable)) ||
        !files.next()) {
        throw notAProjectFile(QStringLiteral("the table of run files is missing"));
    }
    content.storedFiles = files.value(0).toInt();
    // Compared as text: a missing Rows entry reads as empty and never equals a number, so it fails
    // as a mismatch does.
    if (QString::number(content.storedFiles) !=
        content.meta[QStringLiteral("Rows.") + detail::filesTable]) {
        throw notAProjectFile(QStringLiteral("run files are missing"));
    }
    // decideProject and apply read only the first KeldarMap row, so zero or several rows are
    // refused.
    if (content.rows[QStringLiteral("KeldarMap")].size() != 1) {
        throw notAProjectFile(QStringLiteral("it does not hold exactly one project"));
    }
    return content;
}

// ---------------------------------------------------------------------------------------------
// Comparing and rewriting records

bool sameValue(const QVariant &a, const QVariant &b, FieldType type)
{
    // Numbers compare by value, so an integer read as text or as a number agrees; for number types
    // a null equals only a null, while for the other types a null and an empty text both convert
    // to an empty string and match.
    switch (type) {
    case FieldType::Integer:
    case FieldType::Boolean:
        if (a.isNull() || b.isNull()) {
            return a.isNull() == b.isNull();
        }
        return a.toLongLong() == b.toLongLong();
    case FieldType::Double:
        if (a.isNull() || b.isNull()) {
            return a.isNull() == b.isNull();
        }
        return a.toDouble() == b.toDouble();
    default:
        return a.toString() == b.toString(); // an empty text and none are the same
    }
}

/// A row as text that compares equal exactly when the rows are equal (for sorting child rows).
QString rowText(const QString &table, const Row &row, int skip)
{
    // Mirrors sameValue so rows equal under it give equal text: nulls of number types become 'N',
    // doubles are written with 17 significant digits so distinct values stay distinct, and other
    // values get a 'T' prefix that keeps them apart from 'N'; a null text becomes 'T' like an
    // empty one. The column at skip, the link to the parent, is left out so children compare
    // whatever their parent's key.
    const auto &fields = db::fieldsOf(table);
    QStringList parts;
    for (int i = 0; i < row.size(); ++i) {
        if (i == skip) {
            continue;
        }
        const QVariant &v = row[i];
        if (v.isNull() && fields[std::size_t(i)].type != FieldType::Text &&
            fields[std::size_t(i)].type != FieldType::Memo &&
            fields[std::size_t(i)].type != FieldType::DateTime) {
            parts << QStringLiteral("N");
        } else if (fields[std::size_t(i)].type == FieldType::Double) {
            parts << QString::number(v.toDouble(), 'g', 17);
        } else if (fields[std::size_t(i)].type == FieldType::Integer ||
                   fields[std::size_t(i)].type == FieldType::Boolean) {
            parts << QString::number(v.toLongLong());
        } else {
            parts << QStringLiteral("T") + v.toString();
        }
    }
    return parts.join(QChar(0x1f));
}

/// The kinds of key a reference can point to.
enum class Kind { WaterBody, BuildingBlock, Station, Hydrology, Sediment, Substance, Location, Scheme };

// One column holding a key of another scenario table; rewrite swaps its value for the new key when
// that record was renamed.
struct Reference
{
    QString table;
    QString column;
    Kind kind;
};

const std::vector<Reference> &references()
{
    // Every column the import rewrites; MetSubCode1 and MetSubCode2 point from substances to
    // substances of the same table, which decideTable handles by deciding again.
    static const std::vector<Reference> list = {
        {QStringLiteral("HydrologyWatercourse"), QStringLiteral("WaterbodyCode"), Kind::WaterBody},
        {QStringLiteral("SedimentxBuildingBlock"), QStringLiteral("BuildingBlockID"), Kind::BuildingBlock},
        {QStringLiteral("Substances"), QStringLiteral("MetSubCode1"), Kind::Substance},
        {QStringLiteral("Substances"), QStringLiteral("MetSubCode2"), Kind::Substance},
        {QStringLiteral("Locations"), QStringLiteral("MeteoStationCode"), Kind::Station},
        {QStringLiteral("Locations"), QStringLiteral("SedimentCode"), Kind::Sediment},
        {QStringLiteral("LocationxWaterBody"), QStringLiteral("WaterBodyCode"), Kind::WaterBody},
        {QStringLiteral("LocationxWaterBody"), QStringLiteral("HydrologyCode"), Kind::Hydrology},
        {QStringLiteral("Runs"), QStringLiteral("LocationCode"), Kind::Location},
        {QStringLiteral("Runs"), QStringLiteral("WaterbodyCode"), Kind::WaterBody},
        {QStringLiteral("Runs"), QStringLiteral("ApplicationSchemeID"), Kind::Scheme},
        {QStringLiteral("Projects"), QStringLiteral("SubstanceCode"), Kind::Substance},
    };
    return list;
}

/// A scenario table whose records are matched by key, with the table of its child rows.
struct KeyedTable
{
    // key names each record; rows of childTable hang off it through childLink and are compared and
    // copied along with their parent.
    QString table;
    QString key;
    Kind kind;
    QString childTable; ///< empty: none
    QString childLink;
};

/// In the order their references allow: a record is decided after those it points to.
const std::vector<KeyedTable> &keyedTables()
{
    // rewrite can map a reference only after the referenced table was decided, so water bodies and
    // building blocks come before the hydrologies and sediments naming them, and locations after
    // stations, sediments, water bodies and hydrologies.
    static const std::vector<KeyedTable> list = {
        {QStringLiteral("WaterBodies"), QStringLiteral("WaterBodyCode"), Kind::WaterBody, {}, {}},
        {QStringLiteral("BuildingBlocks"), QStringLiteral("BuildingBlockID"), Kind::BuildingBlock, {}, {}},
        {QStringLiteral("MeteoStations"), QStringLiteral("MeteoStationCode"), Kind::Station,
         QStringLiteral("MeteoData"), QStringLiteral("MeteoStationCode")},
        {QStringLiteral("HydrologyWatercourse"), QStringLiteral("HydrologyCode"), Kind::Hydrology, {}, {}},
        {QStringLiteral("HydrologyPond"), QStringLiteral("HydrologyCode"), Kind::Hydrology, {}, {}},
        {QStringLiteral("Sediment"), QStringLiteral("SedimentCode"), Kind::Sediment,
         QStringLiteral("SedimentxBuildingBlock"), QStringLiteral("SedimentCode")},
        {QStringLiteral("Substances"), QStringLiteral("SubstanceCode"), Kind::Substance,
         QStringLiteral("Substance_Macro"), QStringLiteral("SubstanceCode")},
        {QStringLiteral("Locations"), QStringLiteral("LocationCode"), Kind::Location,
         QStringLiteral("LocationxWaterBody"), QStringLiteral("LocationCode")},
        {QStringLiteral("ApplicationSchemes"), QStringLiteral("ApplicationSchemeID"), Kind::Scheme,
         QStringLiteral("KeldarApplications"), QStringLiteral("SchemeID")},
    };
    return list;
}

/// The tables whose keys a kind of reference shares (a hydrology code names a watercourse or a
/// pond hydrology).
QStringList tablesOfKind(Kind kind)
{
    // Hydrology yields both HydrologyWatercourse and HydrologyPond; every other kind yields one
    // table.
    QStringList tables;
    for (const KeyedTable &keyed : keyedTables()) {
        if (keyed.kind == kind) {
            tables << keyed.table;
        }
    }
    return tables;
}

class Importer
{
public:
    // Keeps references to content and options, which must outlive it; plan must run before apply,
    // which reads the outcomes, maps and names plan leaves behind.
    Importer(const QSqlDatabase &db, FileContent &content, const ImportOptions &options)
        : m_db(db), m_content(content), m_options(options)
    {
    }

    ImportSummary plan();
    void apply(const Progress &progress);
    const ImportSummary &summary() const { return m_summary; }
    /// Removes the files and folders `apply` made (after a failure).
    void removeWritten();

private:
    std::vector<Row> &rowsOf(const QString &table) { return m_content.rows[table]; }
    void rewrite(const QString &table, Row &row) const;
    std::optional<Row> targetRow(const QString &table, const QString &column, const QVariant &key);
    std::vector<QString> targetChildren(const KeyedTable &keyed, const QVariant &key);
    std::vector<QString> fileChildren(const KeyedTable &keyed, const QVariant &key) const;
    QSet<QString> targetKeys(const QString &table, const QString &column);
    void decideTable(const KeyedTable &keyed);
    QString freeCode(const KeyedTable &keyed, const QString &code);
    void decideProject();
    void decideRuns();
    void insertRows(const QString &table, const std::vector<Row> &rows);
    void writeRunFiles(const QString &runFolder);

    QSqlDatabase m_db;
    FileContent &m_content;
    const ImportOptions &m_options;
    db::sql::StatementCache m_statements{64};
    // Only renamed keys appear; a key absent here keeps its file value. Scheme keys are stored as
    // integers, the others as text.
    std::map<Kind, QHash<QString, QVariant>> m_maps; ///< folded key in the file -> new key
    // Keys handed to renamed records in this import, so two records of one kind never get the same
    // new key.
    std::map<Kind, QSet<QString>> m_assigned;        ///< new keys given out (folded)
    // Filled by apply while writing Projects; runs look up their ProjectID here.
    QHash<qint64, qint64> m_projectIds;              ///< sub-project in the file -> new one
    // Only clashing runs appear; the others keep their RunID.
    QHash<QString, QString> m_runIds;                ///< folded RunID in the file -> new one
    ImportSummary m_summary;
    // true marks a folder; removeWritten undoes the entries newest first.
    std::vector<std::pair<QString, bool>> m_written; ///< files written, folders made (to undo)
};

// Applies each reference of this table; a null value or one whose target kept its key is left
// alone. The row changes in place, so callers pass copies to keep the file rows as read.
void Importer::rewrite(const QString &table, Row &row) const
{
    for (const Reference &ref : references()) {
        if (ref.table != table) {
            continue;
        }
        const int i = columnIndex(table, ref.column);
        const auto map = m_maps.find(ref.kind);
        if (map == m_maps.end() || row[i].isNull()) {
            continue;
        }
        const auto found = map->second.constFind(folded(row[i]));
        if (found != map->second.constEnd()) {
            row[i] = *found;
        }
    }
}

// Returns the database record with this key in catalogue column order, or nothing. The query comes
// from the statement cache; finish releases its result so the cached statement can run again for
// the next record.
std::optional<Row> Importer::targetRow(const QString &table, const QString &column,
                                       const QVariant &key)
{
    QSqlQuery &query = m_statements.exec(
        m_db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                  .arg(detail::columnList(table), db::sql::quoteName(table),
                       db::sql::quoteName(column)),
        {key});
    std::optional<Row> row;
    if (query.next()) {
        Row values;
        for (int i = 0; i < int(db::fieldsOf(table).size()); ++i) {
            values.append(query.value(i));
        }
        row = values;
    }
    query.finish();
    return row;
}

// The database's children of the key as sorted rowText lines, so comparing them with fileChildren
// ignores row order and the link column.
std::vector<QString> Importer::targetChildren(const KeyedTable &keyed, const QVariant &key)
{
    std::vector<QString> children;
    if (keyed.childTable.isEmpty()) {
        return children;
    }
    const int link = columnIndex(keyed.childTable, keyed.childLink);
    QSqlQuery &query = m_statements.exec(
        m_db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                  .arg(detail::columnList(keyed.childTable), db::sql::quoteName(keyed.childTable),
                       db::sql::quoteName(keyed.childLink)),
        {key});
    while (query.next()) {
        Row values;
        for (int i = 0; i < int(db::fieldsOf(keyed.childTable).size()); ++i) {
            values.append(query.value(i));
        }
        children.push_back(rowText(keyed.childTable, values, link));
    }
    query.finish();
    std::sort(children.begin(), children.end());
    return children;
}

// File children are matched case-insensitively and rewritten first, so a child pointing to a
// renamed building block compares by the key it will have in the database.
std::vector<QString> Importer::fileChildren(const KeyedTable &keyed, const QVariant &key) const
{
    std::vector<QString> children;
    if (keyed.childTable.isEmpty()) {
        return children;
    }
    const int link = columnIndex(keyed.childTable, keyed.childLink);
    const QString wanted = folded(key);
    for (const Row &child : m_content.rows.at(keyed.childTable)) {
        if (folded(child[link]) == wanted) {
            Row copy = child;
            rewrite(keyed.childTable, copy);
            children.push_back(rowText(keyed.childTable, copy, link));
        }
    }
    std::sort(children.begin(), children.end());
    return children;
}

// Every key of the column in the database, folded; freeCode avoids all of them, not only the one
// that clashed.
QSet<QString> Importer::targetKeys(const QString &table, const QString &column)
{
    QSet<QString> keys;
    QSqlQuery query = db::sql::run(m_db, QStringLiteral("SELECT %1 FROM %2")
                                             .arg(db::sql::quoteName(column), db::sql::quoteName(table)));
    while (query.next()) {
        keys.insert(folded(query.value(0)));
    }
    return keys;
}

QString Importer::freeCode(const KeyedTable &keyed, const QString &code)
{
    // Starts from keys already handed out and adds every key of the kind's tables both in the
    // database and in the file, so a new key clashes neither with a stored record nor with a file
    // record added under its own key.
    QSet<QString> taken = m_assigned[keyed.kind];
    for (const QString &table : tablesOfKind(keyed.kind)) {
        // The key column of each table of the kind; both hydrology tables use HydrologyCode.
        const QString key = keyed.kind == Kind::Hydrology ? QStringLiteral("HydrologyCode") : keyed.key;
        taken.unite(targetKeys(table, key));
        for (const Row &row : m_content.rows.at(table)) {
            taken.insert(folded(row[columnIndex(table, key)]));
        }
    }
    // Scheme IDs are numbers: the new one is one above the highest taken, so taken 3 and 7 give 8;
    // a key that is not a number counts as 0.
    if (keyed.kind == Kind::Scheme) {
        qint64 highest = 0;
        for (const QString &id : std::as_const(taken)) {
            highest = std::max(highest, id.toLongLong());
        }
        return QString::number(highest + 1);
    }
    const int width = db::findField(keyed.table, keyed.key)->width;
    // Tries 'New_', then 'New2_', 'New3_' and so on, each cut to the column's width: with code
    // POND1 and width 8, 'New_POND1' becomes 'New_POND', and if that is taken 'New2_POND1' becomes
    // 'New2_PON'. A width of 0 or less leaves the candidate whole.
    for (int n = 1;; ++n) {
        QString candidate = (n == 1 ? QStringLiteral("New_") : QStringLiteral("New%1_").arg(n)) + code;
        if (width > 0) {
            candidate.truncate(width);
        }
        if (!taken.contains(candidate.toLower())) {
            return candidate;
        }
    }
}

// Gives each file record of the table one outcome: Added when its key is not in the database,
// Reused when the stored record and its children equal it after rewriting, Renamed otherwise.
// Outcomes go to the summary in file order.
void Importer::decideTable(const KeyedTable &keyed)
{
    std::vector<Row> &rows = rowsOf(keyed.table);
    const int keyIndex = columnIndex(keyed.table, keyed.key);
    const auto &fields = db::fieldsOf(keyed.table);
    std::vector<RecordOutcome> outcomes(rows.size());
    // A record refers to others of its own table only among substances (metabolites): decide
    // again until nothing changes, since renaming one can make another differ.
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            RecordOutcome &outcome = outcomes[r];
            // A rename is final: it is already in m_maps and m_assigned, and deciding again would
            // hand out a second key. Reused and Added records are looked at again in later passes.
            if (outcome.kind == RecordOutcome::Kind::Renamed && !outcome.newKey.isEmpty()) {
                continue;
            }
            const QVariant key = rows[r][keyIndex];
            outcome.table = keyed.table;
            outcome.key = key.toString();
            Row candidate = rows[r];
            // References are rewritten before comparing, so a record pointing to a renamed record
            // differs from the stored one even when its file values match it.
            rewrite(keyed.table, candidate);
            // Looked up by the file key: the question is whether the database already holds a
            // record under that same key.
            const std::optional<Row> existing = targetRow(keyed.table, keyed.key, key);
            bool same = false;
            if (existing) {
                same = true;
                for (std::size_t i = 0; i < fields.size() && same; ++i) {
                    same = sameValue(candidate[int(i)], (*existing)[int(i)], fields[i].type);
                }
                // Child rows count too: a station whose own row matches but whose meteo data
                // differs is renamed.
                same = same && fileChildren(keyed, key) == targetChildren(keyed, key);
            }
            if (!existing) {
                outcome.kind = RecordOutcome::Kind::Added;
                outcome.newKey = outcome.key;
            } else if (same) {
                outcome.kind = RecordOutcome::Kind::Reused;
                outcome.newKey = outcome.key;
            } else {
                outcome.kind = RecordOutcome::Kind::Renamed;
                outcome.newKey = freeCode(keyed, outcome.key);
                m_assigned[keyed.kind].insert(outcome.newKey.toLower());
                // Later tables and passes rewrite through this entry: if parent P, reused in the
                // first pass, has MetSubCode1 = M1 and M1 is then renamed New_M1, P compares with
                // New_M1 in the next pass and may be renamed as well.
                m_maps[keyed.kind][folded(key)] =
                    keyed.kind == Kind::Scheme ? QVariant(outcome.newKey.toLongLong())
                                               : QVariant(outcome.newKey);
                // Any rename forces another pass; as each pass either renames a record not renamed
                // before or ends the loop, there are at most one more passes than records.
                changed = true;
            }
        }
    }
    for (RecordOutcome &outcome : outcomes) {
        m_summary.records.push_back(outcome);
    }
}

void Importer::decideProject()
{
    // Picks the project's name and folder without writing; the folder is projectsFolder, or the
    // default one, with '/' separators and no trailing separator, joined with the name.
    Row &map = rowsOf(QStringLiteral("KeldarMap")).front();
    const int nameIndex = columnIndex(QStringLiteral("KeldarMap"), QStringLiteral("Name"));
    m_summary.fileProjectName = map[nameIndex].toString();
    // A non-zero Focus marks the project as locked in the summary.
    m_summary.locked =
        map[columnIndex(QStringLiteral("KeldarMap"), QStringLiteral("Focus"))].toLongLong() != 0;
    const QString folder = shell::stripTrailingSeparator(
        QDir::fromNativeSeparators(m_options.projectsFolder.isEmpty() ? shell::defaultProjectsFolder()
                                                                      : m_options.projectsFolder));
    // A name counts as taken when a project or any sub-project already bears it.
    const auto nameTaken = [&](const QString &name) {
        QSqlQuery &query = m_statements.exec(
            m_db, QStringLiteral("SELECT 1 FROM KeldarMap WHERE Name = ? UNION ALL "
                                 "SELECT 1 FROM Projects WHERE Name = ?"),
            {name, name});
        const bool taken = query.next();
        query.finish();
        return taken;
    };
    const int width = db::findField(QStringLiteral("KeldarMap"), QStringLiteral("Name"))->width;
    QString name;
    if (!m_options.asName.isEmpty()) {
        name = m_options.asName;
        // A given name must pass the path check, fit the column and be free; unlike the file's
        // name it is never numbered, so a clash throws.
        db::checkProjectNameForPath(name);
        if (name.size() > width) {
            throw Error(QStringLiteral("The project name '%1' is longer than %2 characters.")
                            .arg(name)
                            .arg(width));
        }
        if (nameTaken(name)) {
            throw Error(QStringLiteral("A project named '%1' exists already; choose another "
                                       "name.")
                            .arg(name));
        }
    } else {
        const QString base = m_summary.fileProjectName;
        db::checkProjectNameForPath(base);
        name = base;
        // A numbered name when the name is taken, or a folder of that name holds files already.
        const auto folderUsed = [&](const QString &candidate) {
            // A folder that exists but is empty, hidden entries included, still counts as free.
            const QDir dir(shell::joinPath(folder, candidate));
            return dir.exists() && !dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        };
        // Numbers from 2, cutting the base so name and suffix fit the width: base 'LongProjectX'
        // with width 10 gives 'LongProj_2', then 'LongProj_3'; a short base just gets the suffix,
        // 'Alpha' becoming 'Alpha_2'.
        for (int n = 2; nameTaken(name) || folderUsed(name); ++n) {
            const QString suffix = QStringLiteral("_%1").arg(n);
            name = base.left(width - suffix.size()) + suffix;
        }
    }
    m_summary.projectName = name;
    m_summary.projectFolder = shell::joinPath(folder, name);
}

void Importer::decideRuns()
{
    // Gives new RunIDs to file runs that clash with the database or with an earlier run of the
    // file, compared both as they are and padded with zeros to nine characters, so '12' and
    // '000000012' clash; all comparisons ignore case.
    const int idIndex = columnIndex(QStringLiteral("Runs"), QStringLiteral("RunID"));
    QSet<QString> takenIds, takenBases;
    {
        QSqlQuery query = db::sql::run(m_db, QStringLiteral("SELECT RunID FROM Runs"));
        while (query.next()) {
            const QString id = query.value(0).toString();
            takenIds.insert(id.toLower());
            takenBases.insert(id.rightJustified(9, QLatin1Char('0')).toLower());
        }
    }
    const auto taken = [&](const QString &id) {
        return takenIds.contains(id.toLower()) ||
               takenBases.contains(id.rightJustified(9, QLatin1Char('0')).toLower());
    };
    QStringList colliding;
    for (const Row &run : rowsOf(QStringLiteral("Runs"))) {
        const QString id = run[idIndex].toString();
        if (taken(id)) {
            colliding << id;
        } else {
            takenIds.insert(id.toLower());
            takenBases.insert(id.rightJustified(9, QLatin1Char('0')).toLower());
        }
    }
    // The colliding runs get new RunIDs by the rule of run copies (a counter in place of the
    // first character), all with the same counter where that is free, so that a series of
    // runs keeps its numbering.
    const auto candidateOf = [](int n, const QString &id) { return QString::number(n) + id.mid(1); };
    // Tries counters 1 to 99 for the whole set: one is chosen only when every clashing run's
    // candidate is free, usable and distinct from the others', so clashing A001 and A002 with
    // counter 1 become 1001 and 1002.
    int common = 0;
    for (int n = 1; n < 100 && common == 0 && !colliding.isEmpty(); ++n) {
        QSet<QString> bases;
        bool free = true;
        for (const QString &id : std::as_const(colliding)) {
            const QString candidate = candidateOf(n, id);
            const QString base = candidate.rightJustified(9, QLatin1Char('0')).toLower();
            // Candidates are compared padded as well, so two new IDs differing only in leading
            // zeros cannot both pass.
            if (taken(candidate) || bases.contains(base) || !shell::isUsableRunId(candidate)) {
                free = false;
                break;
            }
            bases.insert(base);
        }
        if (free) {
            common = n;
        }
    }
    // Without a common counter each run takes its own lowest free counter, checked against the IDs
    // handed out so far.
    for (const QString &id : std::as_const(colliding)) {
        QString candidate;
        if (common > 0) {
            candidate = candidateOf(common, id);
        } else {
            for (int n = 1; candidate.isEmpty() || taken(candidate); ++n) {
                candidate = candidateOf(n, id);
            }
        }
        // Recorded as taken so the following runs avoid it.
        takenIds.insert(candidate.toLower());
        takenBases.insert(candidate.rightJustified(9, QLatin1Char('0')).toLower());
        m_runIds.insert(id.toLower(), candidate);
        m_summary.renamedRuns.emplace_back(id, candidate);
    }
}

ImportSummary Importer::plan()
{
    // Fills the summary without writing: records are decided in keyedTables order, then the
    // project's name, then the RunIDs; apply relies on the maps this leaves.
    m_summary.fileFormatVersion = m_content.meta[QStringLiteral("FormatVersion")];
    m_summary.fileProgramVersion = m_content.meta[QStringLiteral("Program")];
    for (const KeyedTable &keyed : keyedTables()) {
        decideTable(keyed);
    }
    decideProject();
    decideRuns();
    m_summary.runs = int(rowsOf(QStringLiteral("Runs")).size());
    m_summary.subProjects = int(rowsOf(QStringLiteral("Projects")).size());
    m_summary.files = m_content.storedFiles;
    return m_summary;
}

void Importer::insertRows(const QString &table, const std::vector<Row> &rows)
{
    // Binds each row's values by position against the catalogue's column list, so rows must hold
    // every column in catalogue order; the first failing row throws and the caller's transaction
    // is left uncommitted. An empty list only prepares the statement.
    const int width = int(db::fieldsOf(table).size());
    QStringList marks;
    for (int i = 0; i < width; ++i) {
        marks << QStringLiteral("?");
    }
    QSqlQuery insert(m_db);
    if (!insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(db::sql::quoteName(table), detail::columnList(table),
                                 marks.join(QLatin1Char(','))))) {
        throw db::sql::errorOf(insert, QStringLiteral("The project could not be imported"));
    }
    for (const Row &row : rows) {
        for (const QVariant &value : row) {
            insert.addBindValue(value);
        }
        if (!insert.exec()) {
            throw db::sql::errorOf(insert,
                                   QStringLiteral("The project could not be imported into %1").arg(table));
        }
    }
}

void Importer::writeRunFiles(const QString &runFolder)
{
    // File names in the file: the run's padded RunID or a station's code, and an extension.
    QHash<QString, QString> baseRenames;
    for (const auto &[from, to] : m_summary.renamedRuns) {
        baseRenames.insert(from.rightJustified(9, QLatin1Char('0')).toLower(),
                           to.rightJustified(9, QLatin1Char('0')));
    }
    const QHash<QString, QVariant> &stations = m_maps[Kind::Station];
    // A connection of its own, as readProjectFile closed its connection when it returned.
    detail::FileConnection connection(m_content.path, true);
    if (!connection.isOpen()) {
        throw Error(QStringLiteral("The project file '%1' could not be read: %2")
                        .arg(m_content.path, connection.errorText()));
    }
    QSqlQuery names = db::sql::run(connection.database(),
                                   QStringLiteral("SELECT rowid, FileName FROM %1 ORDER BY rowid")
                                       .arg(detail::filesTable));
    // Only rowids and names are listed; each file's content is fetched by rowid inside the loop,
    // so one file's bytes are held at a time.
    std::vector<std::pair<qint64, QString>> list;
    while (names.next()) {
        list.emplace_back(names.value(0).toLongLong(), names.value(1).toString());
    }
    names.finish();
    for (const auto &[rowid, stored] : list) {
        if (!shell::isSafePathComponent(stored)) {
            throw NotAProjectFile(QStringLiteral("The project file '%1' holds a run file with the "
                                                 "unusable name '%2'; nothing was imported.")
                                      .arg(m_content.path, stored));
        }
        // A dot at position 0 keeps the whole name as base, so no empty base is split off.
        const qsizetype dot = stored.lastIndexOf(QLatin1Char('.'));
        QString base = dot > 0 ? stored.left(dot) : stored;
        const QString extension = dot > 0 ? stored.mid(dot) : QString();
        // Run renames come first; a base that is no renamed run is looked up as a station only for
        // .met files.
        if (const auto run = baseRenames.constFind(base.toLower()); run != baseRenames.constEnd()) {
            base = *run;
        } else if (extension.compare(QStringLiteral(".met"), Qt::CaseInsensitive) == 0) {
            if (const auto station = stations.constFind(base.toLower());
                station != stations.constEnd()) {
                base = station->toString();
            }
        }
        const QString name = base + extension;
        if (!shell::isSafePathComponent(name)) {
            continue; // a renamed station code that cannot name a file: its meteo file is rewritten on calculation
        }
        QSqlQuery content = db::sql::run(
            connection.database(),
            QStringLiteral("SELECT Content FROM %1 WHERE rowid = ?").arg(detail::filesTable), {rowid});
        const QByteArray bytes = content.next() ? content.value(0).toByteArray() : QByteArray();
        content.finish();
        const QString path = QDir(runFolder).filePath(name);
        if (QFileInfo::exists(path)) {
            continue; // the same meteo file stored for two sub-projects
        }
        // QSaveFile writes to a temporary file and replaces path only on commit, so a failed write
        // leaves no partial file.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
            throw IoError(QStringLiteral("The run file '%1' could not be written: %2")
                              .arg(path, out.errorString()),
                          path);
        }
        // Recorded only after commit, and files skipped as existing are never recorded, so
        // removeWritten deletes only files this import made.
        m_written.emplace_back(path, false);
    }
}

void Importer::removeWritten()
{
    // Newest first, so files go before the folders made to hold them; rmdir leaves a folder that
    // still holds entries.
    for (auto it = m_written.rbegin(); it != m_written.rend(); ++it) {
        if (it->second) {
            QDir().rmdir(it->first); // only when empty: nothing of anybody else goes
        } else {
            QFile::remove(it->first);
        }
    }
    m_written.clear();
}

void Importer::apply(const Progress &progress)
{
    // Writes in four stages, reporting after each: scenario records, the project and sub-projects,
    // runs with their outputs, then folders and files. A false from progress throws Aborted
    // between stages.
    const int total = 4;
    int done = 0;
    const auto step = [&] {
        if (progress && !progress(++done, total)) {
            throw Aborted();
        }
    };
    // Scenario records: added and renamed ones are written, with their child rows.
    std::map<QString, std::map<QString, const RecordOutcome *>> outcomes;
    // Outcomes indexed by table and folded key; the pointers stay valid because m_summary.records
    // is not changed while apply runs.
    for (const RecordOutcome &outcome : m_summary.records) {
        outcomes[outcome.table][outcome.key.toLower()] = &outcome;
    }
    for (const KeyedTable &keyed : keyedTables()) {
        const int keyIndex = columnIndex(keyed.table, keyed.key);
        std::vector<Row> rows;
        QHash<QString, QVariant> newKeys;
        for (const Row &row : rowsOf(keyed.table)) {
            const RecordOutcome *outcome = outcomes[keyed.table][folded(row[keyIndex])];
            // Reused records are already in the database and are not written; their children stay
            // as stored.
            if (outcome == nullptr || outcome->kind == RecordOutcome::Kind::Reused) {
                continue;
            }
            Row copy = row;
            rewrite(keyed.table, copy);
            copy[keyIndex] = keyed.kind == Kind::Scheme ? QVariant(outcome->newKey.toLongLong())
                                                        : QVariant(outcome->newKey);
            // newKeys holds only written parents, so only their children are copied, each linked
            // to its parent's new key.
            newKeys.insert(folded(row[keyIndex]), copy[keyIndex]);
            rows.push_back(copy);
        }
        insertRows(keyed.table, rows);
        if (!keyed.childTable.isEmpty()) {
            const int link = columnIndex(keyed.childTable, keyed.childLink);
            std::vector<Row> children;
            for (const Row &child : rowsOf(keyed.childTable)) {
                const auto found = newKeys.constFind(folded(child[link]));
                if (found == newKeys.constEnd()) {
                    continue;
                }
                Row copy = child;
                rewrite(keyed.childTable, copy);
                // Set here since no link column is among references(), so rewrite leaves it as in
                // the file.
                copy[link] = *found;
                children.push_back(copy);
            }
            insertRows(keyed.childTable, children);
        }
    }
    step();

    // The project, its sub-projects and runs.
    Row map = rowsOf(QStringLiteral("KeldarMap")).front();
    // The project always gets a fresh MapID; the file's own number is dropped.
    const qint64 mapId = nextNumber(m_db, QStringLiteral("KeldarMap"), QStringLiteral("MapID"));
    m_summary.mapId = mapId;
    const QString oldName = map[columnIndex(QStringLiteral("KeldarMap"), QStringLiteral("Name"))].toString();
    map[columnIndex(QStringLiteral("KeldarMap"), QStringLiteral("MapID"))] = mapId;
    map[columnIndex(QStringLiteral("KeldarMap"), QStringLiteral("Name"))] = m_summary.projectName;
    insertRows(QStringLiteral("KeldarMap"), {map});

    qint64 nextProject = nextNumber(m_db, QStringLiteral("Projects"), QStringLiteral("ProjectID"));
    std::vector<Row> projects;
    std::vector<Row> links;
    // Sub-projects get consecutive new IDs from the next free number, 41 and 42 when the highest
    // stored is 40; the old ID, read from the first column, goes into m_projectIds for the runs.
    for (const Row &row : rowsOf(QStringLiteral("Projects"))) {
        Row copy = row;
        rewrite(QStringLiteral("Projects"), copy);
        const qint64 id = nextProject++;
        m_projectIds.insert(row[0].toLongLong(), id);
        copy[columnIndex(QStringLiteral("Projects"), QStringLiteral("ProjectID"))] = id;
        const int nameIndex = columnIndex(QStringLiteral("Projects"), QStringLiteral("Name"));
        // A sub-project named like the project, ignoring case, follows the project's new name.
        if (copy[nameIndex].toString().compare(oldName, Qt::CaseInsensitive) == 0) {
            copy[nameIndex] = m_summary.projectName;
        }
        // Every sub-project's Path points at the project's folder, whatever the file held.
        copy[columnIndex(QStringLiteral("Projects"), QStringLiteral("Path"))] = m_summary.projectFolder;
        projects.push_back(copy);
        // Each link pairs the new MapID with the new sub-project's ID.
        links.push_back({mapId, id});
    }
    insertRows(QStringLiteral("Projects"), projects);
    insertRows(QStringLiteral("MapxProject"), links);
    step();

    // The new RunID for a renamed run, the file's value for any other.
    const auto newRunId = [this](const QVariant &id) -> QVariant {
        const auto found = m_runIds.constFind(folded(id));
        return found == m_runIds.constEnd() ? id : QVariant(*found);
    };
    {
        std::vector<Row> runs;
        const int projectIndex = columnIndex(QStringLiteral("Runs"), QStringLiteral("ProjectID"));
        for (const Row &row : rowsOf(QStringLiteral("Runs"))) {
            Row copy = row;
            rewrite(QStringLiteral("Runs"), copy);
            copy[0] = newRunId(row[0]);
            // A run whose ProjectID is not among the file's sub-projects gets the default value of
            // m_projectIds.value, which is 0.
            copy[projectIndex] = m_projectIds.value(row[projectIndex].toLongLong());
            runs.push_back(copy);
        }
        insertRows(QStringLiteral("Runs"), runs);
    }
    // These tables only follow the RunID; their other columns are written as in the file.
    for (const QString &table :
         {QStringLiteral("SimulationParameters"), QStringLiteral("SegmentOutput"),
          QStringLiteral("HydrologyOutput"), QStringLiteral("InitialConcWL"),
          QStringLiteral("InitialConcSediment")}) {
        const int idIndex = columnIndex(table, QStringLiteral("RunID"));
        std::vector<Row> rows;
        for (const Row &row : rowsOf(table)) {
            Row copy = row;
            copy[idIndex] = newRunId(row[idIndex]);
            rows.push_back(copy);
        }
        insertRows(table, rows);
    }
    step();

    const QString runFolder = shell::joinPath(m_summary.projectFolder, QStringLiteral("keldar"));
    // Only folders that did not exist are recorded, so an undo never removes a folder that was
    // there before.
    for (const QString &path : {m_summary.projectFolder, runFolder}) {
        if (!QFileInfo(path).isDir()) {
            if (!QDir().mkpath(path)) {
                throw IoError(QStringLiteral("Cannot create ") + path, path);
            }
            m_written.emplace_back(path, true);
        }
    }
    // The folders are made even when the file holds no run files.
    if (m_content.storedFiles > 0) {
        writeRunFiles(runFolder);
    }
    step();
}

} // namespace

ImportSummary importProject(const QSqlDatabase &db, const QString &file,
                            const ImportOptions &options, const Progress &progress)
{
    // The file is read and checked before the database is touched, so its errors change nothing.
    FileContent content = readProjectFile(file);
    Importer importer(db, content, options);
    // A dry run plans outside any transaction and writes nothing.
    if (options.dryRun) {
        return importer.plan();
    }
    try {
        // plan runs inside the transaction, so its reads of keys, names and RunIDs see the state
        // the writes go into.
        db::Transaction transaction(db);
        importer.plan();
        importer.apply(progress);
        transaction.commit();
    } catch (...) {
        // Any throw, Aborted included, removes the written files and folders before rethrowing;
        // the throw skips commit.
        importer.removeWritten();
        throw;
    }
    return importer.summary();
}

// Lists reused, renamed and added records, each under a heading with its count even when empty,
// then the renamed runs; with dryRun the verbs read 'would be'.
QStringList summaryLines(const ImportSummary &summary, bool dryRun)
{
    QStringList lines;
    const QString would = dryRun ? QStringLiteral("would be ") : QString();
    lines << QStringLiteral("Project '%1' %2imported as '%3' in %4 (%5 runs, %6 sub-projects%7).")
                 .arg(summary.fileProjectName, would, summary.projectName, summary.projectFolder)
                 .arg(summary.runs)
                 .arg(summary.subProjects)
                 .arg(summary.locked ? QStringLiteral(", FOCUS project, locked") : QString());
    const auto list = [&](RecordOutcome::Kind kind, const QString &title) {
        QStringList items;
        for (const RecordOutcome &outcome : summary.records) {
            if (outcome.kind == kind) {
                items << (kind == RecordOutcome::Kind::Renamed
                              ? QStringLiteral("  %1 %2 -> %3").arg(outcome.table, outcome.key, outcome.newKey)
                              : QStringLiteral("  %1 %2").arg(outcome.table, outcome.key));
            }
        }
        lines << QStringLiteral("%1 (%2):").arg(title).arg(items.size());
        lines << items;
    };
    list(RecordOutcome::Kind::Reused, QStringLiteral("Reused (identical records in the database)"));
    list(RecordOutcome::Kind::Renamed,
         QStringLiteral("Renamed (the database holds other records under these keys)"));
    list(RecordOutcome::Kind::Added, QStringLiteral("Added"));
    lines << QStringLiteral("Runs with new RunIDs (%1):").arg(summary.renamedRuns.size());
    for (const auto &[from, to] : summary.renamedRuns) {
        lines << QStringLiteral("  %1 -> %2").arg(from, to);
    }
    if (summary.files > 0) {
        lines << QStringLiteral("Run files %1stored: %2").arg(would).arg(summary.files);
    }
    for (const RecordOutcome &outcome : summary.records) {
        // The program knows a pond by the code of its water body.
        if (outcome.kind == RecordOutcome::Kind::Renamed && outcome.table == QLatin1String("WaterBodies") &&
            outcome.key.compare(QStringLiteral("FOCUS_POND"), Qt::CaseInsensitive) == 0) {
            lines << QStringLiteral("Warning: runs on the water body %1 are calculated as runs on a "
                                    "watercourse, not on a pond; give them the water body %2 if "
                                    "that is what they need.")
                         .arg(outcome.newKey, outcome.key);
        }
    }
    return lines;
}

} // namespace keldar::projectfile
