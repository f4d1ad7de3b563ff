#pragma once

#include "core/graphs/ChartModel.h"
#include "core/graphs/MeasuredData.h"
#include "core/shell/Prompter.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace keldar::graphs {

/// Colours of the measured series.
constexpr std::uint32_t measuredBlue = 0x0000FF;
constexpr std::uint32_t measuredTeal = 0x008080;
constexpr std::uint32_t measuredBlack = 0x000000;

/// Measured concentrations of a water and a sediment file and the series that compare them
/// with the model. All concentrations and standard deviations are drawn x 1000, as the model.
class TGraphMeasuredConcentrations
{
public:
    explicit TGraphMeasuredConcentrations(Prompter &prompter) : m_prompter(prompter) {}

    /// False with the missing-file message, or with "Unable to find a date-time in the file"
    /// when no line starts with a time stamp. Bad data lines throw FormatError.
    bool LoadMeasuredWater(const QString &path);
    bool LoadMeasuredSediment(const QString &path);

    const WaterMeasureTable &water() const { return m_water; }
    const SedimentMeasureTable &sediment() const { return m_sediment; }

    /// Selection lists in file order. Times leave out a value equal to the one before; the
    /// distances and depth layers list each value once, in the order first met (several
    /// sampling times repeat them).
    QStringList waterTimes() const;
    QStringList sedimentTimes() const;
    QStringList waterDistances() const;
    QStringList sedimentLayers() const;

    /// Error bars and points of the records at the distance in `distanceText` (a number),
    /// X = days since `origin`. Nothing is drawn without an origin (the model had no data).
    bool PlotMeasuredWaterInTime(const QString &distanceText, ChartModel &chart,
                                 std::optional<ModelTime> origin) const;
    /// The same for the records whose layer text ("0.01 - 0.03") equals `layerText`.
    bool PlotMeasuredSedimentInTime(const QString &layerText, ChartModel &chart,
                                    std::optional<ModelTime> origin) const;
    /// Error bars and points of the records at the time in `timeText`, X = Distance.
    bool PlotMeasuredWaterAlongDistance(const QString &timeText, ChartModel &chart) const;
    /// The step profile of the sediment layers sampled at `timeText`, with one horizontal
    /// error bar per layer.
    bool PlotMeasuredSedimentProfile(const QString &timeText, ChartModel &chart) const;

private:
    Prompter &m_prompter;
    WaterMeasureTable m_water;
    SedimentMeasureTable m_sediment;
};

/// Whether series `index` of the other run's chart is copied into a comparison: only when it
/// and the main chart's series of the same number are both active (a missing main series
/// counts as inactive).
bool shouldCopyComparisonSeries(const ChartModel &main, const ChartModel &other, std::size_t index);

/// "Scale Axis": pads the active series titles of the chart whose longest active title is
/// shorter, those of exactly that length, with blanks to the other chart's longest length.
void padLegendTitles(ChartModel &a, ChartModel &b);

} // namespace keldar::graphs
