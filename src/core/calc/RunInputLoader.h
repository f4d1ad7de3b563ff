#pragma once

#include "core/calc/PrepareCurrentRun.h"
#include "core/txw/RunInput.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace keldar::db {
class TdmKeldar;
}

/// Reading what the input file and the meteo file of the current run are written from.
namespace keldar::calc {

/// The input of the current run of qryRuns, after `PrepareCurrentRun`: the run and its simulation
/// parameters and per-run lists as stored now, its sub-project, the open project's name (that of
/// tblKeldarMap's current row, else of the project the sub-project is linked to first), the
/// prepared location, substance and their records. A record the database lacks stays empty, so
/// the checks refuse the run. Lists come in table order. `runFilesFolder` is where the files go.
/// Throws keldar::Error when there is no current run.
txw::RunInput LoadRunInput(db::TdmKeldar &dm, const PreparedRun &prepared,
                           const QString &runFilesFolder);

/// A meteo station with its monthly rows (table order).
struct StationData
{
    QString stationCode;
    std::optional<txw::MeteoStation> station;
    std::vector<txw::MeteoDataRow> rows;
};

/// The station of a location and its rows; an empty code when the location is missing or names
/// no station.
StationData LoadStationOfLocation(db::TdmKeldar &dm, const QString &locationCode);

/// Writes the meteo file of the station of `locationCode` into `folder` (see
/// txw::WriteMeteoDataFile): false when the location, its station code or its data are missing
/// or the folder does not exist. Throws IoError when the file cannot be written.
bool WriteMeteoFileOfLocation(db::TdmKeldar &dm, const QString &locationCode,
                              const QString &folder, const QDate &today);

} // namespace keldar::calc
