/*
 * Reads measured-concentration files for water and sediment into parallel column vectors, one
 * entry per data line. Both loaders share scanMeasured, which finds the first time-stamped line
 * and then passes each non-blank line to a lambda. The lambda decodes the columns with a
 * TimeStampDecoder made fresh for each load. columns() exposes the vectors under fixed names, and
 * looksLikeSedimentMeasures tells the two file kinds apart by the first data line's token count.
 */
#include "core/graphs/MeasuredData.h"

#include "core/graphs/TableScanner.h"
#include "core/shell/Numbers.h"

namespace keldar::graphs {
namespace {

// Walks a measured-data file: skips lines until one starts with a time stamp, then hands every
// non-blank line to `onLine`. Returns false when no data line was found.
template <typename OnLine> bool scanMeasured(const QString &path, OnLine &&onLine)
{
    TDxTextFile file(path);
    detail::DataLine line;
    std::string_view raw;
    bool inData = false;
    try {
        while (file.nextRawLine(raw)) {
            line.split(raw, detail::DataLine::maxTokens);
            if (!inData) {
                // Header lines are told from data only by whether token 1 parses as a time stamp;
                // a ConversionError here just skips the line.
                try {
                    (void)ParseModelTimeStamp(line(1));
                } catch (const ConversionError &) {
                    continue;
                }
                // The header test is never repeated after this, so a later line that fails to
                // convert aborts the load instead of being skipped.
                inData = true;
            }
            if (line.count == 0) {
                continue;
            }
            onLine(line);
        }
    } catch (const ConversionError &e) {
        // Any conversion failure inside the data, including one thrown by onLine, becomes a
        // FormatError carrying the path and the current line number. Records pushed before that
        // line stay in the table.
        throw FormatError(fileLineMessage(path, file.LineNumber(), e.message()), path,
                          file.LineNumber());
    }
    return inData;
}

} // namespace

QString noDateTimeMessage()
{
    return QStringLiteral("Unable to find a date-time in the file");
}

bool WaterMeasureTable::load(const QString &path)
{
    clear();
    TimeStampDecoder decoder;
    // All values are decoded before anything is pushed, so a line that throws leaves no partial
    // record and the columns keep equal lengths.
    return scanMeasured(path, [&](const detail::DataLine &line) {
        const ModelTime t = decoder.decode(line(1));
        const double d = line.real(2);
        const double c = line.real(3);
        const double s = line.real(4);
        time.push_back(t);
        distance.push_back(d);
        concentration.push_back(c);
        stdDev.push_back(s);
    });
}

void WaterMeasureTable::clear()
{
    time.clear();
    distance.clear();
    concentration.clear();
    stdDev.clear();
    warnings.clear();
}

std::vector<ColumnView> WaterMeasureTable::columns() const
{
    std::vector<ColumnView> views(4);
    views[0].name = "Time";
    views[0].type = ColumnView::Type::Time;
    views[0].times = time;
    views[1].name = "Distance";
    views[1].reals = distance;
    views[2].name = "Concentration";
    views[2].reals = concentration;
    views[3].name = "StdDev";
    views[3].reals = stdDev;
    return views;
}

bool SedimentMeasureTable::load(const QString &path)
{
    clear();
    TimeStampDecoder decoder;
    return scanMeasured(path, [&](const detail::DataLine &line) {
        const ModelTime t = decoder.decode(line(1));
        const double top = line.real(2);
        const double bottom = line.real(3);
        const double c = line.real(4);
        const double s = line.real(5);
        time.push_back(t);
        depthTop.push_back(top);
        depthBottom.push_back(bottom);
        concentration.push_back(c);
        stdDev.push_back(s);
    });
}

void SedimentMeasureTable::clear()
{
    time.clear();
    depthTop.clear();
    depthBottom.clear();
    concentration.clear();
    stdDev.clear();
    warnings.clear();
}

std::vector<ColumnView> SedimentMeasureTable::columns() const
{
    std::vector<ColumnView> views(5);
    views[0].name = "Time";
    views[0].type = ColumnView::Type::Time;
    views[0].times = time;
    views[1].name = "DepthTop";
    views[1].reals = depthTop;
    views[2].name = "DepthBottom";
    views[2].reals = depthBottom;
    views[3].name = "Concentration";
    views[3].reals = concentration;
    views[4].name = "StdDev";
    views[4].reals = stdDev;
    return views;
}

// This text is also the key for selecting sediment records: sedimentLayers lists it and
// PlotMeasuredSedimentInTime compares against it. i must be below the record count; it is not
// checked.
QString SedimentMeasureTable::layerText(std::size_t i) const
{
    return QString::fromStdString(shell::formatShortest(depthTop[i])) + QLatin1String(" - ") +
           QString::fromStdString(shell::formatShortest(depthBottom[i]));
}

bool looksLikeSedimentMeasures(const QString &path)
{
    TDxTextFile file(path);
    while (file.ReadLine()) {
        try {
            (void)ParseModelTimeStamp(file.Line().FirstToken());
        } catch (const ConversionError &) {
            continue;
        }
        // Only the first time-stamped line decides: a stamp plus top, bottom, concentration and
        // standard deviation gives five tokens, while the water layout gives four.
        return file.Line().TokenCount() >= 5;
    }
    return false;
}

} // namespace keldar::graphs
