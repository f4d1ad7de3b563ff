#pragma once

#include <QString>
#include <vector>

namespace keldar {
class Prompter;
}

namespace keldar::db {

class TdmKeldar;
namespace sql {
class StatementCache;
}

// What the run browser does to the runs of the open project, without a window: selecting runs,
// copying a run, the run's output segments and its hydrology time curves. "The current run" is
// the current row of qryRuns; its simulation parameters the current row of
// tblSimulationParameters. Every statement uses bound values.

/// Whether a `Selected` value selects its run for calculation ("YES" in any case).
bool isRunSelected(const QString &selected);

/// The double click on a run: `Selected` becomes "Yes" unless it is exactly "Yes", in which case
/// "No"; posted with the guards suspended. Nothing without a current run.
void ToggleRunSelected(TdmKeldar &dm);

/// Selects (or deselects) every run of qryRuns: each run not holding exactly "Yes" (or "No") is
/// set to it and posted with the guards suspended, in one transaction, so that afterwards every
/// run is selected (or none, whatever case its value had); qryRuns goes back to the run that was
/// current.
void SetAllRunsSelected(TdmKeldar &dm, bool selected);

/// Copies the current run: a new RunID (UniqueRunId of the old one), the name "copy of " + the
/// old name, not locked, with a copy of its simulation parameters and of its per-run lists
/// (output segments, hydrology curves, initial concentrations). An unlocked run's copy gets a
/// copy of the run's sub-project of its own, linked to the current project; a locked run's copy
/// stays in the run's sub-project. One transaction with the guards suspended. Afterwards qryRuns
/// shows the runs of the current project and stands on the copy. Returns the new RunID, or an
/// empty text when there is no current run. In a Focus project the copy is refused (the locked
/// message, then SilentAbort). Throws keldar::Error when no new ID can be had. `newRunId`, when
/// given, is the copy's RunID instead (the caller has checked that it is free).
QString CopyCurrentRun(TdmKeldar &dm, const QString &newRunId = {});

/// Copies the per-run lists (output segments, hydrology curves, initial concentrations) of
/// `fromRunId` to `toRunId`, in table order. Copies of many runs pass one `statements` cache
/// for all of them.
void copyRunLists(TdmKeldar &dm, const QString &fromRunId, const QString &toRunId);
void copyRunLists(TdmKeldar &dm, const QString &fromRunId, const QString &toRunId,
                  sql::StatementCache &statements);

// --- output segments ---------------------------------------------------------------------------

/// Number of water segments of a water body: the total length rounded to a whole number, divided
/// by the segment length and rounded (halves to the even neighbour); 0 becomes 1. A segment
/// length that is not positive, or a count that is not finite, gives 0 (no segments).
int segmentCount(double totalLengthM, double segmentLengthM);

/// One water segment as the segment lists show it.
struct SegmentItem
{
    int number = 0; ///< 1-based
    QString text;   ///< "01" + 17 blanks + "0 - 10"
};

/// The segments 1 to `count` of length `segmentLengthM`: the number with two digits, 17 blanks,
/// the left end (the previous right end rounded to a whole number, 0 for the first) and the
/// right end (segment length times the number, with up to 15 significant digits).
std::vector<SegmentItem> segmentItems(double segmentLengthM, int count);

/// The segment number at the start of a segment item's text; 0 when it has none.
int segmentNumberOf(const QString &itemText);

/// The two segment lists of the output-control page.
struct SegmentLists
{
    std::vector<SegmentItem> available; ///< segments without output, in segment order
    std::vector<SegmentItem> selected;  ///< segments with output, in segment order
};

/// Fills the segment lists of the current run from its water body. When the number of segments
/// differs from the number of the run's initial water-layer concentrations, the run gets the
/// defaults: concentration 0 for every segment and output for the last segment only (its old
/// rows are replaced, in one transaction). Empty lists without a current run or with a water
/// body without segments.
SegmentLists FillSegmentLists(TdmKeldar &dm);

/// Stores `segmentNumbers` as the output segments of the current run (in that order) and sets
/// NrOfSegmentsOutput of its simulation parameters to their number; one transaction.
void SaveOutputSegments(TdmKeldar &dm, const std::vector<int> &segmentNumbers);

/// The most output segments a run may have (the range of NrOfSegmentsOutput); 0 for no limit.
int maxOutputSegments(TdmKeldar &dm);

/// Stores the chosen output segments unless there are more than the range allows: then the
/// warning "Not more then <max> items in selected output segments allowed" is shown, nothing is
/// stored and false is returned.
bool ApplySegmentSelection(TdmKeldar &dm, Prompter &prompter,
                           const std::vector<int> &segmentNumbers);

// --- hydrology time curves ---------------------------------------------------------------------

/// Sets NrOfHydrologyCurves of the current run's simulation parameters to the number of its
/// hydrology curves (1 when it has none), posted with the guards suspended. Returns whether the
/// run has curves.
bool SyncHydrologyCurves(TdmKeldar &dm);

/// "Additional output hydrology" switched off: deletes the current run's hydrology curves and
/// sets NrOfHydrologyCurves to 1; one transaction.
void ClearHydrologyCurves(TdmKeldar &dm);

} // namespace keldar::db
