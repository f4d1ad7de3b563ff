#pragma once

#include <QString>
#include <optional>

namespace keldar::shell {

/// Joins a folder and a name with exactly one '/'. '\' separators in either part (paths stored by
/// a Windows installation) become '/'. An empty folder gives the name alone.
QString joinPath(const QString &folder, const QString &name);

/// `path` with every '\' replaced by '/'. Nothing else changes.
QString normalisePath(const QString &path);

/// Removes one final '/' or '\' ("/p/Alpha/" gives "/p/Alpha"); a lone "/" stays "/".
QString stripTrailingSeparator(const QString &path);

/// The characters of `text` that occur in `characters`, in their order.
QString keepCharacters(const QString &text, const QString &characters);

/// True when `name` (a RunID, a station code, a project name) can be used as one component of a
/// path: not empty, not "." or "..", no '/', '\', ':' or control character, and no blank or dot
/// at its end (a trailing blank or dot is dropped by some file systems, so two names would meet).
bool isSafePathComponent(const QString &name);

/// True when `path` lies below `folder` (strictly: the folder itself is not inside). Both are
/// made absolute and cleaned ("a/../b"), and compared by name, so "..".-tricks cannot escape.
bool isInsideFolder(const QString &path, const QString &folder);

/// The name of a program file on this platform: `baseName` on Linux, `baseName` + ".exe" on
/// Windows.
QString executableName(const QString &baseName);

/// An existing entry of `folder` whose name equals `name` without regard to case, preferring the
/// exact spelling. Nothing when there is none. Files made on Windows ("KELDAR", "mirle.lck") are
/// found this way on a case-sensitive file system.
std::optional<QString> findIgnoringCase(const QString &folder, const QString &name);

/// The parent folder of new projects: "MirleProjects" in the user's home folder, with a trailing
/// '/' as the projects code keeps it.
QString defaultProjectsFolder();

/// The help file name (no folder); the help commands themselves say "Not implemented yet".
QString helpFileName();

/// True when a RunID can name the run's files: the rule of fileio::isUsableRunId, shared with
/// the model, wherever a RunID becomes a file name.
bool isUsableRunId(const QString &runId);

/// The base name of a run's files: the RunID left-padded with '0' to 9 characters, never cut.
/// Nothing for a RunID that fails `isUsableRunId`.
std::optional<QString> runFileBaseName(const QString &runId);

/// `runFileBaseName` + ".txw" ("12" gives "000000012.txw"). Nothing for an empty or unsafe RunID.
std::optional<QString> inputFileNameOf(const QString &runId);

/// The run-files folder of a sub-project: its `Path` (normalised, without trailing separator)
/// followed by "keldar". When that folder does not exist but one spelled differently in case
/// does ("KELDAR", made on Windows), that one. Nothing for an empty project path.
std::optional<QString> runFilesFolderOf(const QString &projectPath);

/// A run file in the run-files folder: padded RunID + `extension` (".sum", ".err", ...).
/// Nothing for an empty project path or an empty or unsafe RunID.
std::optional<QString> runFilePathOf(const QString &projectPath, const QString &runId,
                                     const QString &extension);

/// The summary file of a run (".sum" in the run-files folder).
std::optional<QString> summaryFilePathOf(const QString &projectPath, const QString &runId);

/// "Unable to find the project directory : " (shown when a run's project has no folder).
QString projectFolderMissingMessage();

/// The message shown when a run-files folder does not exist (the "\r\n" and "\n\r" breaks
/// kept as the message has them).
QString runFilesFolderMissingMessage(const QString &folder);

/// "Unable to find the file : " + "\r\n" + path.
QString fileMissingMessage(const QString &path);

/// Where the program's own files are: derived from the folder of the program (injectable, so tests
/// use a temporary tree).
class Paths
{
public:
    /// Paths around the given program folder (trailing separator removed, '\' normalised).
    explicit Paths(const QString &programFolder);

    /// Paths around the folder of the running program's executable.
    static Paths forApplication();

    /// The program folder, without trailing separator.
    const QString &programFolder() const { return m_programFolder; }

    /// The folder of the program's data in an installed tree ("bin/../share/keldar"), whether it
    /// exists or not.
    QString installedDataFolder() const;

    /// "Param.for" in the program folder (the build tree, or a copy the user put there); when
    /// there is none, the installed one in `installedDataFolder()` if that exists. Messages about
    /// a missing file name the program folder's path.
    QString parameterRangeFilePath() const;

    /// "Pictures" in the program folder.
    QString picturesFolder() const;

    /// The drift calculator is installed beside this program, so its folder is the program folder.
    QString driftCalculatorFolder() const;

    /// The drift calculator program ("QVR") in its folder, whether it exists or not.
    QString driftCalculatorProgram() const;

    /// The drift calculator program when that file exists; nothing otherwise (the caller then
    /// shows `fileMissingMessage(driftCalculatorProgram())`).
    std::optional<QString> driftCalculatorExe() const;

    /// The model executable: the `KELDAR_MODEL` environment variable when set and not empty,
    /// else "keldar_focus" in the program folder.
    QString modelExecutable() const;

    /// The Mirle folder: the parent of the program folder (without trailing separator). The Mirle
    /// shell, its lock file and "Keldar.lck" live there.
    QString mirleFolder() const;

    /// The Mirle shell program ("MIRLE") in the Mirle folder.
    QString mirleProgram() const;

    /// The Mirle shell's lock file: an existing "Mirle.lck" in any case spelling, else the
    /// canonical "Mirle.lck" path.
    QString mirleLockFile() const;

    /// The front end's lock file "Keldar.lck" in the Mirle folder.
    QString keldarLockFile() const;

private:
    QString m_programFolder;
};

} // namespace keldar::shell
