/*
 * Backs the run's initial-conditions window and the meteo-station windows with database work and
 * number texts. PrepareInitialConditions reads the run with its water body and the sediment layers
 * of its location, rebuilds the InitialConcWL and InitialConcSediment rows with zeros when their
 * counts no longer match the segments, and returns the stored rows. SaveInitialConcentrations
 * writes edited values back through the tblInitialConcWL and tblInitialConcSediment data sets
 * instead of plain SQL. The meteo part summarises a station's MeteoData rows, parses pasted
 * tab-separated blocks into MeteoMonth values checked against the data set's column ranges, and
 * stores or copies them. Writes of several rows share one Transaction, and open data sets over the
 * touched tables are refreshed afterwards so the windows show the new rows.
 */
#include "core/database/RunOptions.h"

#include "core/database/DataSet.h"
#include "core/database/RunBrowserServices.h"
#include "core/database/SqlUtil.h"
#include "core/database/TdmKeldar.h"
#include "core/database/Transaction.h"
#include "core/shell/Errors.h"
#include "core/shell/Numbers.h"

#include <QSqlQuery>
#include <cmath>

namespace keldar::db {

namespace {

// Every position, depth and concentration text in this file goes through shell::formatGeneral, so
// they all share one number form.
QString general(double value)
{
    return QString::fromStdString(shell::formatGeneral(value));
}

// Re-reads the named data set so bound grids show rows written by plain SQL; a data set that is
// closed is left closed.
void refreshIfOpen(TdmKeldar &dm, const char *name)
{
    DataSet &ds = dm.dataSet(QString::fromLatin1(name));
    if (ds.isOpen()) {
        ds.refresh();
    }
}

// `table` is put into the statement text, not bound, so only the fixed table names of this file
// are passed. A query that yields no row counts as 0.
int rowCount(TdmKeldar &dm, const QString &table, const QString &runId)
{
    QSqlQuery query =
        sql::run(dm.database(),
                 QStringLiteral("SELECT COUNT(*) FROM %1 WHERE RunID = ?").arg(table), {runId});
    return query.next() ? query.value(0).toInt() : 0;
}

/// Replaces the run's rows of `table` by `count` rows of 0 numbered 1..count in `numberColumn`.
void makeRows(TdmKeldar &dm, const QString &table, const QString &numberColumn,
              const QString &runId, int count)
{
    // Deleting first makes the new rows exactly 1..count, whatever numbers the old rows had; count
    // 0 only deletes. Runs inside the caller's Transaction.
    sql::run(dm.database(), QStringLiteral("DELETE FROM %1 WHERE RunID = ?").arg(table), {runId});
    // One prepared statement serves every row; each exec takes the two values bound just before
    // it. For count 3 the run gets (RunID, 1, 0), (RunID, 2, 0) and (RunID, 3, 0).
    QSqlQuery insert(dm.database());
    const QString text =
        QStringLiteral("INSERT INTO %1 (RunID, %2, Concentration) VALUES (?, ?, 0)")
            .arg(table, numberColumn);
    if (!insert.prepare(text)) {
        throw sql::errorOf(insert, text);
    }
    for (int k = 1; k <= count; ++k) {
        insert.addBindValue(runId);
        insert.addBindValue(k);
        if (!insert.exec()) {
            throw sql::errorOf(insert, text);
        }
    }
}

// Rows come back in segment order, which is the order the InitialConditions fields document.
std::vector<SegmentConcentration> readRows(TdmKeldar &dm, const QString &table,
                                           const QString &numberColumn, const QString &runId)
{
    std::vector<SegmentConcentration> rows;
    QSqlQuery query = sql::run(dm.database(),
                               QStringLiteral("SELECT %2, Concentration FROM %1 WHERE RunID = ? "
                                              "ORDER BY %2")
                                   .arg(table, numberColumn),
                               {runId});
    while (query.next()) {
        rows.push_back({query.value(0).toInt(), query.value(1).toDouble()});
    }
    return rows;
}

/// Writes `values` into the rows of `ds` (the run's rows) by their segment numbers.
void writeConcentrations(DataSet &ds, const QString &numberColumn, const QString &runId,
                         const std::map<int, double> &values)
{
    // Nothing to write: returns before the data set is opened.
    if (values.empty()) {
        return;
    }
    // locate can only search an open data set.
    if (!ds.isOpen()) {
        ds.open();
    }
    for (const auto &[segment, value] : values) {
        // Finds the row by RunID, compared without case, and segment number. A segment without a
        // row throws; the caller's transaction then undoes the rows written before it.
        if (!ds.locate(QStringList{QStringLiteral("RunID"), numberColumn},
                       QVariantList{runId, segment}, Qt::CaseInsensitive)) {
            throw Error(QStringLiteral("Segment %1 of run %2 has no initial concentration row")
                            .arg(segment)
                            .arg(runId));
        }
        ds.edit();
        ds.setValue(QStringLiteral("Concentration"), value);
        ds.post();
    }
}

} // namespace

// For segment length 10 and k = 3: left = nearbyint(20) = 20, right = 30, giving "20 - 30".
QString waterPositionText(double segmentLengthM, int k)
{
    // k of 1 or less starts at 0. Under the default rounding mode nearbyint sends halves to the
    // even neighbour: length 2.5 and k = 2 give nearbyint(2.5) = 2, so the text is "2 - 5".
    const double left = k <= 1 ? 0.0 : std::nearbyint(segmentLengthM * (k - 1));
    return general(left) + QStringLiteral(" - ") + general(segmentLengthM * k);
}

// Each layer adds `segments` equal pieces: 0.01 m in 2 segments gives 0.005 and 0.005. A layer
// with 0 or fewer segments never enters the inner loop, so its division never runs.
std::vector<double> sedimentSegmentThicknesses(const std::vector<SedimentLayerSegments> &layers)
{
    std::vector<double> thicknesses;
    for (const SedimentLayerSegments &layer : layers) {
        for (int i = 0; i < layer.segments; ++i) {
            thicknesses.push_back(layer.thicknessM / layer.segments);
        }
    }
    return thicknesses;
}

// Sums the raw thicknesses and rounds only the texts, so the rounding does not add up down the
// column: 0.005 and 0.005 give "0 - 0.005" and "0.005 - 0.01".
QStringList sedimentDepthTexts(const std::vector<double> &thicknessesM)
{
    QStringList texts;
    double top = 0;
    for (const double thickness : thicknessesM) {
        const double bottom = top + thickness;
        texts << general(shell::RoundToDecimals(top, 4)) + QStringLiteral(" - ") +
                     general(shell::RoundToDecimals(bottom, 4));
        top = bottom;
    }
    return texts;
}

QString concentrationText(double value)
{
    return general(shell::RoundToDecimals(value, 1));
}

InitialConditions PrepareInitialConditions(TdmKeldar &dm, const QString &runId)
{
    InitialConditions result;
    result.runId = runId;
    double totalLength = 0;
    QString sedimentCode;
    {
        // The LEFT JOINs keep the run when its water body or location row is missing. The NULLs
        // then read as 0 lengths and an empty sediment code, and segmentCount gives 0 water
        // segments.
        QSqlQuery run = sql::run(
            dm.database(),
            QStringLiteral("SELECT r.WaterbodyCode, r.Locked, w.TotalLength, w.SegmentLength, "
                           "l.SedimentCode FROM Runs r "
                           "LEFT JOIN WaterBodies w ON w.WaterBodyCode = r.WaterbodyCode "
                           "LEFT JOIN Locations l ON l.LocationCode = r.LocationCode "
                           "WHERE r.RunID = ?"),
            {runId});
        // With no Runs row nothing else is read or written.
        if (!run.next()) {
            throw Error(QStringLiteral("Run %1 is not in the database").arg(runId));
        }
        result.waterBodyCode = run.value(0).toString();
        result.locked = run.value(1).toBool();
        totalLength = run.value(2).toDouble();
        result.segmentLengthM = run.value(3).toDouble();
        sedimentCode = run.value(4).toString();
    }
    std::vector<SedimentLayerSegments> layers;
    {
        // Layers are read in LayerID order, top down, so the sediment segment numbers follow
        // depth.
        QSqlQuery query = sql::run(dm.database(),
                                   QStringLiteral("SELECT NumberOfSegments, Thickness FROM "
                                                  "SedimentxBuildingBlock WHERE SedimentCode = ? "
                                                  "ORDER BY LayerID"),
                                   {sedimentCode});
        while (query.next()) {
            layers.push_back({query.value(0).toInt(), query.value(1).toDouble()});
        }
    }
    result.sedimentThicknessesM = sedimentSegmentThicknesses(layers);

    const QString water = QStringLiteral("InitialConcWL");
    const QString waterNumber = QStringLiteral("WaterSegmentNr");
    const QString sediment = QStringLiteral("InitialConcSediment");
    const QString sedimentNumber = QStringLiteral("SedimentSegmentNr");
    // Water body of TotalLength 100 and SegmentLength 10 gives n = 10; a segment length that is
    // not positive gives 0.
    const int n = segmentCount(totalLength, result.segmentLengthM);
    const int m = int(result.sedimentThicknessesM.size());
    // n = 0 keeps the water rows untouched and unread. Sediment has no such exception: m = 0 with
    // stored rows still replaces them by none.
    const bool waterChanges = n > 0 && rowCount(dm, water, runId) != n;
    const bool sedimentChanges = rowCount(dm, sediment, runId) != m;
    if (waterChanges || sedimentChanges) {
        // Both tables change in one transaction. The data sets are refreshed only after the
        // commit, so they read the new rows.
        Transaction transaction(dm.database());
        if (waterChanges) {
            makeRows(dm, water, waterNumber, runId, n);
        }
        if (sedimentChanges) {
            makeRows(dm, sediment, sedimentNumber, runId, m);
        }
        transaction.commit();
        refreshIfOpen(dm, "tblInitialConcWL");
        refreshIfOpen(dm, "tblInitialConcSediment");
    }
    // Without water segments result.water stays empty, even when the run has old water rows.
    if (n > 0) {
        result.water = readRows(dm, water, waterNumber, runId);
    }
    result.sediment = readRows(dm, sediment, sedimentNumber, runId);
    return result;
}

void SaveInitialConcentrations(TdmKeldar &dm, const QString &runId,
                               const std::map<int, double> &water,
                               const std::map<int, double> &sediment)
{
    DataSet &waterRows = dm.dataSet(QStringLiteral("tblInitialConcWL"));
    DataSet &sedimentRows = dm.dataSet(QStringLiteral("tblInitialConcSediment"));
    // Both data sets are registered with the transaction before any write, so a rollback refreshes
    // them as well.
    Transaction transaction(dm.database());
    transaction.refreshOnRollback(waterRows);
    transaction.refreshOnRollback(sedimentRows);
    writeConcentrations(waterRows, QStringLiteral("WaterSegmentNr"), runId, water);
    writeConcentrations(sedimentRows, QStringLiteral("SedimentSegmentNr"), runId, sediment);
    transaction.commit();
}

MeteoDataSummary SummariseMeteoData(TdmKeldar &dm, const QString &stationCode)
{
    MeteoDataSummary summary;
    QSqlQuery query =
        sql::run(dm.database(),
                 QStringLiteral("SELECT COUNT(*), MIN(Year), MAX(Year) FROM MeteoData "
                                "WHERE MeteoStationCode = ?"),
                 {stationCode});
    // COUNT, MIN and MAX arrive in one row. The years are set only when there are rows, since MIN
    // and MAX of no rows are NULL.
    if (query.next()) {
        summary.records = query.value(0).toInt();
        if (summary.records > 0) {
            summary.firstYear = query.value(1).toInt();
            summary.lastYear = query.value(2).toInt();
        }
    }
    return summary;
}

std::vector<MeteoMonth> parseMeteoBlock(const QString &text, const DataSet &meteoData)
{
    // A field is checked only when the data set has the column and that column has a range.
    const auto rangeOf = [&meteoData](const QString &column) -> std::optional<ColumnInfo> {
        if (!meteoData.hasColumn(column) || !meteoData.column(column).hasRange()) {
            return std::nullopt;
        }
        return meteoData.column(column);
    };
    // A side with no bound checks nothing. Year range 1900..2100 rejects 1899 but accepts any year
    // when neither bound is set.
    const auto outside = [](const std::optional<ColumnInfo> &column, double value) {
        return column && ((column->minValue && value < *column->minValue) ||
                          (column->maxValue && value > *column->maxValue));
    };
    const std::optional<ColumnInfo> yearRange = rangeOf(QStringLiteral("Year"));
    const std::optional<ColumnInfo> temperatureRange = rangeOf(QStringLiteral("Temperature"));

    std::vector<MeteoMonth> months;
    QString block = text;
    // CR LF is replaced first, then any lone CR, so a CR LF pair becomes one line break and not
    // two.
    block.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    block.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = block.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty()) {
            continue;
        }
        // Row numbers count every line, blank ones included, so a message points at the line as
        // pasted: a blank first line and bad data on the second give "Row 2".
        const int row = i + 1;
        const auto fail = [row](int column, const QString &what) {
            throw Error(QStringLiteral("Row %1, column %2: %3").arg(row).arg(column).arg(what));
        };
        QStringList cells = lines[i].split(QLatin1Char('\t'));
        for (QString &cell : cells) {
            cell = cell.trimmed();
        }
        // Cells after the third pass only when empty, so trailing tabs are accepted; a filled one
        // is named by its 1-based column.
        for (int c = 3; c < cells.size(); ++c) {
            if (!cells[c].isEmpty()) {
                fail(c + 1, QStringLiteral("only year, month and temperature can be pasted"));
            }
        }
        // Short rows are padded so that cells[1] and cells[2] exist. An empty cell then fails its
        // own check and names its column.
        while (cells.size() < 3) {
            cells << QString();
        }
        MeteoMonth month;
        const auto year = shell::parseInteger(cells[0].toStdString());
        // The fixed year limits are checked before the field's range, so a text that is not a year
        // never reaches rangeMessage.
        if (!year || *year < 0 || *year > 9999) {
            fail(1, QStringLiteral("\"%1\" is not a valid year").arg(cells[0]));
        }
        if (outside(yearRange, double(*year))) {
            fail(1, rangeMessage(*yearRange, double(*year)));
        }
        const auto monthNumber = shell::parseInteger(cells[1].toStdString());
        if (!monthNumber || *monthNumber < 1 || *monthNumber > 12) {
            fail(2, QStringLiteral("\"%1\" is not a valid month (1 to 12)").arg(cells[1]));
        }
        const auto temperature = shell::parseDouble(cells[2]);
        if (!temperature) {
            fail(3, QStringLiteral("\"%1\" is not a valid temperature").arg(cells[2]));
        }
        if (outside(temperatureRange, *temperature)) {
            fail(3, rangeMessage(*temperatureRange, *temperature));
        }
        month.year = int(*year);
        month.month = int(*monthNumber);
        month.temperature = *temperature;
        months.push_back(month);
    }
    // A block of only blank lines reaches here with no months.
    if (months.empty()) {
        throw Error(QStringLiteral("The clipboard holds no rows of year, month and temperature"));
    }
    return months;
}

int StoreMeteoMonths(TdmKeldar &dm, const QString &stationCode,
                     const std::vector<MeteoMonth> &months)
{
    // One prepared statement serves every month inside the transaction; a failing exec throws
    // before the commit.
    Transaction transaction(dm.database());
    const QString text = QStringLiteral("INSERT OR REPLACE INTO MeteoData (MeteoStationCode, Year, "
                                        "Month, Temperature) VALUES (?, ?, ?, ?)");
    QSqlQuery insert(dm.database());
    if (!insert.prepare(text)) {
        throw sql::errorOf(insert, text);
    }
    for (const MeteoMonth &month : months) {
        insert.addBindValue(stationCode);
        insert.addBindValue(month.year);
        insert.addBindValue(month.month);
        insert.addBindValue(month.temperature);
        if (!insert.exec()) {
            throw sql::errorOf(insert, text);
        }
    }
    transaction.commit();
    refreshIfOpen(dm, "tblMeteoData");
    refreshIfOpen(dm, "tblMeteoDataMD");
    // Counts every month passed, replaced ones included.
    return int(months.size());
}

void CopyMeteoData(TdmKeldar &dm, const QString &fromCode, const QString &toCode)
{
    // One INSERT ... SELECT copies the rows inside the database. The target code is bound first
    // because its ? comes first in the text.
    sql::run(dm.database(),
             QStringLiteral("INSERT INTO MeteoData (MeteoStationCode, Year, Month, Temperature) "
                            "SELECT ?, Year, Month, Temperature FROM MeteoData "
                            "WHERE MeteoStationCode = ?"),
             {toCode, fromCode});
    refreshIfOpen(dm, "tblMeteoData");
    refreshIfOpen(dm, "tblMeteoDataMD");
}

} // namespace keldar::db
