#pragma once

#include "core/shell/Prompter.h"
#include "core/txw/RunInput.h"
#include "core/txw/TxwSections.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace keldar::txw {

/// What the writer takes from its surroundings; tests fix all of it.
struct ExportEnvironment
{
    /// The creation time of header line 8; an invalid value means the current local time.
    QDateTime now;
    /// The abbreviated month name (1-12) of header line 8; empty means the system locale's.
    std::function<QString(int)> monthName;
    /// How the lateral-entry path is written.
    ModelPathStyle pathStyle = ModelPathStyle::Windows;
};

/// Writes the model input file (.txw) of a run: header, sections 1 to 5 and the end line, as
/// Latin-1 text with CR LF line ends. One writer serves one command; each `WriteInputFile`
/// starts afresh.
class TKeldarExportFiles
{
public:
    explicit TKeldarExportFiles(Prompter &prompter, ExportEnvironment environment = {});

    /// Checks the run and writes its input file into `input.runFilesFolder`, replacing the
    /// whole file at once. Returns true when the file was written and false when a check
    /// refused the run (its message has been shown; no file is created or changed).
    /// Throws `Aborted` after showing an error when the run-files folder does not exist, and
    /// `IoError` when the file cannot be written (an existing file then stays as it was).
    bool WriteInputFile(const RunInput &input);

    /// Runs the checks and shows their messages; false when the run is refused.
    bool CheckBeforeExport(const RunInput &input);

    /// The lines of the whole file, without line ends.
    std::vector<std::string> fileLines(const RunInput &input, bool highKocSediment,
                                       const QString &fileName) const;

    /// Header line 8's stamp: "dd-mmm-yyyy, hh:nn" with the locale's month abbreviation.
    QString creationStamp() const;

    const QString &RunId() const { return m_runId; }
    std::optional<int> SchemeId() const { return m_schemeId; }
    const QString &CurrentFileName() const { return m_currentFileName; }
    /// True when the last file written used the `FOCUS_highKoc` sediment.
    bool HighKocSediment() const { return m_highKocSediment; }

private:
    Prompter &m_prompter;
    ExportEnvironment m_environment;
    QString m_runId;
    std::optional<int> m_schemeId;
    QString m_currentFileName;
    bool m_highKocSediment = false;
};

} // namespace keldar::txw
