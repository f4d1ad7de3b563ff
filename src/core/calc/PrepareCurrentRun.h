#pragma once

#include <QString>
#include <QStringList>

namespace keldar::db {
class TdmKeldar;
}

/// Bringing the stored data of the current run (the current row of qryRuns) up to date before its
/// input file is written, its report is built or the run browser closes. Shared by the windows and
/// the command line; shows nothing itself except through the module's prompter.
namespace keldar::calc {

/// What the run browser's check box and state decide.
struct PrepareOptions
{
    /// "All files for graphical output" (`cbxGraphicalOutput`): the selected runs get the output
    /// preset "All needed for viewing graphical output with GUI"; otherwise "Minimal output
    /// (summary, echo and error file)".
    bool graphicalOutput = true;
    /// The program is closing: warn when the run has no output segment.
    bool closingProgram = false;
};

/// What `PrepareCurrentRun` found. A run without a substance or location in the database is
/// still prepared as far as it goes; the input-file checks then refuse it.
struct PreparedRun
{
    QString runId;         ///< empty: there was no current run, nothing was done
    QString locationCode;  ///< the run's LocationCode as stored
    QString substanceCode; ///< the substance the run simulates; empty when it is not in the table
    bool locationFound = false; ///< tblLocations stands on the run's location
};

/// The output preset "All needed for viewing graphical output with GUI" (1) or "Minimal output
/// (summary, echo and error file)" (2), stored in op_OutputFiles.
constexpr int allOutputPreset = 0;
constexpr int graphicalOutputPreset = 1;
constexpr int minimalOutputPreset = 2;
constexpr int userDefinedOutputPreset = 3;

/// The thirteen output switches of SimulationParameters, in table order.
const QStringList &outputSwitchColumns();

/// The value of `column` (one of `outputSwitchColumns`) under `preset`: "All" (0) and "User
/// defined" (3) switch on every file, preset 1 every file except op_rc1, op_rc2 and op_mw1;
/// preset 2 (and anything else) switches every file off.
int outputSwitchValue(int preset, const QString &column);

/// Stores the output preset in the simulation parameters of every run of qryRuns whose
/// `Selected` is "YES" in any case (one transaction). qryRuns does not move.
void ApplyOutputPresetToSelectedRuns(db::TdmKeldar &dm, bool graphicalOutput);

/// Stores the run's output segments: when the number of water segments of its water body
/// (TotalLength rounded, divided by SegmentLength, rounded, at least 1) differs from its rows of
/// InitialConcWL, those rows are made anew (1..n at 0) and the output segments become the last
/// segment; then the output segments are kept that name a segment of the run (each once, in
/// number order) and NrOfSegmentsOutput := their count. A water body that is missing or has no
/// positive SegmentLength leaves the rows alone. Returns the number of output segments.
int StoreOutputSegments(db::TdmKeldar &dm, const QString &runId, const QString &waterbodyCode);

/// NrOfHydrologyCurves := the run's rows of HydrologyOutput, 1 when it has none.
void StoreHydrologyCurves(db::TdmKeldar &dm, const QString &runId);

/// Positions tblLocations on the run's location, tblSediment on that location's sediment and
/// tblBuildingBlocks on the building block of the sediment's current layer. False, leaving the
/// tables where they were, when the location is not in the database.
bool SyncSedimentOfLocation(db::TdmKeldar &dm, const QString &locationCode);

/// Prepares the current run: output presets of the selected runs, the run's substance
/// (`LocateRunSubstance`) and pond option (`SetPondOption`), its output segments and hydrology
/// curves, and the sediment of its location. Pending edits of the run and its simulation
/// parameters are posted first. The changes are written in one transaction; open data sets over
/// the changed tables are re-read. Nothing happens without a current run.
PreparedRun PrepareCurrentRun(db::TdmKeldar &dm, const PrepareOptions &options = {});

/// "At least one output segment should be in the selected box".
QString noOutputSegmentMessage();

} // namespace keldar::calc
