#include "core/calc/RunInputLoader.h"

#include "core/database/DataSet.h"
#include "core/database/SqlUtil.h"
#include "core/database/TdmKeldar.h"
#include "core/shell/Errors.h"
#include "core/txw/MeteoFileWriter.h"
#include "core/txw/RunInputLoader.h"
#include "core/txw/RunInputRows.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>

namespace keldar::calc {

namespace {

/// Reads the columns of the query's current row by name; a column the row lacks reads as NULL.
txw::ColumnReader readerOf(const QSqlQuery &query)
{
    return [&query](const QString &column) {
        const QSqlRecord record = query.record();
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
    if (!query.next()) {
        return std::nullopt;
    }
    return fromRow(readerOf(query));
}

QString projectNameOf(db::TdmKeldar &dm, int projectId)
{
    db::DataSet &maps = dm.dataSet(QStringLiteral("tblKeldarMap"));
    if (maps.isOpen() && maps.currentIndex() >= 0) {
        return maps.text(QStringLiteral("Name"));
    }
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
    if (!location.next()) {
        return data;
    }
    data.stationCode = location.value(0).toString();
    if (data.stationCode.isEmpty()) {
        return data;
    }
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
    if (data.stationCode.isEmpty()) {
        return false;
    }
    return txw::WriteMeteoDataFile(folder, data.stationCode, data.station, data.rows, today);
}

txw::RunInput LoadRunInput(db::TdmKeldar &dm, const PreparedRun &prepared,
                           const QString &runFilesFolder)
{
    if (prepared.runId.isEmpty()) {
        throw keldar::Error(QStringLiteral("There is no run to write an input file for."));
    }
    QSqlQuery run = db::sql::run(dm.database(),
                                 QStringLiteral("SELECT ProjectID FROM Runs WHERE RunID = ?"),
                                 {prepared.runId});
    txw::RunInputKeys keys;
    keys.runId = prepared.runId;
    keys.projectName = projectNameOf(dm, run.next() ? run.value(0).toInt() : 0);
    keys.substanceCode = prepared.substanceCode;
    txw::RunInput input = txw::LoadRunInput(dm.database(), keys);
    input.runFilesFolder = runFilesFolder;
    if (prepared.substanceCode.isEmpty()) {
        // The run's substance is not in the database: no other substance may stand in for it.
        input.substance.reset();
        input.substanceMacro.reset();
    }
    return input;
}

} // namespace keldar::calc
