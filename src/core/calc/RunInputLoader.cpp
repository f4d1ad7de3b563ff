/*
 * Gathers from the database what a run's input file and meteo file are written from. rowsOf and
 * rowOf run a bound statement and turn rows through a ColumnReader made by readerOf.
 * LoadStationOfLocation uses them for a location's station and its data rows, which
 * WriteMeteoFileOfLocation hands to the meteo writer. LoadRunInput fills the keys from the
 * prepared run, lets the export's loader read the rest, then attaches the problems
 * ValuesOutOfRange finds. That check reopens each source table, filtered by the loaded record's
 * key, with the windows' ranges applied.
 */
#include "core/calc/RunInputLoader.h"

#include "core/database/DataSet.h"
#include "core/database/SqlUtil.h"
#include "core/database/TdmKeldar.h"
#include "core/shell/Errors.h"
#include "core/txw/ExportChecks.h"
#include "core/txw/MeteoFileWriter.h"
#include "core/txw/RunInputLoader.h"
#include "core/txw/RunInputRows.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <memory>

namespace keldar::calc {

namespace {

/// Reads the columns of the query's current row by name; a column the row lacks reads as NULL.
txw::ColumnReader readerOf(const QSqlQuery &query)
{
    // The lambda holds a reference to the query, so it must only be called while that query lives.
    // It reads whatever row the query is on at call time, so one reader serves every row of a
    // loop.
    return [&query](const QString &column) {
        const QSqlRecord record = query.record();
        // The index is looked up by name on each call, so a column the statement does not return
        // reads as a null QVariant.
        const int index = record.indexOf(column);
        return index < 0 ? QVariant() : query.value(index);
    };
}

/// Every row of `statement`, in the order the statement gives, turned by `fromRow`.
template<typename T>
std::vector<T> rowsOf(db::TdmKeldar &dm, const QString &statement,
                      const std::vector<QVariant> &binds,
                      const std::function<T(const txw::ColumnReader &)> &fromRow)
{
    std::vector<T> result;
    QSqlQuery query = db::sql::run(dm.database(), statement, binds);
    // The reader is made once, before the loop; each next() changes which row fromRow sees through
    // it.
    const txw::ColumnReader reader = readerOf(query);
    while (query.next()) {
        result.push_back(fromRow(reader));
    }
    return result;
}

/// The first row of `statement` turned by `fromRow`, or nothing.
template<typename T>
std::optional<T> rowOf(db::TdmKeldar &dm, const QString &statement,
                       const std::vector<QVariant> &binds,
                       const std::function<T(const txw::ColumnReader &)> &fromRow)
{
    QSqlQuery query = db::sql::run(dm.database(), statement, binds);
    // With no row the result is nullopt; any rows after the first are ignored.
    if (!query.next()) {
        return std::nullopt;
    }
    return fromRow(readerOf(query));
}

/// The stored values of the rows of `table` whose `column` equals `key` that lie outside the
/// ranges the windows enforce (the column's own range, or the one the parameter file set), one
/// line each: the windows' own message with the table.
void collectOutOfRange(db::TdmKeldar &dm, const QString &table, const QString &column,
                       const QVariant &key, QStringList &problems)
{
    const std::unique_ptr<db::DataSet> rows =
        db::DataSet::forTable(dm.database(), QStringLiteral("ranges.") + table, table);
    // The key filter is set before opening, so only the rows with this key are loaded.
    rows->setFilter({{column, key}});
    rows->setFiltered(true);
    rows->open();
    // The ranges are applied to the opened set; the column infos read below carry them.
    dm.applyRanges(*rows);
    for (int c = 0; c < rows->columnCount(); ++c) {
        const db::ColumnInfo &info = rows->columns()[std::size_t(c)];
        // Only Integer and Double columns with a range are checked. Text columns and numeric
        // columns without limits are skipped.
        if (!info.hasRange() ||
            (info.kind != db::ColumnKind::Integer && info.kind != db::ColumnKind::Double)) {
            continue;
        }
        for (int r = 0; r < rows->recordCount(); ++r) {
            const QVariant value = rows->valueAt(r, c);
            // A null is a value not stored, not one out of range.
            if (value.isNull()) {
                continue;
            }
            bool isNumber = false;
            const double v = value.toDouble(&isNumber);
            // NaN is caught here too: it compares false with both bounds.
            const bool inside = isNumber && !(info.minValue && !(v >= *info.minValue)) &&
                                !(info.maxValue && !(v <= *info.maxValue));
            if (!inside) {
                // Each problem reads as the message followed by " (table X)".
                problems << QStringLiteral("%1 (table %2)")
                                .arg(isNumber ? db::rangeMessage(info, v)
                                              : QStringLiteral("'%1' is not a number for field "
                                                               "'%2'")
                                                    .arg(value.toString(), info.name),
                                     table);
            }
        }
    }
}

QString projectNameOf(db::TdmKeldar &dm, int projectId)
{
    db::DataSet &maps = dm.dataSet(QStringLiteral("tblKeldarMap"));
    // The project open in the windows wins: when tblKeldarMap is open on a row, its Name is used
    // and nothing is queried.
    if (maps.isOpen() && maps.currentIndex() >= 0) {
        return maps.text(QStringLiteral("Name"));
    }
    // Otherwise the name is that of the map whose MapxProject link to projectId has the lowest
    // rowid. With no link the name is empty.
    QSqlQuery query = db::sql::run(dm.database(),
                                   QStringLiteral("SELECT KeldarMap.Name FROM MapxProject "
                                                  "JOIN KeldarMap ON KeldarMap.MapID = "
                                                  "MapxProject.MapID WHERE MapxProject.ProjectID "
                                                  "= ? ORDER BY MapxProject.rowid"),
                                   {projectId});
    return query.next() ? query.value(0).toString() : QString();
}

} // namespace

StationData LoadStationOfLocation(db::TdmKeldar &dm, const QString &locationCode)
{
    StationData data;
    QSqlQuery location = db::sql::run(
        dm.database(),
        QStringLiteral("SELECT MeteoStationCode FROM Locations WHERE LocationCode = ?"),
        {locationCode});
    // A missing location gives an empty station code, and nothing further is read.
    if (!location.next()) {
        return data;
    }
    data.stationCode = location.value(0).toString();
    // A location that names no station is treated the same way.
    if (data.stationCode.isEmpty()) {
        return data;
    }
    // The station may be nullopt even with a code, when MeteoStations has no row for it. The data
    // rows are still read, in rowid order.
    data.station = rowOf<txw::MeteoStation>(
        dm, QStringLiteral("SELECT * FROM MeteoStations WHERE MeteoStationCode = ?"),
        {data.stationCode}, txw::meteoStationFromRow);
    data.rows = rowsOf<txw::MeteoDataRow>(
        dm, QStringLiteral("SELECT * FROM MeteoData WHERE MeteoStationCode = ? ORDER BY rowid"),
        {data.stationCode}, txw::meteoDataFromRow);
    return data;
}

bool WriteMeteoFileOfLocation(db::TdmKeldar &dm, const QString &locationCode,
                              const QString &folder, const QDate &today)
{
    const StationData data = LoadStationOfLocation(dm, locationCode);
    // Here false means only a missing location or station code; otherwise the result is whatever
    // WriteMeteoDataFile returns.
    if (data.stationCode.isEmpty()) {
        return false;
    }
    return txw::WriteMeteoDataFile(folder, data.stationCode, data.station, data.rows, today);
}

txw::RunInput LoadRunInput(db::TdmKeldar &dm, const PreparedRun &prepared,
                           const QString &runFilesFolder)
{
    // This is checked before any query runs.
    if (prepared.runId.isEmpty()) {
        throw keldar::Error(QStringLiteral("There is no run to write an input file for."));
    }
    QSqlQuery run = db::sql::run(dm.database(),
                                 QStringLiteral("SELECT ProjectID FROM Runs WHERE RunID = ?"),
                                 {prepared.runId});
    txw::RunInputKeys keys;
    keys.runId = prepared.runId;
    // A missing Runs row looks up project 0 instead of throwing here.
    keys.projectName = projectNameOf(dm, run.next() ? run.value(0).toInt() : 0);
    keys.substanceCode = prepared.substanceCode;
    txw::RunInput input = txw::LoadRunInput(dm.database(), keys);
    input.runFilesFolder = runFilesFolder;
    // A missing substance code clears both substance records, so the checks see no substance
    // rather than whichever one the loader found.
    if (prepared.substanceCode.isEmpty()) {
        // The run's substance is not in the database: no other substance may stand in for it.
        input.substance.reset();
        input.substanceMacro.reset();
    }
    // The range check runs on the loaded input, so it covers exactly the records the file is
    // written from.
    input.outOfRange = ValuesOutOfRange(dm, input);
    return input;
}

QStringList ValuesOutOfRange(db::TdmKeldar &dm, const txw::RunInput &input)
{
    QStringList problems;
    const auto check = [&](const char *table, const char *column, const QVariant &key) {
        collectOutOfRange(dm, QLatin1String(table), QLatin1String(column), key, problems);
    };
    const QString &runId = input.run.RunID;
    // The run's own tables are all keyed by RunID.
    for (const char *table : {"Runs", "SimulationParameters", "SegmentOutput", "HydrologyOutput",
                              "InitialConcWL", "InitialConcSediment"}) {
        check(table, "RunID", runId);
    }
    // Each optional record is checked only when it was loaded.
    if (input.location) {
        check("Locations", "LocationCode", input.location->LocationCode);
    }
    if (input.meteoStation) {
        check("MeteoStations", "MeteoStationCode", input.meteoStation->MeteoStationCode);
        check("MeteoData", "MeteoStationCode", input.meteoStation->MeteoStationCode);
    }
    if (input.crop) {
        check("Crops", "CropCode", input.crop->CropCode);
    }
    if (input.waterBody) {
        check("WaterBodies", "WaterBodyCode", input.waterBody->WaterBodyCode);
    }
    if (input.hydrologyPond) {
        check("HydrologyPond", "HydrologyCode", input.hydrologyPond->HydrologyCode);
    }
    if (input.hydrologyWatercourse) {
        check("HydrologyWatercourse", "HydrologyCode", input.hydrologyWatercourse->HydrologyCode);
    }
    // When the high-Koc check switches the sediment and a high-Koc sediment was loaded, its layers
    // are checked instead of the normal ones. This follows the same choice the writer makes.
    const bool highKoc = txw::CheckHighKoc(input).switchSediment && input.highKocSediment;
    const txw::Sediment &sediment = highKoc ? *input.highKocSediment : input.sediment;
    if (!sediment.layers.empty()) {
        // The sediment code is taken from the first layer.
        check("SedimentxBuildingBlock", "SedimentCode", sediment.layers.front().SedimentCode);
    }
    QStringList blocks;
    // Each building block is checked once, even when several layers share it. For example, layers
    // with blocks A, B, A check A and B.
    for (const txw::SedimentLayer &layer : sediment.layers) {
        if (!blocks.contains(layer.BuildingBlockID)) {
            blocks << layer.BuildingBlockID;
            check("BuildingBlocks", "BuildingBlockID", layer.BuildingBlockID);
        }
    }
    if (input.scheme) {
        check("ApplicationSchemes", "ApplicationSchemeID", input.scheme->ApplicationSchemeID);
        // A scheme is checked both in its own row and in the KeldarApplications rows keyed by
        // SchemeID.
        check("KeldarApplications", "SchemeID", input.scheme->ApplicationSchemeID);
    }
    if (input.substance) {
        check("Substances", "SubstanceCode", input.substance->SubstanceCode);
        if (input.substanceMacro) {
            check("Substance_Macro", "SubstanceCode", input.substance->SubstanceCode);
        }
    }
    return problems;
}

} // namespace keldar::calc
