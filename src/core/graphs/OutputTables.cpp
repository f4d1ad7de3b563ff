/*
 * Reads model output tables into one vector per field, in file order, so that each column can be
 * shown as a span. Each table type supplies a layout() (the header tokens, the lines to skip, the
 * tokens a data line needs and an optional position line), a reserve(n) and an appendLine();
 * loadTable hands these to detail::scanTable. One TimeStampDecoder serves all lines of a single
 * load. Every load() calls clear() first and sets any field that layout() or appendLine() reads
 * before scanning starts. MonthlyResidenceTable drives scanTable with its own callback, and
 * SedimentConcentrationFile sends each line to its surface table or its layers table.
 */
#include "core/graphs/OutputTables.h"

#include "core/graphs/TableScanner.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdint>
#include <string>

namespace keldar::graphs {

using detail::DataLine;
using detail::TableLayout;

namespace {

// Token sequences for TableLayout's header and position lines; each layout() chooses among them.
constexpr std::array<std::string_view, 2> dataHeader = {"*", "Dat-Hr"};
constexpr std::array<std::string_view, 3> monthHeader = {"*", "imo", "month"};
constexpr std::array<std::string_view, 3> segmentPositionLine = {"*", "at", "segment"};
constexpr std::array<std::string_view, 3> middlePositionLine = {"*", "(middle", "of"};

// The span only views the vector's storage, so a view from columns() stays usable only until the
// table is cleared, loaded again or appended to.
ColumnView timeColumn(const std::vector<ModelTime> &time)
{
    ColumnView view;
    view.name = "Time";
    view.type = ColumnView::Type::Time;
    view.times = time;
    return view;
}

// The type is left at its default, Real.
ColumnView realColumn(const char *name, const std::vector<double> &values)
{
    ColumnView view;
    view.name = name;
    view.reals = values;
    return view;
}

ColumnView integerColumn(const char *name, const std::vector<std::int32_t> &values)
{
    ColumnView view;
    view.name = name;
    view.type = ColumnView::Type::Integer;
    view.integers = values;
    return view;
}

// Large columns are written once from start to end: ask for huge pages where the system
// offers them, which saves most of the page faults of filling hundreds of MB.
void adviseLargeColumn(void *data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // 2 << 20 = 2,097,152 bytes, the huge page size assumed here.
    constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;
    // Below two huge pages, the rounding below could leave little or nothing to advise.
    if (bytes < 2 * hugePage) {
        return;
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // Rounds the start up and the end down to huge-page boundaries, so the advice stays inside the
    // buffer. For example, begin = 3 MiB and bytes = 6 MiB give first = 4 MiB and last = 8 MiB, so
    // 4 MiB is advised.
    const std::uintptr_t first = (begin + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(hugePage - 1);
    // Keeps the call off an empty range.
    if (last > first) {
        ::madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
    }
#else
    (void)data;
    (void)bytes;
#endif
}

// The fold runs left to right: each vector is reserved, then its full capacity in bytes is
// advised. For example, n = 1,000,000 doubles is 8,000,000 bytes, which is large enough to be
// advised.
template <typename... Vectors> void reserveAll(std::size_t n, Vectors &...vectors)
{
    ((vectors.reserve(n),
      adviseLargeColumn(vectors.data(), vectors.capacity() * sizeof(*vectors.data()))),
     ...);
}

// Assigning a fresh object releases the reserved storage, which clear() would keep. decay_t gives
// the plain type to construct.
template <typename... Vectors> void clearAll(Vectors &...vectors)
{
    ((vectors = std::decay_t<Vectors>()), ...);
}

// Keeps TimeCount and the running maximum of Segment or Layer after a record is appended.
void countTimes(const std::vector<double> &timeNumber, int &timeCount)
{
    // A record starts a new output time if it is the first one, or if its TimeNumber differs from
    // the record before it. For example, 1, 1, 2, 2, 3 counts 3.
    const std::size_t n = timeNumber.size();
    if (n == 1 || (n > 1 && timeNumber[n - 1] != timeNumber[n - 2])) {
        ++timeCount;
    }
}

/// Loads a whole table with the layout and line reader it shares with the streaming reader.
template <typename Table> detail::ScanResult loadTable(Table &table, const QString &path)
{
    // The decoder is local to this load and is shared by all of its lines.
    TimeStampDecoder decoder;
    return detail::scanTable(
        path, table.layout(), table.warnings, [&table](std::size_t n) { table.reserve(n); },
        [&](const DataLine &line) {
            // Returning true lets the scan continue to the next line.
            table.appendLine(line, decoder);
            return true;
        });
}

} // namespace

QString fileLineMessage(const QString &path, qint64 line, const QString &message)
{
    return QLatin1String("File '") + path + QLatin1String("', line ") + QString::number(line) +
           QLatin1String(": ") + message;
}

// ---- .hyb ----------------------------------------------------------------------------------

void HydrologyTable::load(const QString &path, bool isPond)
{
    clear();
    // pond must be set before loadTable, because layout() and appendLine() both read it.
    pond = isPond;
    loadTable(*this, path);
}

TableLayout HydrologyTable::layout() const
{
    TableLayout layout;
    layout.headerLine = dataHeader;
    layout.ignoredLines = 2;
    // The token count is the highest column read: 8 for a pond, 10 otherwise.
    layout.tokensNeeded = pond ? 8 : 10;
    return layout;
}

void HydrologyTable::reserve(std::size_t n)
{
    reserveAll(n, time, depth, outflow, residenceTime, flux);
}

void HydrologyTable::appendLine(const DataLine &line, TimeStampDecoder &decoder)
{
    const ModelTime t = decoder.decode(line(1));
    const double d = line.real(3);
    const double q = line.real(pond ? 5 : 6);
    const double r = line.real(pond ? 7 : 9);
    const double f = line.real(pond ? 8 : 10);
    time.push_back(t);
    depth.push_back(d);
    // Daily values become hourly ones. q = 48 gives 2, and f = 2.4 gives 2.4 × 1000 / 24 = 100.
    outflow.push_back(q / 24);
    residenceTime.push_back(r);
    flux.push_back(f * 1000 / 24);
}

void HydrologyTable::clear()
{
    clearAll(time, depth, outflow, residenceTime, flux, warnings);
}

std::vector<ColumnView> HydrologyTable::columns() const
{
    return {timeColumn(time), realColumn("Depth", depth), realColumn("Outflow", outflow),
            realColumn("ResidenceTime", residenceTime), realColumn("Flux", flux)};
}

// ---- .mfl ----------------------------------------------------------------------------------

void MassFluxTable::load(const QString &path)
{
    clear();
    loadTable(*this, path);
}

TableLayout MassFluxTable::layout() const
{
    TableLayout layout;
    layout.headerLine = dataHeader;
    layout.ignoredLines = 2;
    // Column 3 is the only value read besides the time.
    layout.tokensNeeded = 3;
    return layout;
}

void MassFluxTable::reserve(std::size_t n)
{
    reserveAll(n, time, flux);
}

void MassFluxTable::appendLine(const DataLine &line, TimeStampDecoder &decoder)
{
    const ModelTime t = decoder.decode(line(1));
    const double f = line.real(3);
    time.push_back(t);
    flux.push_back(f);
}

void MassFluxTable::clear()
{
    clearAll(time, flux, warnings);
}

std::vector<ColumnView> MassFluxTable::columns() const
{
    return {timeColumn(time), realColumn("Flux", flux)};
}

// ---- .mob ----------------------------------------------------------------------------------

bool MonthlyResidenceTable::load(const QString &path)
{
    clear();
    // This table builds its layout here and reserves nothing (the reserve callback is empty), so
    // its vectors grow as lines are appended.
    TableLayout layout;
    layout.headerLine = monthHeader;
    layout.ignoredLines = 2;
    layout.tokensNeeded = 9;
    bool complete = true;
    detail::scanTable(
        path, layout, warnings, [&](std::size_t) {},
        [&](const DataLine &line) {
            // A short line stops the scan through the false return, and load then reports that the
            // table is incomplete; the months read before it stay.
            if (line.count < 9) {
                complete = false;
                return false;
            }
            // Columns 2 and 3 are set into a stamp on the 15th. Tokens A and B give
            // "15-A-B-00:00", which ParseModelTimeStamp reads in place of the shared decoder.
            const std::string stamp =
                "15-" + std::string(line(2)) + "-" + std::string(line(3)) + "-00:00";
            const ModelTime t = ParseModelTimeStamp(stamp);
            const double r = line.real(7);
            time.push_back(t);
            residenceTime.push_back(r);
            return true;
        });
    return complete;
}

void MonthlyResidenceTable::clear()
{
    clearAll(time, residenceTime, warnings);
}

std::vector<ColumnView> MonthlyResidenceTable::columns() const
{
    return {timeColumn(time), realColumn("ResidenceTime", residenceTime)};
}

// ---- .mwa ----------------------------------------------------------------------------------

void WaterMassBalanceTable::load(const QString &path)
{
    clear();
    loadTable(*this, path);
}

TableLayout WaterMassBalanceTable::layout() const
{
    TableLayout layout;
    layout.headerLine = dataHeader;
    layout.ignoredLines = 2;
    // The highest column read is 14, the last balance term.
    layout.tokensNeeded = 14;
    return layout;
}

void WaterMassBalanceTable::reserve(std::size_t n)
{
    reserveAll(n, time, initial, loadings, upstream, fromSediment, toSediment, flowedOutA,
               flowedOutB, transformed, volatilized, remaining);
}

void WaterMassBalanceTable::appendLine(const DataLine &line, TimeStampDecoder &decoder)
{
    const ModelTime t = decoder.decode(line(1));
    // Columns 5 to 14 are scaled by 1000 into v[0] to v[9]. Column 5 goes to initial and column 14
    // to remaining, and the push_backs below follow the same order.
    std::array<double, 10> v{};
    for (int c = 5; c <= 14; ++c) {
        v[static_cast<std::size_t>(c - 5)] = line.real(c) * 1000;
    }
    time.push_back(t);
    initial.push_back(v[0]);
    loadings.push_back(v[1]);
    upstream.push_back(v[2]);
    fromSediment.push_back(v[3]);
    toSediment.push_back(v[4]);
    flowedOutA.push_back(v[5]);
    flowedOutB.push_back(v[6]);
    transformed.push_back(v[7]);
    volatilized.push_back(v[8]);
    remaining.push_back(v[9]);
}

void WaterMassBalanceTable::clear()
{
    clearAll(time, initial, loadings, upstream, fromSediment, toSediment, flowedOutA, flowedOutB,
             transformed, volatilized, remaining, warnings);
}

std::vector<ColumnView> WaterMassBalanceTable::columns() const
{
    return {timeColumn(time),
            realColumn("Initial", initial),
            realColumn("Loadings", loadings),
            realColumn("Upstream", upstream),
            realColumn("FromSediment", fromSediment),
            realColumn("ToSediment", toSediment),
            realColumn("FlowedOutA", flowedOutA),
            realColumn("FlowedOutB", flowedOutB),
            realColumn("Transformed", transformed),
            realColumn("Volatilized", volatilized),
            realColumn("Remaining", remaining)};
}

// ---- .msa ----------------------------------------------------------------------------------

void SedimentMassBalanceTable::load(const QString &path)
{
    clear();
    loadTable(*this, path);
}

TableLayout SedimentMassBalanceTable::layout() const
{
    TableLayout layout;
    layout.headerLine = dataHeader;
    layout.ignoredLines = 2;
    layout.tokensNeeded = 12;
    return layout;
}

void SedimentMassBalanceTable::reserve(std::size_t n)
{
    reserveAll(n, time, initial, eroded, fromWaterLayer, upwardSeepage, toWaterLayer,
               downwardSeepage, transformed, remaining);
}

void SedimentMassBalanceTable::appendLine(const DataLine &line, TimeStampDecoder &decoder)
{
    const ModelTime t = decoder.decode(line(1));
    std::array<double, 8> v{};
    // Columns 5 to 12 are scaled by 1000 into v[0] to v[7]. Column 5 goes to initial and column 12
    // to remaining.
    for (int c = 5; c <= 12; ++c) {
        v[static_cast<std::size_t>(c - 5)] = line.real(c) * 1000;
    }
    time.push_back(t);
    initial.push_back(v[0]);
    eroded.push_back(v[1]);
    fromWaterLayer.push_back(v[2]);
    upwardSeepage.push_back(v[3]);
    toWaterLayer.push_back(v[4]);
    downwardSeepage.push_back(v[5]);
    transformed.push_back(v[6]);
    remaining.push_back(v[7]);
}

void SedimentMassBalanceTable::clear()
{
    clearAll(time, initial, eroded, fromWaterLayer, upwardSeepage, toWaterLayer, downwardSeepage,
             transformed, remaining, warnings);
}

std::vector<ColumnView> SedimentMassBalanceTable::columns() const
{
    return {timeColumn(time),
            realColumn("Initial", initial),
            realColumn("Eroded", eroded),
            realColumn("FromWaterLayer", fromWaterLayer),
            realColumn("UpwardSeepage", upwardSeepage),
            realColumn("ToWaterLayer", toWaterLayer),
            realColumn("DownwardSeepage", downwardSeepage),
            realColumn("Transformed", transformed),
            realColumn("Remaining", remaining)};
}

// ---- .dba, .db1 .. .db9 --------------------------------------------------------------------

void DistributionTable::load(const QString &path, bool segmentFile)
{
    clear();
    // atSegment must be set before loadTable, because layout() reads it.
    atSegment = segmentFile;
    const auto result = loadTable(*this, path);
    // The scan result carries the position that was read from the position line, if one was found.
    hasPosition = result.hasPosition;
    segmentPosition = result.position;
}

TableLayout DistributionTable::layout() const
{
    TableLayout layout;
    if (atSegment) {
        layout.positionLine = segmentPositionLine;
        // Only ".db#" files carry a position line, and the value is taken from its 13th token.
        layout.positionColumn = 13;
    }
    layout.headerLine = dataHeader;
    // Segment files skip one more line after the header than the whole-body file does.
    layout.ignoredLines = atSegment ? 3 : 2;
    // Column 9 is the highest column read; column 7 is not used.
    layout.tokensNeeded = 9;
    return layout;
}

void DistributionTable::reserve(std::size_t n)
{
    reserveAll(n, time, dissolved, suspendedSolids, macrophytes, dissolvedSediment,
               sorbedSediment);
}

void DistributionTable::appendLine(const DataLine &line, TimeStampDecoder &decoder)
{
    const ModelTime t = decoder.decode(line(1));
    const double dis = line.real(4) * 1000;
    const double sus = line.real(5) * 1000;
    const double mac = line.real(6) * 1000;
    const double disSed = line.real(8) * 1000;
    const double sorSed = line.real(9) * 1000;
    time.push_back(t);
    dissolved.push_back(dis);
    suspendedSolids.push_back(sus);
    macrophytes.push_back(mac);
    dissolvedSediment.push_back(disSed);
    sorbedSediment.push_back(sorSed);
}

void DistributionTable::clear()
{
    clearAll(time, dissolved, suspendedSolids, macrophytes, dissolvedSediment, sorbedSediment,
             warnings);
    hasPosition = false;
    segmentPosition = 0.0;
}

std::vector<ColumnView> DistributionTable::columns() const
{
    return {timeColumn(time),
            realColumn("Dissolved", dissolved),
            realColumn("SuspendedSolids", suspendedSolids),
            realColumn("Macrophytes", macrophytes),
            realColumn("DissolvedSediment", dissolvedSediment),
            realColumn("SorbedSediment", sorbedSediment)};
}

// ---- .cwa ----------------------------------------------------------------------------------

void WaterConcentrationTable::load(const QString &path, double factor)
{
    clear();
    // The factor must be stored before loading, because appendLine multiplies column 7 by it.
    suspendedSolidsFactor = factor;
    loadTable(*this, path);
}

TableLayout WaterConcentrationTable::layout() const
{
    TableLayout layout;
    layout.headerLine = dataHeader;
    layout.ignoredLines = 2;
    layout.tokensNeeded = 8;
    return layout;
}

void WaterConcentrationTable::reserve(std::size_t n)
{
    reserveAll(n, time, timeNumber, segment, distance, total, dissolved, sorbedSuspended,
               sorbedMacrophytes);
}

void WaterConcentrationTable::appendLine(const DataLine &line, TimeStampDecoder &decoder)
{
    const ModelTime t = decoder.decode(line(1));
    const double number = line.real(2);
    const std::int32_t seg = line.integer(3);
    const double dist = line.real(4);
    const double tot = line.real(5);
    const double dis = line.real(6);
    const double sus = line.real(7) * suspendedSolidsFactor;
    const double mac = line.real(8);
    time.push_back(t);
    timeNumber.push_back(number);
    segment.push_back(seg);
    distance.push_back(dist);
    total.push_back(tot);
    dissolved.push_back(dis);
    sorbedSuspended.push_back(sus);
    sorbedMacrophytes.push_back(mac);
    // Runs after timeNumber has grown, since countTimes compares the last two entries.
    countTimes(timeNumber, timeCount);
    // The first record sets maxSegment to its own segment, and later records keep the larger
    // value. For segments 3, 1 and 5, the results are 3, 3 and 5.
    maxSegment = time.size() == 1 ? seg : std::max(maxSegment, seg);
}

void WaterConcentrationTable::clear()
{
    clearAll(time, timeNumber, segment, distance, total, dissolved, sorbedSuspended,
             sorbedMacrophytes, warnings);
    timeCount = 0;
    maxSegment = 0;
}

std::vector<ColumnView> WaterConcentrationTable::columns() const
{
    return {timeColumn(time),
            realColumn("TimeNumber", timeNumber),
            integerColumn("Segment", segment),
            realColumn("Distance", distance),
            realColumn("Total", total),
            realColumn("Dissolved", dissolved),
            realColumn("SorbedSuspended", sorbedSuspended),
            realColumn("SorbedMacrophytes", sorbedMacrophytes)};
}

// ---- .cs1 .. .cs9 --------------------------------------------------------------------------

void SedimentConcentrationTable::clear()
{
    clearAll(time, timeNumber, layer, depth, total, dissolved, sorbed, warnings);
    // The counters are reset together with the vectors, because appendLine updates them
    // incrementally.
    timeCount = 0;
    maxLayer = 0;
}

std::vector<ColumnView> SedimentConcentrationTable::columns() const
{
    return {timeColumn(time),
            realColumn("TimeNumber", timeNumber),
            integerColumn("Layer", layer),
            realColumn("Depth", depth),
            realColumn("Total", total),
            realColumn("Dissolved", dissolved),
            realColumn("Sorbed", sorbed)};
}

void SedimentConcentrationFile::load(const QString &path, double porosityValue,
                                     double bulkDensityValue)
{
    clear();
    // Both values must be set before loadTable, because appendLine scales columns 6 and 7 by them.
    porosity = porosityValue;
    bulkDensity = bulkDensityValue;
    const auto result = loadTable(*this, path);
    hasPosition = result.hasPosition;
    segmentPosition = result.position;
}

TableLayout SedimentConcentrationFile::layout() const
{
    TableLayout layout;
    layout.positionLine = middlePositionLine;
    layout.positionColumn = 7;
    layout.headerLine = dataHeader;
    // One line is skipped after the header, and column 7 is the highest column read.
    layout.ignoredLines = 1;
    layout.tokensNeeded = 7;
    return layout;
}

void SedimentConcentrationFile::reserve(std::size_t n)
{
    // Only the layer columns get room for n records; the surface columns grow as records are
    // appended.
    reserveAll(n, layers.time, layers.timeNumber, layers.layer, layers.depth, layers.total,
               layers.dissolved, layers.sorbed);
}

void SedimentConcentrationFile::appendLine(const DataLine &line, TimeStampDecoder &decoder)
{
    const ModelTime t = decoder.decode(line(1));
    const double number = line.real(2);
    // A "top" line is a surface record. Its layer is 0 and its depth is 0, and neither is
    // converted from columns 3 and 4.
    const bool top = line(3) == "top";
    const std::int32_t layerNumber = top ? 0 : line.integer(3);
    const double d = top ? 0.0 : line.real(4);
    const double tot = line.real(5);
    const double dis = line.real(6) * porosity;
    // For example, with column 7 = 0.002 and a bulk density of 1.5, sorbed is 0.002 × 1.5 × 1000 =
    // 3.
    const double sor = line.real(7) * bulkDensity * 1000;
    // Each table keeps its own time count and maximum layer, because countTimes and the max below
    // only look at the chosen table.
    SedimentConcentrationTable &table = top ? surface : layers;
    table.time.push_back(t);
    table.timeNumber.push_back(number);
    table.layer.push_back(layerNumber);
    table.depth.push_back(d);
    table.total.push_back(tot);
    table.dissolved.push_back(dis);
    table.sorbed.push_back(sor);
    countTimes(table.timeNumber, table.timeCount);
    // maxLayer starts at 0 after clear, so the surface table's value stays 0.
    table.maxLayer = std::max(table.maxLayer, layerNumber);
}

void SedimentConcentrationFile::clear()
{
    // The two material factors are not reset here; load sets them again anyway.
    surface.clear();
    layers.clear();
    warnings.clear();
    hasPosition = false;
    segmentPosition = 0.0;
}

} // namespace keldar::graphs
