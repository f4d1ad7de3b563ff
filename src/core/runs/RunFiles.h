#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace keldar::runs {

/// Base name of a run's files: the RunID left-padded with '0' to 9 characters; a RunID of 9 or
/// more characters is used unchanged ("12" -> "000000012"). Checks the RunID.
QString runFileBaseName(const QString &runId);

/// Throws keldar::Error when `runId` cannot name a file (shell::isUsableRunId).
void checkRunIdForFileName(const QString &runId);

/// The run's input file: `runFilesFolder` + "/" + padded RunID + ".txw". Checks the RunID.
QString InputFileName(const QString &runFilesFolder, const QString &runId);

/// `inputFile` with its extension replaced by `extension` (".err", ".ech", ".sum", ...).
QString replaceExtension(const QString &inputFile, const QString &extension);

QString ErrorFileName(const QString &inputFile);
QString EchoFileName(const QString &inputFile);
QString SummaryFileName(const QString &inputFile);
/// What the model printed on its standard output and error while it ran: ".log" beside the
/// input file.
QString ConsoleFileName(const QString &inputFile);

/// The meteo file of a station in the run-files folder: folder + "/" + code + ".met".
QString MeteoFileName(const QString &runFilesFolder, const QString &meteoStationCode);

/// Extensions of the model's files for a run, in the order they are recycled before a new
/// calculation (after the input file itself): ".err", ".ech", ".sum", ".hyb", ... ".thc", and
/// last the model's console output ".log".
const QStringList &modelFileExtensions();

/// Moves files to the platform's trash. A failure is an error, never ignored.
class Recycler
{
public:
    virtual ~Recycler() = default;
    /// Moves `path` (a file or a folder with all it holds) to the trash; throws keldar::IoError
    /// when that fails.
    virtual void recycle(const QString &path) = 0;
};

/// The desktop trash, through Qt.
class TrashRecycler : public Recycler
{
public:
    void recycle(const QString &path) override;
};

/// Deletes instead of moving to the trash (old outputs that would only fill the trash).
class DeletingRecycler : public Recycler
{
public:
    /// Removes the file or the folder with all it holds; throws keldar::IoError when that fails.
    void recycle(const QString &path) override;
};

/// Recycles the file if it exists.
void RecycleFile(Recycler &recycler, const QString &path);

/// Recycles the folder, with all it holds, if it exists.
void RecycleFolder(Recycler &recycler, const QString &path);

/// Recycles the run's input file and every model output file of the run that exists, in the
/// order of `modelFileExtensions`. The meteo file and the start script stay. Tries every file;
/// throws keldar::IoError naming those that could not be moved. Nothing for an empty name.
void RecycleRunOutputs(Recycler &recycler, const QString &inputFile);

/// Result status of a run as stored in `Runs.RunResults`.
enum class RunResult { Available, NotAvailable, Error };

/// "Available", "Not available" or "Error".
QString runResultText(RunResult result);

/// True when the error file is missing, or holds a line whose first three blank-separated words
/// are exactly "End", "of", "simulation". Throws keldar::IoError when it exists but cannot be read.
bool RunEndedNormally(const QString &errorFile);

/// The status of a run from its summary and error files next to `inputFile`.
RunResult decideRunResult(const QString &inputFile);

} // namespace keldar::runs
