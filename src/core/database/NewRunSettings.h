#pragma once

#include <QDate>
#include <QString>

namespace keldar::db {

class TdmKeldar;

/// The simulation settings a new run starts with where it has none of its own: FOCUS's usual
/// choices, so that a run made by any command can be calculated without further edits.
struct NewRunSettings
{
    QDate startDate;                       ///< 1 January of the first meteo year
    QDate endDate;                         ///< 16 months later: 30 April of the next year
    int timestepSedimentS = 600;           ///< TimestepSediment
    int timestepOutputH = 1;               ///< TimestepOutput: hourly output
    int timestepHydrologyS = 600;          ///< TimestepHydrology
    int nrOfSegmentsOutput = 1;            ///< NrOfSegmentsOutput
    double thicknessSedimentOutputM = 0.05; ///< ThicknessSedimentOutput
    int nrOfHydrologyCurves = 1;           ///< NrOfHydrologyCurves
    double dispersionLengthM = 0.015;      ///< DispersionLength
    int opSimHydrology = 1;                ///< hydrology and substance
    int opOutputFiles = 1;                 ///< the preset for viewing graphs
};

/// The settings for a run at location `locationCode`: the simulation period starts on 1 January
/// of the first year the location's meteo station has temperatures for and lasts 16 months (to 30
/// April of the next year), ending earlier when the station's data end earlier; without meteo
/// data the period is 1 January 1992 to 30 April 1993.
NewRunSettings newRunSettings(TdmKeldar &dm, const QString &locationCode);

/// Completes a new run (made with + or Copy in the run browser, or by a command) so that it can
/// be exported and calculated at once: every empty field of its SimulationParameters row (made
/// when missing) gets the value of `newRunSettings`, and a run without an application scheme
/// gets the current scheme of tblApplicationSchemes, else the first scheme of the database.
/// Values the run already has (those of a copied run) stay. Runs inside the caller's
/// transaction; writes with bound values. Throws DbError when a statement fails.
void completeNewRunSettings(TdmKeldar &dm, const QString &runId);

} // namespace keldar::db
