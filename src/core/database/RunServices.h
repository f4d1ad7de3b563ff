#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace keldar::runs {
class Recycler;
}

namespace keldar::db {

class Clock;
class DataSet;
class TdmKeldar;

// Services of the database module that give records their identifiers and defaults, list the
// runs of the open project, name the files of the current run and decide its result status.
// They work on the shared data sets of `TdmKeldar`; "the current run" is the current row of
// qryRuns, "the current project" that of tblKeldarMap. Every statement uses bound values.

/// The highest value of `table`.`column` plus 1 (1 for an empty table), -1 when the query
/// fails. Only KeldarMap.MapID, Projects.ProjectID and ApplicationSchemes.ApplicationSchemeID
/// may be asked for; any other name throws keldar::Error.
qint64 NextId(TdmKeldar &dm, const QString &table, const QString &column);

/// Codes for copies, free in the whole table behind `ds` (not only its cached rows): the first
/// candidate, cut to the column's width, that no row holds (compared without regard to case, as
/// the database compares its keys). `ds` does not move.
/// "c_" + n + "_" + code (c_1_FOCUS_POND, c_2_FOCUS_POND, ...); the code of a copy counts
/// without its own "c_" + n + "_" (copying c_1_FOCUS_POND gives c_2_FOCUS_POND).
QString UniqueCopyCode(DataSet &ds, const QString &column, const QString &code);
/// n + code (1D1, 2D1, ...).
QString UniqueNumberedCode(DataSet &ds, const QString &column, const QString &code);
/// n + the RunID without its first character (000000012 gives 100000012, 200000012, ...).
QString UniqueRunId(DataSet &ds, const QString &column, const QString &runId);

/// Refuses (throws keldar::Error with a message for the user) a project name that cannot be a
/// single folder name: empty, ".", "..", holding '/', '\', ':' or a control character.
void checkProjectNameForPath(const QString &name);

/// Makes a new sub-project with one run for the current project, with their defaults: the
/// sub-project folder (through the insert rule of Projects), its link to the project, the run
/// (RunID = the new ProjectID with leading zeros to 9) and its simulation parameters. The rows
/// are written in one transaction with the guards suspended: a refusal or an error half way
/// leaves none of them. Afterwards qryRuns shows the runs of the current project and stands on
/// the new run. The run gets the settings it needs to be calculated at once
/// (completeNewRunSettings). Throws "Failed to find new project ID" when no ID can be had.
/// `runId`, when given, is the new run's RunID instead (the caller has checked that it is free).
bool CreateProjectWithRun(TdmKeldar &dm, const Clock &clock, const QString &runId = {});

/// The ProjectIDs of the sub-projects linked to project `mapId`, in link order.
std::vector<qint64> BuildProjectFilter(TdmKeldar &dm, qint64 mapId);
/// (Re)opens qryRuns on the runs of the current project's sub-projects (none without a current
/// project or links), ordered by RunID.
void FilterRunsOfCurrentMap(TdmKeldar &dm);
/// False when a run of sub-project `projectId` has no simulation parameters (0: runs without a
/// sub-project).
bool ProjectRunsComplete(TdmKeldar &dm, qint64 projectId);

/// The run-files folder of the current run: its sub-project's Path + "/keldar" (an existing
/// folder that differs only in case is taken as it is). Empty, with the message "Unable to find
/// the project directory : ", when the run has no sub-project path.
QString RunFilesFolder(TdmKeldar &dm);
/// The run-files folders of these runs, each once, without a message for a run or folder that
/// cannot be found.
QStringList RunFilesFoldersOf(TdmKeldar &dm, const QStringList &runIds);
/// Shows the missing-folder message and returns false when the run-files folder of the current
/// run does not exist.
bool CheckRunFilesFolder(TdmKeldar &dm);

/// File names of the current run (empty when its run-files folder is unknown). Throws
/// keldar::Error when the RunID cannot name a file.
QString InputFileName(TdmKeldar &dm);
QString ErrorFileName(TdmKeldar &dm);
QString EchoFileName(TdmKeldar &dm);
QString SummaryFileName(TdmKeldar &dm);
/// The meteo file of the current location's station in the current run's run-files folder;
/// throws keldar::Error when the station code cannot name a file.
QString MeteoFileName(TdmKeldar &dm);

/// Moves the input and output files of the current run to the trash. The run-files folder is
/// checked first (false, with its message, when it is missing). A file the trash refuses is
/// deleted instead; when an old summary or error file still cannot be removed, throws
/// keldar::IoError, since they would later pass for the results of the new calculation.
bool RecycleRunOutputs(TdmKeldar &dm, runs::Recycler &recycler);

/// True when the current run's error file is missing or holds "End of simulation" (its first
/// three words on a line); throws keldar::IoError when it cannot be read.
bool RunEndedNormally(TdmKeldar &dm);

/// Whether a run with that RunID and water body exists (without regard to case).
bool RunExists(TdmKeldar &dm, const QString &runId, const QString &waterbodyCode);

/// Another run whose files would have the same names as those of `runId`: the file name is the
/// RunID padded with "0" to 9 characters, so "2" and "000000002" name the same files. The run
/// `exceptRunId` (the run being renamed) does not count; with `onlyEarlier` only a run stored
/// before `runId` counts (of two such runs already in a database, the later one is refused).
/// Empty when there is none.
QString RunWithSameFiles(TdmKeldar &dm, const QString &runId, const QString &exceptRunId = {},
                         bool onlyEarlier = false);

/// The message that refuses `runId` because `otherRunId` names the same files.
QString sameRunFilesMessage(const QString &runId, const QString &otherRunId);
/// Positions tblSubstances on the substance the current run simulates: the parent substance of
/// its sub-project or, in a Focus project, the metabolite its RunID names. False, leaving
/// tblSubstances where it was, when that substance is not in the table.
bool LocateRunSubstance(TdmKeldar &dm);
/// The substance code for a run of the current sub-project (tblProjects' current row): the
/// parent code, or its first or second metabolite for a RunID ending in "m1"/"m2".
QString RunSubstanceCode(TdmKeldar &dm, const QString &runId);
/// Sets opPondWC of the current run's simulation parameters: 0 for the water body FOCUS_POND
/// (any case), otherwise 1, and posts it. False when the run has no simulation parameters.
bool SetPondOption(TdmKeldar &dm);

/// Writes the meteo file of the station of a location to the given path; true on success. The
/// meteo writer of the input-file export provides it.
using MeteoFileWriter = std::function<bool(TdmKeldar &dm, const QString &meteoFileName)>;
/// Finds `locationCode` in tblLocations and hands the meteo file name of its station to
/// `writer`; true only when the location was found and the writer succeeded. tblLocations is
/// moved back to the row it was on.
bool WriteMeteoFile(TdmKeldar &dm, const QString &locationCode, const MeteoFileWriter &writer);

/// Sets RunResults of the current run from its files ("Available", "Not available", "Error")
/// and posts it with the guards suspended; true only for "Available". False, changing nothing,
/// when qryRuns is closed or empty. Throws IoError, changing nothing, when the run-files folder
/// cannot be read (missing, moved, unmounted) or the run's project has no folder.
bool UpdateRunResult(TdmKeldar &dm);
/// UpdateRunResult for every run of qryRuns, in one write transaction that reads the rows again;
/// qryRuns goes back to its row. An error changes no status. A run whose RunID cannot name a file
/// keeps its status (a warning names it) and the others go on; their RunIDs are returned.
QStringList UpdateAllRunResults(TdmKeldar &dm);

/// Deletes a run with its simulation parameters and per-run rows and, when its sub-project has
/// no runs left, the sub-project and its link rows; one transaction.
void DeleteRunCascade(TdmKeldar &dm, const QString &runId);
/// Deletes project `mapId` with its link rows, the sub-projects linked only to it and their runs
/// (as DeleteRunCascade); one transaction. Returns the folders of the removed sub-projects that
/// may be recycled: not empty, not the file-system root, the home or the default project folder,
/// and used by no remaining sub-project (each once, '/' separators).
QStringList DeleteProjectCascade(TdmKeldar &dm, qint64 mapId);

} // namespace keldar::db
