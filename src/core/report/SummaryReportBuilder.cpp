/*
 * Turns the lines of a model summary file into the report. Builder walks one LineCursor forward
 * through the header, scenario, substance properties, applications, fluxes and the four
 * concentration tables, appending to m_main. Substance and table lines are gathered apart and
 * spliced in later. The call order in build matters, because each section is searched from where
 * the one before left the cursor. The public SummaryReportBuilder functions first check that the
 * file exists and holds a "* KELDAR" line, and turn read failures into a message instead of an
 * exception.
 */
#include "core/report/SummaryReportBuilder.h"

#include "core/report/LineCursor.h"
#include "core/shell/Errors.h"
#include "core/shell/Numbers.h"
#include "core/shell/Paths.h"
#include "core/shell/TextFiles.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <array>

namespace keldar::report {
namespace {

// Splits on single blanks, so each literal passed here must hold exactly one blank between words;
// the result is the token list the cursor searches for.
QStringList tokens(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '));
}

QString separatorLine()
{
    // A '*' followed by 59 dashes, 60 characters in all.
    return QStringLiteral("*") + QString(59, QLatin1Char('-'));
}

// The micro sign U+00B5, used in the unit labels µg.L-1 and µg.kg-1 DW.
const QString micro = QString(QChar(0x00B5));

// The days each concentration table looks up, in this order; each gives either one value line or a
// "too short" note in the report.
constexpr std::array<int, 10> reportDays = {1, 2, 4, 7, 14, 21, 28, 42, 50, 100};

// Pads the number to three characters: 1 gives "  1 day", 100 gives "100 days".
QString dayText(int days)
{
    return PadLeft(QString::number(days), 3) +
           (days == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

// Padded to 17 characters so the values line up: "* PEC   7 days" is 14 characters and gains three
// blanks.
QString pecLabel(int days)
{
    return (QStringLiteral("* PEC ") + dayText(days)).leftJustified(17);
}

// "* TWAEC 100 days" is 16 characters and gains one blank.
QString twaecLabel(int days)
{
    return (QStringLiteral("* TWAEC ") + dayText(days)).leftJustified(17);
}

/// One of the four concentration tables of the report.
struct ConcentrationTable
{
    // Fixed lines written before the table's rows, whether or not the table is then found.
    QStringList linesBefore;
    // The tokens that open the table in the summary file, searched from the cursor onward.
    QStringList heading;
    // Only the two PEC tables have a "Global" maximum row.
    bool hasGlobalRow;
    // Row keys are this prefix plus the day count, as PECsw7 or TWAECsed100.
    QString keyPrefix;
    bool twaec;
    // Searched again after a rewind, to find the table's "simulated period" note when a day row is
    // absent.
    QStringList resetHeading;
};

// Both TWAEC tables search for the same heading "Maximum Time Weighted". The sediment one finds
// the second occurrence only because the tables are searched in this order, with the cursor
// already past the first. The first table has only a separator before it, since build writes the
// water-layer title itself.
std::array<ConcentrationTable, 4> concentrationTables()
{
    const QString sep = separatorLine();
    const QString twaecTitle =
        QStringLiteral("* Maximum Time Weighted Averaged Exposure Concentrations");
    return {{
        {{sep},
         tokens("Actual concentrations in water layer"),
         true,
         QStringLiteral("PECsw"),
         false,
         tokens("Actual concentrations in water layer")},
        {{sep, QStringLiteral("*"), twaecTitle,
          QStringLiteral("* (TWAECs) in water layer in ") + micro + QStringLiteral("g.L-1"), sep},
         tokens("Maximum Time Weighted"),
         false,
         QStringLiteral("TWAECsw"),
         true,
         tokens("in water layer")},
        {{sep, QStringLiteral("*"), QStringLiteral("*"),
          QStringLiteral("* Actual concentrations in sediment in ") + micro +
              QStringLiteral("g.kg-1 DW"),
          sep},
         tokens("Actual concentrations in sediment"),
         true,
         QStringLiteral("PECsed"),
         false,
         tokens("Actual concentrations in sediment")},
        {{sep, QStringLiteral("*"), twaecTitle,
          QStringLiteral("* (TWAECs) in sediment in ") + micro + QStringLiteral("g.kg-1 DW"), sep},
         tokens("Maximum Time Weighted"),
         false,
         QStringLiteral("TWAECsed"),
         true,
         tokens("in sediment in")},
    }};
}

class Builder
{
public:
    Builder(const QStringList &lines, const ReportRunInfo &run) : m_cursor(lines), m_run(run) {}

    SummaryReport build();

private:
    /// Finds the next line starting with `searched`; when there is none the reader stays where
    /// it was, so later sections are still found.
    bool find(const QStringList &searched)
    {
        const qsizetype start = m_cursor.position();
        if (m_cursor.findLine(searched)) {
            return true;
        }
        m_cursor.setPosition(start);
        return false;
    }
    QString current() const { return m_cursor.current().text(); }
    // Copied lines get a "*" put in front of what the model wrote.
    QString copied() const { return QStringLiteral("*") + current(); }

    void header();
    void scenario();
    void substanceList();
    bool applications(QString &error);
    void fluxes();
    bool concentrations(QString &error);
    bool checkedNumber(const QString &token, const QString &what, QString &error) const;
    QString fluxLine(const QString &label, int firstValueToken) const;
    QString concentrationFluxLine() const;

    LineCursor m_cursor;
    // A reference to the caller's run info, which must outlive the Builder; buildFromLines uses
    // the Builder within one expression.
    const ReportRunInfo &m_run;
    // m_main is the report in order; m_substance and m_concentrations are collected separately and
    // appended to m_main in build.
    QStringList m_main;
    QStringList m_substance;
    QStringList m_concentrations;
};

void Builder::header()
{
    // The first fifteen lines are copied unchanged; a shorter file just gives fewer lines.
    for (int line = 1; line <= 15; ++line) {
        if (m_cursor.readLine()) {
            m_main.append(current());
        }
    }
    // A locked run is reported as FOCUS, and its stored comment is replaced by a fixed line.
    m_main.append(m_run.locked ? QStringLiteral("* Output generated for FOCUS")
                               : QStringLiteral("* Output generated for unknown"));
    m_main.append(QStringLiteral("*"));
    if (m_run.locked) {
        m_main.append(QStringLiteral("* Run comments: FOCUS run"));
    } else if (!m_run.comment.isEmpty()) {
        // Every added line starts with "*", also for a comment of several lines.
        const QStringList commentLines =
            m_run.comment.split(QRegularExpression(QStringLiteral("\r\n|\n\r|\n|\r")));
        // The two-character line ends come first in the pattern, so "a\r\nb" gives two lines
        // rather than three with an empty one between.
        for (const QString &line : commentLines) {
            m_main.append(QStringLiteral("* ") + line);
        }
    } else {
        m_main.append(QStringLiteral("* Not a FOCUS Step-3 run"));
    }
    m_main.append(QStringLiteral("*"));
    for (int line = 16; line <= 18; ++line) {
        if (m_cursor.readLine()) {
            m_main.append(current());
        }
    }
    m_cursor.readLine(); // lines 19 and 20 are not reported
    m_cursor.readLine();
    // Each of the next three lines gives only its last token after the label; a missing line
    // leaves the label with nothing after it.
    const std::array<QString, 3> labels = {QStringLiteral("* KELDAR input file           : "),
                                           QStringLiteral("* KELDAR warnings/errors file : "),
                                           QStringLiteral("* KELDAR summary file         : ")};
    for (const QString &label : labels) {
        const bool read = m_cursor.readLine();
        m_main.append(label + (read ? m_cursor.current().lastToken() : QString()));
    }
    m_main.append(QStringLiteral("*"));
}

void Builder::scenario()
{
    // The Project line and the two lines after it are copied only when Project is found. The crop
    // and water-body lines come from the run record and are written in any case, between the
    // copied lines.
    const bool project = find(tokens("Project"));
    if (project) {
        m_main.append(copied());
    }
    if (project && m_cursor.readLine()) {
        m_main.append(copied());
    }
    m_main.append(QStringLiteral("* Crop                   : ") + m_run.cropCode);
    if (project && m_cursor.readLine()) {
        m_main.append(copied());
    }
    m_main.append(QStringLiteral("* Type of water body     : ") + m_run.waterbodyCode);
    if (find(tokens("Simulation period"))) {
        m_main.append(copied());
    }
}

void Builder::substanceList()
{
    const QString label = QStringLiteral("* Properties of substance        : ");
    if (find(tokens("Main physico-chemical"))) {
        // Only the last token of the found line is kept after the label.
        m_substance.append(label + m_cursor.current().lastToken());
    } else {
        m_substance.append(label);
    }
    if (find(tokens("Molar mass"))) {
        m_substance.append(copied());
        // Molar mass and up to nine lines after it are copied, ten in all.
        for (int i = 0; i < 9 && m_cursor.readLine(); ++i) {
            m_substance.append(copied());
        }
        m_cursor.readLine(); // the line after the ten is passed over
    }
}

bool Builder::applications(QString &error)
{
    m_main.append(QStringLiteral("*"));
    m_main.append(QStringLiteral("* Applications"));
    // With no "Number of applications" line the count stays 0, so only the table heading is
    // copied.
    long long count = 0;
    if (find(tokens("Number of applications"))) {
        const QString token = m_cursor.current().lastToken();
        // A token parseInteger rejects stops the whole report, since build returns as soon as
        // applications fails.
        const auto parsed = shell::parseInteger(std::string_view(token.toStdString()));
        if (!parsed) {
            error = QStringLiteral("'%1' is not a valid integer value").arg(token);
            return false;
        }
        count = *parsed;
    }
    if (find(tokens("Appl.No Date/Hour"))) {
        m_main.append(copied());
        // Copies at most count lines after the heading and stops early at the end of the file.
        for (long long i = 0; i < count && m_cursor.readLine(); ++i) {
            m_main.append(copied());
        }
    }
    m_main.append(QStringLiteral("*"));
    return true;
}

QString Builder::fluxLine(const QString &label, int firstValueToken) const
{
    const TokenLine &line = m_cursor.current();
    const int k = line.indexOfToken(QStringLiteral("("));
    QString result = label;
    // Copies the value tokens from firstValueToken up to the "(" token, each followed by a blank.
    // With firstValueToken 3 and "(" at token 5, tokens 3 and 4 are copied.
    for (int t = firstValueToken; t < k; ++t) {
        result += line.token(t) + QLatin1Char(' ');
    }
    result += QStringLiteral("    ");
    result += k == 0 ? line.restOfLine(3) : line.restOfLine(k + 3);
    return result;
}

QString Builder::concentrationFluxLine() const
{
    const TokenLine &line = m_cursor.current();
    // Takes tokens 4 and 5 and the rest of the line from token 6; unlike fluxLine, it does not
    // look for "(".
    return QStringLiteral("* Substance concentration  : ") + line.token(4) + QLatin1Char(' ') +
           line.token(5) + QLatin1Char(' ') + QStringLiteral("    ") + line.restOfLine(6);
}

void Builder::fluxes()
{
    if (!find(tokens("Maximum hourly fluxes"))) {
        return;
    }
    m_main.append(copied());
    // Runoff locations (compared without regard to case) report substance in water and in eroded
    // mass on two lines; other locations report one substance line.
    const bool runoff = m_run.locationTypeCode.toUpper() == QStringLiteral("RUNOFF");
    // Each failed readLine ends the section early; the lines already written stay.
    if (!m_cursor.readLine()) {
        return;
    }
    m_main.append(fluxLine(QStringLiteral("* Water                    : "), 3));
    if (!m_cursor.readLine()) {
        return;
    }
    if (runoff) {
        m_main.append(fluxLine(QStringLiteral("* Substance in water       : "), 5));
        if (!m_cursor.readLine()) {
            return;
        }
        m_main.append(fluxLine(QStringLiteral("* Substance in eroded mass : "), 6));
    } else {
        m_main.append(fluxLine(QStringLiteral("* Substance                : "), 3));
    }
    if (m_cursor.readLine()) {
        m_main.append(concentrationFluxLine());
    }
}

bool Builder::checkedNumber(const QString &token, const QString &what, QString &error) const
{
    // Only checks that the token parses; the report still shows the token as the model wrote it,
    // not the parsed value.
    if (shell::parseDouble(token)) {
        return true;
    }
    error = QStringLiteral("The summary file holds '%1' for %2 on line %3, which is not a "
                           "number; the report is not made.")
                .arg(token, what)
                .arg(m_cursor.position());
    return false;
}

bool Builder::concentrations(QString &error)
{
    for (const ConcentrationTable &table : concentrationTables()) {
        // The title lines go in before the search; if the table is missing, the whole report is
        // dropped anyway.
        m_concentrations.append(table.linesBefore);
        if (!find(table.heading)) {
            // Every summary the model finishes holds the four tables: a file without one is
            // cut short or damaged.
            error = QStringLiteral("The summary file has no table '%1'; it is incomplete or "
                                   "damaged, and the report is not made.")
                        .arg(table.heading.join(QLatin1Char(' ')));
            return false;
        }
        // A PEC table without a Global row is no error; find puts the cursor back and the row is
        // just left out.
        if (table.hasGlobalRow && find(tokens("Global"))) {
            const TokenLine &line = m_cursor.current();
            if (!checkedNumber(line.token(3), QStringLiteral("the global maximum"), error)) {
                return false;
            }
            // Token 3 is the checked value; tokens 3 and 4 are padded to 10 and 17, and PadLeft
            // never cuts a longer token.
            m_concentrations.append(QStringLiteral("* Global maximum ") +
                                    PadLeft(line.token(3), 10) + QLatin1Char(' ') +
                                    PadLeft(line.token(4), 17) + QLatin1Char(' ') + line.token(5));
        }
        for (const int days : reportDays) {
            const QString key = table.keyPrefix + QString::number(days);
            // Each day row is searched from where the previous one left the cursor, so the rows
            // must follow the order of reportDays after the heading.
            const qsizetype start = m_cursor.position();
            if (m_cursor.findLine({key})) {
                const TokenLine &line = m_cursor.current();
                if (!checkedNumber(line.token(2), key, error)) {
                    return false;
                }
                // A row "PECsw7 1.23 x y" gives pecLabel(7), then "1.23" padded to 10, then x
                // padded to 17, then y.
                m_concentrations.append((table.twaec ? twaecLabel(days) : pecLabel(days)) +
                                        PadLeft(line.token(2), 10) + QLatin1Char(' ') +
                                        PadLeft(line.token(3), 17) + QLatin1Char(' ') +
                                        line.token(4));
                continue;
            }
            // A missing row is looked up as a note: after the rewind, the table's resetHeading,
            // and then a "simulated period" line after it. When the note is found, the cursor
            // stays there for the next day.
            m_cursor.rewind();
            if (m_cursor.findLine(table.resetHeading) &&
                m_cursor.findLine(tokens("simulated period"))) {
                // TWAECsed28 gets two blanks before its key; every other key gets one.
                const QString gap = key == QStringLiteral("TWAECsed28") ? QStringLiteral("  ")
                                                                        : QStringLiteral(" ");
                m_concentrations.append(QStringLiteral("* simulated period too short for "
                                                       "calculation of") +
                                        gap + key);
            } else {
                // Neither row nor note was found, so the next day is searched from the same place.
                m_cursor.setPosition(start);
            }
        }
    }
    return true;
}

SummaryReport Builder::build()
{
    SummaryReport report;
    // All sections share one cursor in file order; substanceList only collects lines, which go
    // into the report after the fluxes.
    header();
    scenario();
    substanceList();
    if (!applications(report.errorMessage)) {
        return report;
    }
    // The lateral-entry lines come from the run record, not from the file.
    m_main.append(QStringLiteral("* File with drainage or runoff data: "));
    m_main.append(QStringLiteral("* ") + SummaryReportBuilder::lateralEntryFile(m_run));
    fluxes();
    m_main.append(QStringLiteral("*"));
    m_main.append(m_substance);
    m_main.append(QStringLiteral("*"));
    m_main.append(QStringLiteral("*"));
    m_main.append(QStringLiteral("* Actual concentrations in water layer in ") + micro +
                  QStringLiteral("g.L-1"));
    // On failure report.lines stays empty and ok stays false, so build never returns a half-built
    // report.
    if (!concentrations(report.errorMessage)) {
        return report;
    }
    m_main.append(m_concentrations);
    m_main.append(separatorLine());
    m_main.append(QStringLiteral("*"));
    m_main.append(QStringLiteral("* End of KELDAR report"));
    report.ok = true;
    report.lines = m_main;
    return report;
}

// Any line whose first tokens are "*" and "KELDAR" marks the text as a model summary file.
bool holdsKeldarLine(const QStringList &lines)
{
    for (const QString &line : lines) {
        if (TokenLine(line).startsWithTokens(tokens("* KELDAR"))) {
            return true;
        }
    }
    return false;
}

} // namespace

QString PadLeft(const QString &text, int width)
{
    // "1.5" padded to width 10 gets seven blanks in front; a twelve-character text comes back
    // unchanged.
    return text.size() >= width ? text : text.rightJustified(width);
}

bool SummaryReportBuilder::IsModelSummaryFile(const QString &sumPath)
{
    // A missing path or a folder is no summary file; a read error also gives false instead of an
    // exception.
    if (sumPath.isEmpty() || !QFileInfo(sumPath).isFile()) {
        return false;
    }
    try {
        return holdsKeldarLine(shell::readTextLines(sumPath, shell::TextEncoding::Windows1252));
    } catch (const IoError &) {
        return false;
    }
}

QString SummaryReportBuilder::notAKeldarRunMessage(const QString &runId)
{
    return QStringLiteral("Internal error: run is not a Keldar run") + QStringLiteral("\n\r") +
           QStringLiteral("or cannot find ") + runId + QStringLiteral(".sum file");
}

SummaryReport SummaryReportBuilder::build(const QString &sumPath, const ReportRunInfo &run)
{
    SummaryReport failed;
    // The default message serves for a missing path, a folder and a file without a "* KELDAR"
    // line; only a read error replaces it with the IoError message.
    failed.errorMessage = notAKeldarRunMessage(run.runId);
    if (sumPath.isEmpty() || !QFileInfo(sumPath).isFile()) {
        return failed;
    }
    QStringList lines;
    try {
        lines = shell::readTextLines(sumPath, shell::TextEncoding::Windows1252);
    } catch (const IoError &e) {
        failed.errorMessage = e.message();
        return failed;
    }
    if (!holdsKeldarLine(lines)) {
        return failed;
    }
    return buildFromLines(lines, run);
}

SummaryReport SummaryReportBuilder::buildFromLines(const QStringList &sumLines,
                                                   const ReportRunInfo &run)
{
    return Builder(sumLines, run).build();
}

QString SummaryReportBuilder::lateralEntryFile(const ReportRunInfo &run)
{
    const QString &name = run.latEntryFile;
    // A name has a folder part when it holds either separator, or a colon at index 1 as in
    // "C:x.txt".
    const bool hasFolder = name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
                           (name.size() >= 2 && name[1] == QLatin1Char(':'));
    // Unlocked runs, empty names, names with a folder part and runs without a project folder keep
    // the stored name.
    if (!run.locked || name.isEmpty() || hasFolder || run.projectFolder.isEmpty()) {
        return name;
    }
    // Location types other than RUNOFF and DRAINAGE, in any case, keep the stored name.
    const QString type = run.locationTypeCode.toUpper();
    QString modelFolder;
    if (type == QStringLiteral("RUNOFF")) {
        modelFolder = QStringLiteral("PRZM");
    } else if (type == QStringLiteral("DRAINAGE")) {
        modelFolder = QStringLiteral("MACRO");
    } else {
        return name;
    }
    // With folder "P", a drainage location, crop folder "wheat" and name "a.txt", the result joins
    // P, MACRO, wheat and a.txt in that order.
    return shell::joinPath(
        shell::joinPath(shell::joinPath(run.projectFolder, modelFolder), run.cropDirName), name);
}

} // namespace keldar::report
