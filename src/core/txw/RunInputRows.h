#pragma once

#include "core/txw/RunInput.h"

#include <QString>
#include <QVariant>
#include <functional>

/// Reading the structs of `RunInput` from database rows, one column at a time by its name.
///
/// A `ColumnReader` gives the value of a column of the current row: a data set's current row,
/// a query record, or a map in tests. Stored values are read as the original store's field reads
/// did: a NULL number is 0, a NULL text is empty, a NULL Boolean is false, and a NULL date or date
/// zero (30-Dec-1899) is a null `QDate`.
namespace keldar::txw {

using ColumnReader = std::function<QVariant(const QString &column)>;

/// A number; 0 for NULL or text that is no number.
double numberValue(const QVariant &value);
/// A whole number; 0 for NULL or text that is no number.
int integerValue(const QVariant &value);
/// Text; empty for NULL.
QString textValue(const QVariant &value);
/// True for any non-zero number, `true`, or the texts "true", "yes", "-1" and "1" (any case).
bool booleanValue(const QVariant &value);
/// The date of a date, date-time or ISO text ("yyyy-MM-dd" with an optional time); null for
/// NULL, unreadable text and date zero.
QDate dateValue(const QVariant &value);

Run runFromRow(const ColumnReader &column);
SimulationParameters simulationParametersFromRow(const ColumnReader &column);
SegmentOutputRow segmentOutputFromRow(const ColumnReader &column);
HydrologyOutputRow hydrologyOutputFromRow(const ColumnReader &column);
InitialConcWLRow initialConcWLFromRow(const ColumnReader &column);
InitialConcSedimentRow initialConcSedimentFromRow(const ColumnReader &column);
Project projectFromRow(const ColumnReader &column);
Location locationFromRow(const ColumnReader &column);
MeteoStation meteoStationFromRow(const ColumnReader &column);
MeteoDataRow meteoDataFromRow(const ColumnReader &column);
Crop cropFromRow(const ColumnReader &column);
WaterBody waterBodyFromRow(const ColumnReader &column);
HydrologyWatercourse hydrologyWatercourseFromRow(const ColumnReader &column);
HydrologyPond hydrologyPondFromRow(const ColumnReader &column);
BuildingBlock buildingBlockFromRow(const ColumnReader &column);
/// A `SedimentxBuildingBlock` row; its `block` is left for the caller to fill.
SedimentLayer sedimentLayerFromRow(const ColumnReader &column);
/// An `ApplicationSchemes` row; its `applications` are left for the caller to fill.
ApplicationScheme applicationSchemeFromRow(const ColumnReader &column);
KeldarApplication keldarApplicationFromRow(const ColumnReader &column);
Substance substanceFromRow(const ColumnReader &column);
SubstanceMacro substanceMacroFromRow(const ColumnReader &column);

} // namespace keldar::txw
