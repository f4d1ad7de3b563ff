/*
 * Works out default simulation settings for a new run and writes them to the database.
 * newRunSettings takes the simulation period from the years of meteo data held for the location's
 * meteo station, and uses fixed years when there are none; the other defaults come from
 * NewRunSettings itself. completeNewRunSettings looks up the run's location and makes sure the run
 * has a SimulationParameters row. It then fills only the empty columns of that row with these
 * defaults. Last, it gives the run an application scheme if it has none, preferring the user's
 * current scheme record.
 */
#include "core/database/NewRunSettings.h"

#include "core/database/DataSet.h"
#include "core/database/SqlUtil.h"
#include "core/database/TdmKeldar.h"

#include <QSqlQuery>

#include <algorithm>

namespace keldar::db {

namespace {

/// The usual FOCUS period when the location has no meteo data: the demo's 1992 season.
constexpr int fallbackStartYear = 1992;

// Returns the first column of the first row, or a null QVariant when the statement yields no row.
QVariant scalar(TdmKeldar &dm, const QString &statement, const std::vector<QVariant> &binds)
{
    QSqlQuery query = sql::run(dm.database(), statement, binds);
    return query.next() ? query.value(0) : QVariant();
}

QString storedDate(const QDate &date)
{
    // Builds the stored text form that the empty-date test below matches by prefix, e.g. 1 January
    // 1992 gives "1992-01-01 00:00:00".
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

} // namespace

NewRunSettings newRunSettings(TdmKeldar &dm, const QString &locationCode)
{
    NewRunSettings settings;
    QSqlQuery years = sql::run(
        dm.database(),
        QStringLiteral("SELECT MIN(d.Year), MAX(d.Year) FROM MeteoData d JOIN Locations l ON "
                       "d.MeteoStationCode = l.MeteoStationCode WHERE l.LocationCode = ?"),
        {locationCode});
    int first = fallbackStartYear;
    int last = fallbackStartYear + 1;
    // MIN and MAX always give one row; the values are NULL when the station has no meteo data,
    // which keeps the fallback years.
    if (years.next() && !years.value(0).isNull()) {
        first = years.value(0).toInt();
        last = years.value(1).toInt();
    }
    settings.startDate = QDate(first, 1, 1);
    // The period ends on 30 April of the year after the start, but never after the last meteo
    // year: data for 1992–2001 gives 1992-01-01 to 1993-04-30, and data for 1992 alone gives an
    // end of 1992-12-31.
    settings.endDate = std::min(QDate(first + 1, 4, 30), QDate(last, 12, 31));
    return settings;
}

void completeNewRunSettings(TdmKeldar &dm, const QString &runId)
{
    // An unknown run gives an empty location code here.
    const QString locationCode =
        scalar(dm, QStringLiteral("SELECT LocationCode FROM Runs WHERE RunID = ?"), {runId})
            .toString();
    const NewRunSettings s = newRunSettings(dm, locationCode);
    if (scalar(dm, QStringLiteral("SELECT COUNT(*) FROM SimulationParameters WHERE RunID = ?"),
               {runId})
            .toInt() == 0) {
        // Create the row first so that the UPDATE, which only fills empty columns, has a row to
        // act on. In that UPDATE, 0 counts as empty for the timesteps, the output segment count
        // and opSimHydrology, but only NULL counts as empty for the other columns.
        sql::run(dm.database(), QStringLiteral("INSERT INTO SimulationParameters (RunID) VALUES (?)"),
                 {runId});
    }
    // A date of 0 (30 December 1899) counts as empty, as the pre-export checks take it.
    sql::run(dm.database(),
             QStringLiteral(
                 "UPDATE SimulationParameters SET "
                 "StartDate = CASE WHEN StartDate IS NULL OR StartDate = '' OR StartDate LIKE "
                 "'1899-12-30%' THEN ? ELSE StartDate END, "
                 "EndDate = CASE WHEN EndDate IS NULL OR EndDate = '' OR EndDate LIKE "
                 "'1899-12-30%' THEN ? ELSE EndDate END, "
                 "TimestepSediment = COALESCE(NULLIF(TimestepSediment, 0), ?), "
                 "TimestepOutput = COALESCE(NULLIF(TimestepOutput, 0), ?), "
                 "TimestepHydrology = COALESCE(NULLIF(TimestepHydrology, 0), ?), "
                 "NrOfSegmentsOutput = COALESCE(NULLIF(NrOfSegmentsOutput, 0), ?), "
                 "ThicknessSedimentOutput = COALESCE(ThicknessSedimentOutput, ?), "
                 "NrOfHydrologyCurves = COALESCE(NrOfHydrologyCurves, ?), "
                 "DispersionLength = COALESCE(DispersionLength, ?), "
                 "opSimHydrology = COALESCE(NULLIF(opSimHydrology, 0), ?), "
                 "op_OutputFiles = COALESCE(op_OutputFiles, ?) "
                 "WHERE RunID = ?"),
             {storedDate(s.startDate), storedDate(s.endDate), s.timestepSedimentS,
              s.timestepOutputH, s.timestepHydrologyS, s.nrOfSegmentsOutput,
              s.thicknessSedimentOutputM, s.nrOfHydrologyCurves, s.dispersionLengthM,
              s.opSimHydrology, s.opOutputFiles, runId});

    // A run that already has a scheme keeps it.
    if (!scalar(dm, QStringLiteral("SELECT ApplicationSchemeID FROM Runs WHERE RunID = ?"), {runId})
             .isNull()) {
        return;
    }
    // As a run posted in the run browser gets it: the scheme the user has current.
    QVariant scheme;
    DataSet &schemes = dm.dataSet(QStringLiteral("tblApplicationSchemes"));
    if (schemes.isOpen() && schemes.currentIndex() >= 0) {
        scheme = schemes.value(QStringLiteral("ApplicationSchemeID"));
    }
    if (scheme.isNull()) {
        // With no current scheme record, take the lowest scheme ID. If there are no schemes at
        // all, the run is left without one.
        scheme = scalar(dm, QStringLiteral("SELECT MIN(ApplicationSchemeID) FROM ApplicationSchemes"),
                        {});
    }
    if (!scheme.isNull()) {
        sql::run(dm.database(),
                 QStringLiteral("UPDATE Runs SET ApplicationSchemeID = ? WHERE RunID = ?"),
                 {scheme, runId});
    }
}

} // namespace keldar::db
