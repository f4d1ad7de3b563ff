/*
 * Builds the text of a station's monthly-temperature input file and writes it into a run's folder.
 * meteoFileLines assembles a fixed header, one line per data row and a fixed trailer.
 * WriteMeteoDataFile checks the folder, the code and the rows, then joins the lines with CR LF and
 * passes the whole text to commitFile. The RunInput overload takes the station code from the run's
 * location and delegates.
 */
#include "core/txw/MeteoFileWriter.h"

#include "core/shell/Paths.h"
#include "core/shell/TextFiles.h"
#include "core/txw/TxwFormat.h"
#include "core/txw/TxwSections.h"

#include <QDir>

namespace keldar::txw {

std::vector<std::string> meteoFileLines(const QString &fileName,
                                        const std::optional<MeteoStation> &station,
                                        const std::vector<MeteoDataRow> &rows, const QDate &today)
{
    // The header has ten lines; the station line ends empty when no station record was found.
    std::vector<std::string> lines = {
        "*",
        "*   KELDAR input file",
        "*   Filename: " + fileText(fileName),
        "*   Weather station: " + (station ? fileText(station->Name) : std::string()),
        "*   Contents: Input data for KELDAR concerning temperature",
        "*   Date    : " + fileDate(today),
        "*",
        dashLine(),
        "*   temperature in water and sediment per month",
        "yearmet  momet  momette",
    };
    // Rows are written as given, with no sorting or range check; the temperature goes through
    // printfFixed with width 8 and 2 decimals.
    for (const MeteoDataRow &row : rows) {
        lines.push_back(formatInteger(row.Year) + "   " + formatInteger(row.Month) +
                        printfFixed(row.Temperature, 8, 2));
    }
    // The unit and range lines are fixed text and do not follow the rows.
    lines.emplace_back("!       -            -               o^C          : unit");
    lines.emplace_back("!   0 .... 9999  1 .... 12      4. .... 50        : range");
    lines.emplace_back("*");
    lines.push_back(endOfFileLine());
    return lines;
}

QString MeteoFileNameOf(const QString &stationCode)
{
    return stationCode + QStringLiteral(".met");
}

bool WriteMeteoDataFile(const QString &runFilesFolder, const QString &stationCode,
                        const std::optional<MeteoStation> &station,
                        const std::vector<MeteoDataRow> &rows, const QDate &today)
{
    // The code becomes a file name, so it must pass isSafePathComponent; with no rows nothing is
    // written at all.
    if (runFilesFolder.isEmpty() || !QDir(runFilesFolder).exists() ||
        !shell::isSafePathComponent(stationCode) || rows.empty()) {
        return false;
    }
    const QString path = shell::joinPath(runFilesFolder, MeteoFileNameOf(stationCode));
    // The header's file name is the full path built here.
    shell::commitFile(path, joinCrLf(meteoFileLines(path, station, rows, today)));
    return true;
}

bool WriteMeteoDataFile(const RunInput &input, const QDate &today)
{
    // Without a location there is no station code, so this returns false before any folder check.
    if (!input.location) {
        return false;
    }
    return WriteMeteoDataFile(input.runFilesFolder, input.location->MeteoStationCode,
                              input.meteoStation, input.meteoData, today);
}

} // namespace keldar::txw
