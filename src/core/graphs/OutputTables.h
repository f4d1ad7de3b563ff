#pragma once

#include "core/graphs/ModelTime.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace keldar::graphs {

namespace detail {
struct DataLine;
struct TableLayout;
} // namespace detail

/// A read-only view of one column of a record table, for generic output (CSV, summaries).
struct ColumnView
{
    enum class Type { Real, Integer, Time };
    std::string name;
    Type type = Type::Real;
    std::span<const double> reals;
    std::span<const std::int32_t> integers;
    std::span<const ModelTime> times;
};

/// What every model output table shares: the records' times, warnings of the last load, the
/// generic column views. Records are stored column by column (one vector per field, in file
/// order), so hundreds of MB of output cost a fraction of their size in memory; values are
/// doubles, exactly as read (a ".cwa" line of about 100 bytes becomes 60 bytes: seven doubles
/// or time stamps and one 32-bit segment number; floats would lose digits the model writes).
/// Loading always replaces the previous contents.
///
/// Conversion errors end a load with a FormatError naming the file and the 1-based line; the
/// records read before stay. A last line cut short without a line break (a model stopped while
/// writing) is left out with a warning instead. A missing header or position line gives no
/// records and no error.
struct TableBase
{
    std::vector<ModelTime> time;
    QStringList warnings;

    std::size_t count() const { return time.size(); }
    bool isEmpty() const { return time.empty(); }
};

/// The hydrology file ".hyb". One pass fills the four lists of the file: water flux entering by
/// drainage or runoff (Flux = column 8 for a pond, else 10, x 1000 / 24, mm/h), flow out of the
/// water body (Outflow = column 5 or 6, / 24, m3/h), water depth (Depth = column 3, m) and the
/// momentary residence time (ResidenceTime = column 7 or 9, d).
struct HydrologyTable : TableBase
{
    std::vector<double> depth;
    std::vector<double> outflow;
    std::vector<double> residenceTime;
    std::vector<double> flux;
    bool pond = false;

    void load(const QString &path, bool isPond);
    void clear();
    std::vector<ColumnView> columns() const;

    // What the loader and the streaming reader share: where the table lies in its file, room
    // for `n` records, and the record of one data line appended (throws ConversionError).
    detail::TableLayout layout() const;
    void reserve(std::size_t n);
    void appendLine(const detail::DataLine &line, TimeStampDecoder &decoder);
};

/// The substance flux file ".mfl": Flux = column 3.
struct MassFluxTable : TableBase
{
    std::vector<double> flux;

    void load(const QString &path);
    void clear();
    std::vector<ColumnView> columns() const;
    detail::TableLayout layout() const;
    void reserve(std::size_t n);
    void appendLine(const detail::DataLine &line, TimeStampDecoder &decoder);
};

/// The monthly file ".mob": Time = the 15th of the month (columns 2 and 3), ResidenceTime =
/// column 7. `load` returns false when the table ended at a line of fewer than 9 tokens (the
/// months read so far stay).
struct MonthlyResidenceTable : TableBase
{
    std::vector<double> residenceTime;

    bool load(const QString &path);
    void clear();
    std::vector<ColumnView> columns() const;
};

/// The water-layer mass balance ".mwa" (all terms x 1000): the gains (Initial col 5, Loadings 6,
/// Upstream 7, FromSediment 8, Remaining 14) and losses (ToSediment 9, FlowedOutA 10,
/// FlowedOutB 11, Transformed 12, Volatilized 13).
struct WaterMassBalanceTable : TableBase
{
    std::vector<double> initial;
    std::vector<double> loadings;
    std::vector<double> upstream;
    std::vector<double> fromSediment;
    std::vector<double> toSediment;
    std::vector<double> flowedOutA;
    std::vector<double> flowedOutB;
    std::vector<double> transformed;
    std::vector<double> volatilized;
    std::vector<double> remaining;

    void load(const QString &path);
    void clear();
    std::vector<ColumnView> columns() const;
    detail::TableLayout layout() const;
    void reserve(std::size_t n);
    void appendLine(const detail::DataLine &line, TimeStampDecoder &decoder);
};

/// The sediment mass balance ".msa" (all terms x 1000): gains (Initial col 5, Eroded 6,
/// FromWaterLayer 7, UpwardSeepage 8, Remaining 12) and losses (ToWaterLayer 9,
/// DownwardSeepage 10, Transformed 11).
struct SedimentMassBalanceTable : TableBase
{
    std::vector<double> initial;
    std::vector<double> eroded;
    std::vector<double> fromWaterLayer;
    std::vector<double> upwardSeepage;
    std::vector<double> toWaterLayer;
    std::vector<double> downwardSeepage;
    std::vector<double> transformed;
    std::vector<double> remaining;

    void load(const QString &path);
    void clear();
    std::vector<ColumnView> columns() const;
    detail::TableLayout layout() const;
    void reserve(std::size_t n);
    void appendLine(const detail::DataLine &line, TimeStampDecoder &decoder);
};

/// The distribution of the substance over the compartments (x 1000): in the whole water body
/// (".dba") or at one segment (".db1" .. ".db9", whose SegmentPosition comes from column 13 of
/// the line starting "* at segment"). Dissolved col 4, SuspendedSolids 5, Macrophytes 6,
/// DissolvedSediment 8, SorbedSediment 9.
struct DistributionTable : TableBase
{
    std::vector<double> dissolved;
    std::vector<double> suspendedSolids;
    std::vector<double> macrophytes;
    std::vector<double> dissolvedSediment;
    std::vector<double> sorbedSediment;
    bool atSegment = false;
    bool hasPosition = false;
    double segmentPosition = 0.0;

    /// `segmentFile`: a ".db#" file (position line, three lines after the header ignored).
    void load(const QString &path, bool segmentFile);
    void clear();
    std::vector<ColumnView> columns() const;
    detail::TableLayout layout() const;
    void reserve(std::size_t n);
    void appendLine(const detail::DataLine &line, TimeStampDecoder &decoder);
};

/// The water concentrations ".cwa": one line per segment and output time. TimeNumber col 2,
/// Segment col 3, Distance col 4, Total 5, Dissolved 6, SorbedSuspended = col 7 x the suspended
/// solids factor (ConcSuspSolid x 1000), SorbedMacrophytes 8.
struct WaterConcentrationTable : TableBase
{
    std::vector<double> timeNumber;
    std::vector<std::int32_t> segment;
    std::vector<double> distance;
    std::vector<double> total;
    std::vector<double> dissolved;
    std::vector<double> sorbedSuspended;
    std::vector<double> sorbedMacrophytes;
    int timeCount = 0;  ///< output times: TimeNumber changes between consecutive records, plus 1
    int maxSegment = 0; ///< the largest Segment read
    double suspendedSolidsFactor = 1.0;

    void load(const QString &path, double suspendedSolidsFactor);
    void clear();
    std::vector<ColumnView> columns() const;

    detail::TableLayout layout() const;
    void reserve(std::size_t n);
    void appendLine(const detail::DataLine &line, TimeStampDecoder &decoder);
};

/// The surface or the layer lines of a sediment concentration file. Layer 0 and Depth 0 for
/// surface lines. Dissolved = col 6 x Porosity, Sorbed = col 7 x BulkDensity x 1000, Total 5.
struct SedimentConcentrationTable : TableBase
{
    std::vector<double> timeNumber;
    std::vector<std::int32_t> layer;
    std::vector<double> depth;
    std::vector<double> total;
    std::vector<double> dissolved;
    std::vector<double> sorbed;
    int timeCount = 0;
    int maxLayer = 0;

    void clear();
    std::vector<ColumnView> columns() const;
};

/// A sediment concentration file ".cs1" .. ".cs9", read once into both of its modes: the
/// surface lines (column 3 "top") and the layer lines (column 3 the layer number). The
/// SegmentPosition is column 7 of the line starting "* (middle of".
struct SedimentConcentrationFile
{
    SedimentConcentrationTable surface;
    SedimentConcentrationTable layers;
    bool hasPosition = false;
    double segmentPosition = 0.0;
    QStringList warnings;
    double porosity = 1.0;
    double bulkDensity = 1.0;

    void load(const QString &path, double porosity, double bulkDensity);
    void clear();

    detail::TableLayout layout() const;
    void reserve(std::size_t n);
    void appendLine(const detail::DataLine &line, TimeStampDecoder &decoder);
};

/// Builds the FormatError text of a conversion error: "File '<path>', line <n>: <message>".
QString fileLineMessage(const QString &path, qint64 line, const QString &message);

} // namespace keldar::graphs
