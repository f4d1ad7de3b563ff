#pragma once

#include "core/txw/RunInput.h"

#include <QSqlDatabase>
#include <QString>

namespace keldar::db {
class TdmKeldar;
}

namespace keldar::txw {

/// What names the run to load and what the open project adds to it.
struct RunInputKeys
{
    QString runId;
    QString projectName;   ///< `KeldarMap`.`Name` of the open project
    QString substanceCode; ///< the simulated substance; empty: the sub-project's substance
};

/// Reads everything the input and meteo files of a run need from the scenario database, by the
/// keys the run's rows hold, through table data sets of its own (no data set of the database
/// module moves). Codes that name other records are compared without regard to case; a
/// `LocationxWaterBody` link needs the location code as stored and takes the first match, as
/// does its hydrology code. Rows of lists keep table order. A record that is missing stays an
/// empty optional, which the checks refuse. The run-files folder is that of the sub-project.
/// Throws keldar::Error when the run does not exist.
RunInput LoadRunInput(QSqlDatabase db, const RunInputKeys &keys);

/// `LoadRunInput` for the current run of the database module: the current rows of `qryRuns`
/// and `tblKeldarMap`, and the substance positioned in `tblSubstances` when that data set is
/// open on a row.
RunInput LoadCurrentRunInput(db::TdmKeldar &dm);

} // namespace keldar::txw
