/*
 * Resolves a field name of the form KIND.FIELD or KIND.CHILD.N.FIELD to a field of one of a run's
 * records, then reads its value for a given run with direct SQL through a statement cache, so no
 * data set of the module is moved. field() checks the name's shape and kind, then finds the tables
 * that may hold the field and the column's stored spelling. value() first gets the key of the
 * run's record of that kind through keyOf(). It then selects the column by that key, or by the
 * row's position among the record's children. text() turns the value read into the text the
 * windows show.
 */
#include "core/records/RunFields.h"

#include "core/database/DataSet.h"
#include "core/database/FieldCatalogue.h"
#include "core/database/TdmKeldar.h"
#include "core/records/RecordStore.h"
#include "core/shell/Numbers.h"

#include <QDateTime>
#include <QSqlQuery>

namespace keldar::records {

namespace {

// Returns the catalogue entry from the first table in `tables` that has the column, in list order.
// For a run, a field of Runs therefore wins over one of the same name in SimulationParameters.
// Returns null when no table has it.
const db::FieldInfo *fieldIn(const QStringList &tables, const QString &column)
{
    for (const QString &table : tables) {
        if (const db::FieldInfo *info = db::findField(table, column)) {
            return info;
        }
    }
    return nullptr;
}

} // namespace

RunFieldReader::RunFieldReader(db::TdmKeldar &dm) : m_dm(dm) {}

// Example: "scheme.event.1.Rate" splits into four parts naming kind scheme, child list event and
// row 1, and Rate is looked up in the table of the child's data set. "run.EndDate" is looked up in
// Runs, then in SimulationParameters.
RunField RunFieldReader::field(const QString &name) const
{
    const QStringList parts = name.trimmed().split(QLatin1Char('.'));
    RunField f;
    f.name = name.trimmed();
    // A kind is looked up only when there are at least two parts. A single word leaves `kind` null
    // and is refused below together with the other wrong shapes.
    f.kind = parts.size() >= 2 ? findKind(parts[0]) : nullptr;
    if (!f.kind || (parts.size() != 2 && parts.size() != 4)) {
        throw RecordUsageError(
            QStringLiteral("'%1' is not KIND.FIELD or KIND.CHILD.N.FIELD of a run's records")
                .arg(name));
    }
    // Refused because keyOf() has no single record of these kinds for a run.
    if (f.kind->name == QLatin1String("project") ||
        f.kind->name == QLatin1String("building-block")) {
        throw RecordUsageError(QStringLiteral("'%1': a run has no single %2")
                                   .arg(name, f.kind->name));
    }
    if (parts.size() == 4) {
        f.child = f.kind->child(parts[1]);
        bool ok = false;
        // The row number is 1-based: "0", a negative number or text is refused here. A number
        // above the record's row count is accepted and simply reads as null in value().
        f.number = parts[2].toInt(&ok);
        if (!f.child || !ok || f.number < 1) {
            throw RecordUsageError(QStringLiteral("'%1' names no list row of a %2")
                                       .arg(name, f.kind->name));
        }
        f.tables << m_dm.dataSet(f.child->dataSet).table();
    } else if (f.kind->name == QLatin1String("run")) {
        f.tables << QStringLiteral("Runs") << QStringLiteral("SimulationParameters");
        // A run's SubstanceCode is held by its sub-project, so only Projects is searched. value()
        // then reads it through the join of Runs and Projects.
        if (parts[1].compare(QLatin1String("SubstanceCode"), Qt::CaseInsensitive) == 0) {
            f.tables = QStringList{QStringLiteral("Projects")};
        }
    } else {
        for (const QString &dataSet : f.kind->dataSets) {
            f.tables << m_dm.dataSet(dataSet).table();
        }
    }
    const db::FieldInfo *info = fieldIn(f.tables, parts.back());
    if (!info) {
        throw RecordUsageError(QStringLiteral("'%1': a %2 has no field '%3'")
                                   .arg(name, f.kind->name, parts.back()));
    }
    // The catalogue's spelling of the column is kept, so a name typed in another case still yields
    // the right quoted column name.
    f.column = info->name;
    return f;
}

QVariant RunFieldReader::scalar(const QString &text, const std::vector<QVariant> &binds)
{
    QSqlQuery &query = m_statements.exec(m_dm.database(), text, binds);
    // Only the first column of the first row is read; no row gives a null QVariant.
    return query.next() ? query.value(0) : QVariant();
}

QVariant RunFieldReader::keyOf(const RecordKind &kind, const QString &runId)
{
    // Reads a column of the run's own row, for records the run names directly.
    const auto runColumn = [&](const char *column) {
        return scalar(QStringLiteral("SELECT %1 FROM Runs WHERE RunID = ?")
                          .arg(QString::fromLatin1(column)),
                      {runId});
    };
    // Reads a column of the run's location row, for the records the location names.
    const auto locationColumn = [&](const char *column) {
        return scalar(QStringLiteral("SELECT Locations.%1 FROM Runs JOIN Locations ON "
                                     "Locations.LocationCode = Runs.LocationCode WHERE "
                                     "Runs.RunID = ?")
                          .arg(QString::fromLatin1(column)),
                      {runId});
    };
    const QString &name = kind.name;
    if (name == QLatin1String("run")) {
        return runId;
    }
    if (name == QLatin1String("substance")) {
        return scalar(QStringLiteral("SELECT Projects.SubstanceCode FROM Runs JOIN Projects ON "
                                     "Projects.ProjectID = Runs.ProjectID WHERE Runs.RunID = ?"),
                      {runId});
    }
    if (name == QLatin1String("scheme")) {
        return runColumn("ApplicationSchemeID");
    }
    if (name == QLatin1String("water-body")) {
        return runColumn("WaterbodyCode");
    }
    if (name == QLatin1String("location")) {
        return runColumn("LocationCode");
    }
    if (name == QLatin1String("sediment")) {
        return locationColumn("SedimentCode");
    }
    if (name == QLatin1String("meteo-station")) {
        return locationColumn("MeteoStationCode");
    }
    if (name == QLatin1String("hydrology")) {
        // The hydrology belongs to the run's pair of location and water body, and the water body
        // is matched without regard to case. When several rows match, the first by rowid is taken.
        return scalar(QStringLiteral("SELECT LocationxWaterBody.HydrologyCode FROM Runs JOIN "
                                     "LocationxWaterBody ON LocationxWaterBody.LocationCode = "
                                     "Runs.LocationCode AND LocationxWaterBody.WaterBodyCode = "
                                     "Runs.WaterbodyCode COLLATE NOCASE WHERE Runs.RunID = ? "
                                     "ORDER BY LocationxWaterBody.rowid"),
                      {runId});
    }
    // Any other kind yields null, which value() treats as "no record".
    return {};
}

QVariant RunFieldReader::value(const RunField &field, const QString &runId)
{
    const QVariant key = keyOf(*field.kind, runId);
    // An unknown run, or a run without a record of this kind, gives null at once instead of a
    // query on a null key.
    if (key.isNull()) {
        return {};
    }
    const QString column = db::sql::quoteName(field.column);
    if (field.child) {
        // Child rows are ordered by rowid and row N is reached with OFFSET N-1. For example,
        // event.3 skips two rows; a list with fewer rows gives null.
        return scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY rowid LIMIT 1 "
                                     "OFFSET %4")
                          .arg(column, db::sql::quoteName(field.tables.front()),
                               db::sql::quoteName(field.child->linkColumn))
                          .arg(field.number - 1),
                      {key});
    }
    if (field.tables.front() == QLatin1String("Projects")) {
        return scalar(QStringLiteral("SELECT Projects.SubstanceCode FROM Runs JOIN Projects ON "
                                     "Projects.ProjectID = Runs.ProjectID WHERE Runs.RunID = ?"),
                      {runId});
    }
    // The rows of both Runs and SimulationParameters carry the run's RunID, which keyOf() returned
    // as the key. Other kinds use their own key column.
    const QString keyColumn = field.kind->name == QLatin1String("run")
                                  ? QStringLiteral("RunID")
                                  : field.kind->keyColumn;
    // Each table holding the column is tried in turn, and the first row found gives the value.
    for (const QString &table : field.tables) {
        if (!db::findField(table, field.column)) {
            continue;
        }
        QSqlQuery &query = m_statements.exec(
            m_dm.database(),
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                .arg(column, db::sql::quoteName(table), db::sql::quoteName(keyColumn)),
            {key});
        if (query.next()) {
            return query.value(0);
        }
    }
    return {};
}

QString RunFieldReader::text(const QVariant &value)
{
    if (value.isNull()) {
        return {};
    }
    bool ok = false;
    // Doubles are written in shortest form. Dates show the day only, as dd-MM-yyyy, without the
    // time.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        return QString::fromStdString(shell::formatShortest(value.toDouble()));
    }
    if (value.typeId() == QMetaType::QDateTime) {
        return value.toDateTime().toString(QStringLiteral("dd-MM-yyyy"));
    }
    const QString text = value.toString();
    const double number = text.toDouble(&ok);
    // A string that reads as a number and has a decimal point is reformatted like a stored double,
    // so a number held as text shows the same way. Integer-looking strings and all other text pass
    // through unchanged.
    if (ok && value.typeId() == QMetaType::QString && text.contains(QLatin1Char('.'))) {
        return QString::fromStdString(shell::formatShortest(number));
    }
    return text;
}

} // namespace keldar::records
