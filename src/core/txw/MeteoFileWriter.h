#pragma once

#include "core/txw/RunInput.h"

#include <QDate>
#include <QString>
#include <optional>
#include <string>
#include <vector>

/// The meteo file (.met): the monthly temperatures of a station, read by the model.
namespace keldar::txw {

/// The lines of a meteo file, without line ends: a 10-line header naming the file, the station
/// and `today`, one line per row in the order given, and the trailer.
std::vector<std::string> meteoFileLines(const QString &fileName,
                                        const std::optional<MeteoStation> &station,
                                        const std::vector<MeteoDataRow> &rows, const QDate &today);

/// The meteo file name of a station: its code + ".met".
QString MeteoFileNameOf(const QString &stationCode);

/// Writes `<runFilesFolder>/<stationCode>.met`, replacing the whole file at once. Returns false
/// and writes nothing when the folder does not exist, the code cannot be a file name, or the
/// station has no data rows (the model cannot run on an empty file). Throws `IoError` when the
/// file cannot be written; an existing file then stays as it was.
bool WriteMeteoDataFile(const QString &runFilesFolder, const QString &stationCode,
                        const std::optional<MeteoStation> &station,
                        const std::vector<MeteoDataRow> &rows, const QDate &today);

/// `WriteMeteoDataFile` for the station of the run's location.
bool WriteMeteoDataFile(const RunInput &input, const QDate &today);

} // namespace keldar::txw
