#pragma once

#include <QJsonObject>
#include <QStringList>

#include <optional>
#include <vector>

namespace keldar::cli {

/// One figure of the report's tables: a concentration, when it happened, and its window.
struct ReportFigure
{
    int days = 0; ///< the time window; 0 for the global maximum
    double value = 0.0;
    QString time; ///< the model's time stamp, as the report gives it
};

/// The PEC and TWAEC tables of one compartment (water layer or sediment).
struct CompartmentFigures
{
    QString unit; ///< as the table heading names it: "µg.L-1", "µg.kg-1 DW"
    std::optional<ReportFigure> globalMaximum;
    std::vector<ReportFigure> pec;
    std::vector<ReportFigure> twaec;
};

/// The figures of a summary report, read back from its lines.
struct ReportFigures
{
    QString runId, project, location, crop, waterBody, substance;
    CompartmentFigures water;
    CompartmentFigures sediment;
};

/// Reads the run identification and the PEC and TWAEC tables from the lines of a summary report.
/// Rows whose value is not a number are left out.
ReportFigures readReportFigures(const QStringList &lines);

/// The figures as JSON: numbers as numbers, units named.
QJsonObject reportFiguresJson(const ReportFigures &figures);

} // namespace keldar::cli
