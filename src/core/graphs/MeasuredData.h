#pragma once

#include "core/graphs/OutputTables.h"

#include <QString>

namespace keldar::graphs {

/// The message shown when a measured-data file holds no data line.
QString noDateTimeMessage();

/// Measured concentrations in water (a "*.dat" file typed by the user): time stamp, Distance
/// (m), Concentration and StdDev in the model's unit. Lines before the first one whose first
/// token is a time stamp are ignored; from there on every line is a record. Blank lines within
/// or after the data are skipped; any other line that does not convert ends the load with a
/// FormatError naming the file and line.
struct WaterMeasureTable : TableBase
{
    std::vector<double> distance;
    std::vector<double> concentration;
    std::vector<double> stdDev;

    /// False (and no records) when no line starts with a time stamp.
    bool load(const QString &path);
    void clear();
    std::vector<ColumnView> columns() const;
};

/// Measured concentrations in sediment: time stamp, DepthTop, DepthBottom (m), Concentration,
/// StdDev. Read as WaterMeasureTable.
struct SedimentMeasureTable : TableBase
{
    std::vector<double> depthTop;
    std::vector<double> depthBottom;
    std::vector<double> concentration;
    std::vector<double> stdDev;

    bool load(const QString &path);
    void clear();
    std::vector<ColumnView> columns() const;
    /// "0.01 - 0.03": the shortest texts of DepthTop and DepthBottom of record i.
    QString layerText(std::size_t i) const;
};

/// True when the first data line of a measured file has five or more tokens (a sediment file).
/// Throws IoError for a missing file; false when there is no data line.
bool looksLikeSedimentMeasures(const QString &path);

} // namespace keldar::graphs
