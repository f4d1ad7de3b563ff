#pragma once

#include "core/calc/PrepareCurrentRun.h"
#include "core/txw/RunInput.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace keldar::db {
class TdmKeldar;
}

/// Reading what the input file and the meteo file of the current run are written from.
namespace keldar::calc {

/// The input of a prepared run (`PrepareCurrentRun`), read by the export's loader: the run as
/// stored now, the open project's name (that of tblKeldarMap's current row, else of the project
/// the run's sub-project is linked to first) and the substance the preparation found. When it
/// found none, the input has no substance (the checks refuse the run) rather than another one.
/// `runFilesFolder` is where the files go. Throws keldar::Error when there is no such run.
txw::RunInput LoadRunInput(db::TdmKeldar &dm, const PreparedRun &prepared,
                           const QString &runFilesFolder);

/// The stored values of the records a run's input file is written from that lie outside the
/// ranges the windows enforce (each column's own range, or the one the parameter file set on the
/// module): the windows' message for each, with its table. A value typed in a window never gets
/// there; one written by other means (SQL, an older program) must not reach the model either.
QStringList ValuesOutOfRange(db::TdmKeldar &dm, const txw::RunInput &input);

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
