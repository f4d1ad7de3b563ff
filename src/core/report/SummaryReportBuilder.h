#pragma once

#include <QString>
#include <QStringList>

namespace keldar::report {

/// What the summary report needs to know of a run besides its ".sum" file. The caller fills it
/// from the run's own records (the run, its simulation parameters, its location and crop, and the
/// folder of its sub-project).
struct ReportRunInfo
{
    QString runId;            ///< RunID as stored (unpadded)
    bool locked = false;      ///< a protected FOCUS run
    QString comment;          ///< Runs.Comment
    QString cropCode;         ///< Runs.CropCode
    QString waterbodyCode;    ///< Runs.WaterbodyCode
    QString locationTypeCode; ///< Locations.LocationTypeCode of the run's location
    QString latEntryFile;     ///< SimulationParameters.LatEntryFile
    QString cropDirName;      ///< Crops.Dir_name of the run's crop
    QString projectFolder;    ///< the sub-project's folder (without trailing separator)
};

/// The outcome of building a report: the report lines, or the message that says why there is
/// none. Nothing is half built.
struct SummaryReport
{
    bool ok = false;
    QString errorMessage;
    QStringList lines;

    /// The report as one text, lines joined by CR LF (no final line end), as it is stored.
    QString text() const { return lines.join(QStringLiteral("\r\n")); }
};

/// Right-aligns `text` in `width` characters by putting blanks in front; a longer text is
/// returned whole.
QString PadLeft(const QString &text, int width);

/// Builds the fixed-layout exposure report (PEC and TWAEC tables for water and sediment, with
/// the header, applications, lateral-entry file, maximum fluxes and substance properties copied
/// and rewritten) from a run's model summary file. Every line it adds begins with "*"; values are
/// copied as the model wrote them, after a check that each concentration is a number.
///
/// A search that finds nothing leaves the reader where it was, so one missing section costs only
/// its own lines: the copied line is left out, fixed labels are still written. A file without
/// one of the four concentration tables (cut short, damaged) or with a concentration that is not
/// a number ("-nan", "inf") gives no report but a message.
class SummaryReportBuilder
{
public:
    /// True when `sumPath` exists and holds a line whose first two tokens are "*" and "KELDAR".
    static bool IsModelSummaryFile(const QString &sumPath);

    /// The message shown when a run has no usable summary file (RunID unpadded, as stored).
    static QString notAKeldarRunMessage(const QString &runId);

    /// Reads `sumPath` (Windows-1252) and builds the report. A missing or foreign file gives
    /// `notAKeldarRunMessage`; an application count that is not a whole number, a missing table
    /// or a concentration that is not a number give their message. Never throws for file
    /// content.
    static SummaryReport build(const QString &sumPath, const ReportRunInfo &run);

    /// Builds the report from summary-file lines already read. The lines must come from a model
    /// summary file (see IsModelSummaryFile).
    static SummaryReport buildFromLines(const QStringList &sumLines, const ReportRunInfo &run);

    /// The lateral-entry file shown in the report: for a locked run whose file name has no
    /// folder part, the file in the project's PRZM (runoff) or MACRO (drainage) folder of the
    /// crop; otherwise the name as stored.
    static QString lateralEntryFile(const ReportRunInfo &run);
};

} // namespace keldar::report
