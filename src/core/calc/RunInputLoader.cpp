#include "core/calc/RunInputLoader.h"

#include "core/database/DataSet.h"
#include "core/database/SqlUtil.h"
#include "core/database/TdmKeldar.h"
#include "core/shell/Errors.h"
#include "core/txw/MeteoFileWriter.h"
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

std::optional<txw::Sediment> loadSediment(db::TdmKeldar &dm, const QString &code)
{
    QSqlQuery exists =
        db::sql::run(dm.database(),
                     QStringLiteral("SELECT SedimentCode FROM Sediment WHERE SedimentCode = ?"),
                     {code});
    if (code.isEmpty() || !exists.next()) {
        return std::nullopt;
    }
    txw::Sediment sediment;
    sediment.SedimentCode = exists.value(0).toString();
    sediment.layers = rowsOf<txw::SedimentLayer>(
        dm,
        QStringLiteral("SELECT * FROM SedimentxBuildingBlock WHERE SedimentCode = ? ORDER BY rowid"),
        {code}, txw::sedimentLayerFromRow);
    for (txw::SedimentLayer &layer : sediment.layers) {
        layer.block = rowOf<txw::BuildingBlock>(
                          dm,
                          QStringLiteral("SELECT * FROM BuildingBlocks WHERE BuildingBlockID = ?"),
                          {layer.BuildingBlockID}, txw::buildingBlockFromRow)
                          .value_or(txw::BuildingBlock{});
    }
    return sediment;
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
    const QString runId = prepared.runId;
    txw::RunInput input;
    input.runFilesFolder = runFilesFolder;
    const auto run = rowOf<txw::Run>(dm, QStringLiteral("SELECT * FROM Runs WHERE RunID = ?"),
                                     {runId}, txw::runFromRow);
    if (!run) {
        throw keldar::Error(QStringLiteral("The run %1 was not found.").arg(runId));
    }
    input.run = *run;
    input.simulation =
        rowOf<txw::SimulationParameters>(
            dm, QStringLiteral("SELECT * FROM SimulationParameters WHERE RunID = ?"), {runId},
            txw::simulationParametersFromRow)
            .value_or(txw::SimulationParameters{});
    const auto perRun = [](const char *table) {
        return QStringLiteral("SELECT * FROM %1 WHERE RunID = ? ORDER BY rowid")
            .arg(QLatin1String(table));
    };
    input.segmentOutput = rowsOf<txw::SegmentOutputRow>(dm, perRun("SegmentOutput"), {runId},
                                                        txw::segmentOutputFromRow);
    input.hydrologyOutput = rowsOf<txw::HydrologyOutputRow>(dm, perRun("HydrologyOutput"), {runId},
                                                            txw::hydrologyOutputFromRow);
    input.initialConcWL = rowsOf<txw::InitialConcWLRow>(dm, perRun("InitialConcWL"), {runId},
                                                        txw::initialConcWLFromRow);
    input.initialConcSediment = rowsOf<txw::InitialConcSedimentRow>(
        dm, perRun("InitialConcSediment"), {runId}, txw::initialConcSedimentFromRow);
    input.project = rowOf<txw::Project>(dm,
                                        QStringLiteral("SELECT * FROM Projects WHERE ProjectID = ?"),
                                        {input.run.ProjectID}, txw::projectFromRow)
                        .value_or(txw::Project{});
    input.projectName = projectNameOf(dm, input.run.ProjectID);

    if (prepared.locationFound) {
        input.location = rowOf<txw::Location>(
            dm, QStringLiteral("SELECT * FROM Locations WHERE LocationCode = ?"),
            {prepared.locationCode}, txw::locationFromRow);
    }
    if (input.location) {
        const StationData station = LoadStationOfLocation(dm, input.location->LocationCode);
        input.meteoStation = station.station;
        input.meteoData = station.rows;
        if (auto sediment = loadSediment(dm, input.location->SedimentCode)) {
            input.sediment = std::move(*sediment);
        } else {
            input.sediment.SedimentCode = input.location->SedimentCode;
        }
    }
    input.highKocSediment = loadSediment(dm, txw::highKocSedimentCode);
    input.crop = rowOf<txw::Crop>(dm, QStringLiteral("SELECT * FROM Crops WHERE CropCode = ?"),
                                  {input.run.CropCode}, txw::cropFromRow);
    input.waterBody = rowOf<txw::WaterBody>(
        dm, QStringLiteral("SELECT * FROM WaterBodies WHERE WaterBodyCode = ?"),
        {input.run.WaterbodyCode}, txw::waterBodyFromRow);

    // The hydrology of the location's link to the run's water body.
    QSqlQuery link =
        db::sql::run(dm.database(),
                     QStringLiteral("SELECT HydrologyCode FROM LocationxWaterBody WHERE "
                                    "LocationCode = ? AND WaterBodyCode = ? ORDER BY rowid"),
                     {input.run.LocationCode, input.run.WaterbodyCode});
    if (input.location && link.next()) {
        const QString hydrologyCode = link.value(0).toString();
        if (input.isPond()) {
            input.hydrologyPond = rowOf<txw::HydrologyPond>(
                dm, QStringLiteral("SELECT * FROM HydrologyPond WHERE HydrologyCode = ?"),
                {hydrologyCode}, txw::hydrologyPondFromRow);
        } else {
            input.hydrologyWatercourse = rowOf<txw::HydrologyWatercourse>(
                dm, QStringLiteral("SELECT * FROM HydrologyWatercourse WHERE HydrologyCode = ?"),
                {hydrologyCode}, txw::hydrologyWatercourseFromRow);
        }
    }

    if (input.run.ApplicationSchemeID) {
        input.scheme = rowOf<txw::ApplicationScheme>(
            dm,
            QStringLiteral("SELECT * FROM ApplicationSchemes WHERE ApplicationSchemeID = ?"),
            {*input.run.ApplicationSchemeID}, txw::applicationSchemeFromRow);
        if (input.scheme) {
            input.scheme->applications = rowsOf<txw::KeldarApplication>(
                dm,
                QStringLiteral("SELECT * FROM KeldarApplications WHERE SchemeID = ? ORDER BY rowid"),
                {*input.run.ApplicationSchemeID}, txw::keldarApplicationFromRow);
        }
    }

    if (!prepared.substanceCode.isEmpty()) {
        input.substance = rowOf<txw::Substance>(
            dm, QStringLiteral("SELECT * FROM Substances WHERE SubstanceCode = ?"),
            {prepared.substanceCode}, txw::substanceFromRow);
        input.substanceMacro = rowOf<txw::SubstanceMacro>(
            dm, QStringLiteral("SELECT * FROM Substance_Macro WHERE SubstanceCode = ?"),
            {prepared.substanceCode}, txw::substanceMacroFromRow);
    }
    return input;
}

} // namespace keldar::calc
