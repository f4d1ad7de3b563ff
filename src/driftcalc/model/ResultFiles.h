#pragma once

#include "driftcalc/model/Message.h"
#include "driftcalc/model/Scenarios.h"
#include "driftcalc/model/Situation.h"

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qvr {

/// Line 1 of every result file.
inline constexpr const char *resultFileNotice =
    "#ULMO Drift Calculator v1.1 - results of the stand-alone drift calculator";

/// Name of the run-index file in the working folder.
inline constexpr const char *runIndexFileName = "QVRrunx.dat";

/// Highest index a result file can get.
inline constexpr int maxRunIndex = 9999;

/// The situation as written to a result file (27 lines, CR LF).
std::string renderResultFile(const TSituation &situation);

/// The situation as the family saves it: a CTB save marks the fields that do not apply.
TSituation situationForSave(Family family, const TSituation &situation);

/// Folder of a family's result files ("qvr_ctb", "qvr_nl", "qvr_fcs").
std::string resultFolder(Family family);

/// Result file name relative to the working folder, e.g. "qvr_nl/NL0001.dat".
std::string resultFileName(Family family, int index);

/// Bitmap file of a scenario window relative to the working folder ("qvr_nl/NLrefin.bmp",
/// "qvr_fcs/FCSlike.bmp").
std::string bitmapFileName(Family family);

/// Last index used per family: CTB, NL, FOCUS-like.
using RunCounters = std::array<int, 3>;

/// Index of a family in RunCounters.
std::size_t counterSlot(Family family);

/// The run-index file's contents (3 lines, CR LF).
std::string renderRunIndex(const RunCounters &counters);

/// Reads the counters from the run-index file's contents (LF or CR LF). Line 3 must hold exactly
/// three whole numbers from 0 to 9999; otherwise nothing is returned.
std::optional<RunCounters> parseRunIndex(std::string_view content);

/// Writes `content` to `path` through a temporary file renamed into place. Returns false when any
/// step fails; a failure leaves no partial file at `path`.
bool writeFileAtomically(const std::filesystem::path &path, std::string_view content);

/// True when the folder exists or could be created (one level).
bool EnsureFolder(const std::filesystem::path &folder);

inline constexpr const char *noIndexCreatedText = "No run-index file found;\r\nnew file created.";
inline constexpr const char *indexNotReadText = "Run-index file could not be read";
inline constexpr const char *indexNotCreatedText = "Run-index file could not be created";
inline constexpr const char *indexNotOpenedWarning =
    "Run-index file could not be opened:\r\nsaving data files will not be possible.";
inline constexpr const char *indexNotCreatedWarning =
    "Run-index file could not be created:\r\nsaving data files will not be possible.";
inline constexpr const char *indexMalformedText =
    "Run-index file could not be read:\r\nline 3 must hold three whole numbers from 0 to 9999.";
inline constexpr const char *folderErrorText =
    "File could not be saved:\r\nrequired folder does not exist and could not be created.";
inline constexpr const char *indexExhaustedText =
    "Run index exceeds 9999: no savings possible.\r\nSee manual how to proceed.";
inline constexpr const char *writeErrorText = "Drift results could not be written to file.";
inline constexpr const char *savingImpossibleText =
    "Saving data files is not possible: the run-index file could not be used.";

inline constexpr const char *indexLockedText =
    "The run index is in use by another program:\r\nthe results were not saved; try again.";

/// Serialises the saves of several programs (QVR windows, qvr-cli) in one working folder: the
/// lock file "QVRrunx.lck", holding the process id of its owner, is created exclusively and
/// removed when the save is done. A lock whose owner no longer runs is taken over. Tries
/// `attempts` times, 100 ms apart.
class RunIndexLock
{
public:
    explicit RunIndexLock(const std::filesystem::path &folder, int attempts = 20);
    ~RunIndexLock();
    RunIndexLock(const RunIndexLock &) = delete;
    RunIndexLock &operator=(const RunIndexLock &) = delete;

    bool held() const { return m_held; }
    /// False when the lock file could not be created for another reason than another owner.
    bool creatable() const { return m_creatable; }
    const std::filesystem::path &path() const { return m_path; }

private:
    std::filesystem::path m_path;
    bool m_held = false;
    bool m_creatable = true;
};

/// Outcome of reading the run index at start-up.
enum class IndexState { Read, Created, Unreadable, Malformed, NotCreated };

/// Outcome of a save.
enum class SaveStatus { Written, Cancelled, SavingImpossible, FolderError, IndexExhausted, WriteError };

/// Result of a save. `messages` are the boxes to show, in order.
struct SaveResult
{
    SaveStatus status = SaveStatus::Written;
    std::string fileName; ///< relative to the working folder
    bool indexWritten = false;
    Messages messages;
};

/// Asked before an existing result file is overwritten; gets the question text, returns true to
/// overwrite.
using ConfirmOverwrite = std::function<bool(const std::string &question)>;

/// Result files and run index of one working folder.
class ResultStore
{
public:
    explicit ResultStore(std::filesystem::path folder);

    const std::filesystem::path &folder() const { return m_folder; }

    /// Reads the run index (creating it when missing) and decides whether saving is possible.
    /// Returns the messages to show.
    Messages startUp();

    IndexState indexState() const { return m_state; }
    bool savingPossible() const { return m_savingPossible; }
    const RunCounters &counters() const { return m_counters; }

    /// Saves the situation as the next numbered result file of the family and rewrites the run
    /// index. The counters are read from the run index again first (another program may have
    /// saved since). An existing file is overwritten only when `confirm` agrees; otherwise the
    /// file is created exclusively. The caller holds the RunIndexLock of the folder.
    SaveResult save(Family family, const TSituation &situation, const ConfirmOverwrite &confirm);

    /// `save` under the folder's RunIndexLock; a lock held by another program gives
    /// `indexLockedText` and saves nothing.
    SaveResult saveWithLock(Family family, const TSituation &situation,
                            const ConfirmOverwrite &confirm);

    /// Question asked before overwriting `fileName`.
    static std::string overwriteQuestion(const std::string &fileName);

private:
    bool writeIndex();
    std::optional<std::string> readIndexFile() const;

    std::filesystem::path m_folder;
    RunCounters m_counters{0, 0, 0};
    IndexState m_state = IndexState::Unreadable;
    bool m_savingPossible = false;
};

} // namespace qvr
