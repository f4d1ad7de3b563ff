#pragma once

#include "core/graphs/ChartModel.h"

#include <QString>
#include <vector>

namespace keldar::graphs {

/// The texts of one axis in the chart options dialog, and the range the axis shows (for an
/// automatic axis the one the chart chose).
struct AxisFields
{
    QString start;
    QString end;
    QString text;
    QString step;
    QString minor;
    double shownMinimum = 0.0;
    double shownMaximum = 1.0;
};

/// The dialog's fields, for messages and focus.
enum class OptionsField { Start, End, Text, Step, Minor };

/// A message of the options dialog and the field that gets the focus.
struct OptionsMessage
{
    bool yAxis = false;
    OptionsField field = OptionsField::Start;
    QString text;
};

/// The axis the dialog calls X (bottom when visible, else top) and Y (left).
Axis &optionsXAxis(ChartModel &chart);
Axis &optionsYAxis(ChartModel &chart);

/// The fields of `axis` as the dialog shows them: minimum, maximum, title, increment and the
/// minor tick count ("0" when hidden), numbers as shortest texts. `shownMin`/`shownMax` are the
/// range on screen (the model's own range for a fixed axis).
AxisFields axisFields(const Axis &axis, double shownMin, double shownMax);

/// Applies the dialog's fields to the X and then the Y axis, field by field: start and end (empty:
/// 0 and 100, written back into the field; for `xNeedsNumbers` the X fields must hold numbers),
/// major tick step (empty: 5; 0: chosen to suit the range), minor ticks (empty: 3; 0 hides them)
/// and the title. A field that is no number gives "Illegal value" ("Illegal integer value") and
/// the later fields are still applied; a negative step or minor count gives its message and ends
/// the processing. A start not below the end, a step giving more than 1000 ticks and more than
/// 100 minor ticks are refused the same way, so the chart always stays drawable. The messages
/// come back in order; none means the dialog may close.
std::vector<OptionsMessage> applyAxisOptions(ChartModel &chart, AxisFields &x, AxisFields &y,
                                             bool xNeedsNumbers);

/// The points that carry a marker in the zoom window at `percentage` % of `count` points:
/// every k-th from the first, k = round(count / d), d = count x percentage / 100 (at least 1).
std::vector<std::size_t> markerIndices(std::size_t count, int percentage);

/// Where the three copies of a line series of the source are in a zoom or comparison chart.
struct LineCopies
{
    std::size_t line;    ///< the line without markers, not in the legend
    std::size_t markers; ///< the same points as markers only, not in the legend
    std::size_t legend;  ///< an empty series that carries the legend entry
};

/// The zoom window's copy of `source`: its look and axes and its active series in order; a
/// bar, stacked area, point or error-bar series once, a line series as three copies
/// (`copies` tells where). Appends to `target`, whose axes and titles it leaves alone.
void appendZoomCopies(const ChartModel &source, ChartModel &target,
                      std::vector<LineCopies> &copies);

/// "Show markers" of a zoom or comparison chart: refills each markers copy with the points of
/// `markerIndices` and shows the markers (size `size`) of the markers and legend copies when
/// `show`.
void showCopyMarkers(ChartModel &chart, const std::vector<LineCopies> &copies, bool show,
                     int percentage, int size);

} // namespace keldar::graphs
