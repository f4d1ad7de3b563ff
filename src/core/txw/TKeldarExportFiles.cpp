/*
 * Writes a run's input file in one command: checks, a folder test, the high-Koc choice, then one
 * atomic file commit. `WriteInputFile` resets the recorded run id, scheme id and high-Koc flag
 * before anything can fail, so the getters describe the latest attempt. `fileLines` joins the
 * header and sections 1 to 5 and adds the end line. It takes its layers from the high-Koc sediment
 * only when both the flag and that sediment are present.
 */
#include "core/txw/TKeldarExportFiles.h"

#include "core/shell/Errors.h"
#include "core/shell/Paths.h"
#include "core/txw/ExportChecks.h"
#include "core/shell/TextFiles.h"
#include "core/txw/TxwFormat.h"

#include <QDir>
#include <QLocale>

namespace keldar::txw {

namespace {

void append(std::vector<std::string> &lines, std::vector<std::string> block)
{
    lines.insert(lines.end(), std::make_move_iterator(block.begin()),
                 std::make_move_iterator(block.end()));
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

TKeldarExportFiles::TKeldarExportFiles(Prompter &prompter, ExportEnvironment environment)
    : m_prompter(prompter), m_environment(std::move(environment))
{
}

// The environment's time and month names win over the clock and the system locale. Day, hour and
// minute get two digits, so day 5 at 9:07 gives "05-…, 09:07".
QString TKeldarExportFiles::creationStamp() const
{
    const QDateTime now =
        m_environment.now.isValid() ? m_environment.now : QDateTime::currentDateTime();
    const QDate date = now.date();
    const QString month = m_environment.monthName
                              ? m_environment.monthName(date.month())
                              : QLocale::system().monthName(date.month(), QLocale::ShortFormat);
    return twoDigits(date.day()) + QLatin1Char('-') + month + QLatin1Char('-') +
           QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')) + QStringLiteral(", ") +
           twoDigits(now.time().hour()) + QLatin1Char(':') + twoDigits(now.time().minute());
}

bool TKeldarExportFiles::CheckBeforeExport(const RunInput &input)
{
    const CheckOutcome outcome = txw::CheckBeforeExport(input);
    for (const CheckMessage &message : outcome.messages) {
        // Every check message is shown, even for runs that are not refused, with its one button as
        // the default.
        m_prompter.ask(message.kind, message.text, {message.button}, message.button);
    }
    // Only a refusal stops the export; warnings alone still return true.
    return !outcome.refused;
}

std::vector<std::string> TKeldarExportFiles::fileLines(const RunInput &input, bool highKocSediment,
                                                       const QString &fileName) const
{
    const std::vector<SedimentLayer> &layers = highKocSediment && input.highKocSediment
                                                   ? input.highKocSediment->layers
                                                   : input.sediment.layers;
    std::vector<std::string> lines = headerLines(input, fileName, creationStamp());
    append(lines, runSectionLines(input, layers, m_environment.pathStyle));
    append(lines, waterLayerSectionLines(input, layers, highKocSediment));
    append(lines, hydrologySectionLines(input));
    append(lines, loadingsSectionLines(input, layers));
    append(lines, substanceSectionLines(input));
    lines.push_back(endOfFileLine());
    return lines;
}

bool TKeldarExportFiles::WriteInputFile(const RunInput &input)
{
    m_runId = input.run.RunID;
    m_schemeId = input.run.ApplicationSchemeID;
    // The flag is cleared before the checks so a refused run does not report the previous file's
    // sediment.
    m_highKocSediment = false;
    if (!CheckBeforeExport(input)) {
        return false;
    }
    const QString folder = input.runFilesFolder;
    // The checks have refused RunIDs that cannot be a file name.
    m_currentFileName =
        shell::joinPath(folder, shell::inputFileNameOf(m_runId).value_or(QString()));
    // The name is built before this test, so `CurrentFileName` is set even when the folder is
    // missing.
    if (folder.isEmpty() || !QDir(folder).exists()) {
        m_prompter.tell(MessageKind::Error,
                        QStringLiteral("Unable to find the project directory : \r\n") + folder);
        throw Aborted();
    }
    // The warning comes before the file is written, so no half-written file waits on the user.
    const HighKocDecision highKoc = CheckHighKoc(input);
    if (highKoc.stronglySorbing) {
        m_prompter.tell(MessageKind::Warning, highKocWarningText());
    }
    m_highKocSediment = highKoc.switchSediment;
    // Any write failure surfaces as the exception from `shell::commitFile`, after the high-Koc
    // warning has already been shown.
    shell::commitFile(m_currentFileName,
                      joinCrLf(fileLines(input, m_highKocSediment, m_currentFileName)));
    return true;
}

} // namespace keldar::txw
