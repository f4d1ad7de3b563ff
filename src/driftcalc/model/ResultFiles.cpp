/*
 * Writes numbered result files for three scenario families and keeps the run-index file holding
 * the last number used per family. ResultStore::startUp reads or creates the index and decides
 * whether saving is allowed. save then merges its counters with the index on disk, takes the next
 * number, writes the result file and rewrites the index. saveWithLock wraps save in a
 * RunIndexLock, a lock file created exclusively so programs sharing a working folder do not take
 * the same number. Counters step back when a save produces no file.
 */
#include "driftcalc/model/ResultFiles.h"

#include "fileio/AtomicFile.h"

#include "driftcalc/model/Format.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qvr {

namespace fs = std::filesystem;

namespace {

// Result and run-index files end lines with CR LF on every platform.
constexpr const char *crlf = "\r\n";

void line(std::string &out, std::string_view text)
{
    out += text;
    out += crlf;
}

// Writes one "$key = value" line.
void keyValue(std::string &out, std::string_view key, std::string_view value)
{
    out += '$';
    out += key;
    out += " = ";
    out += value;
    out += crlf;
}

// Splits on LF and drops one trailing CR, so LF and CR LF files give the same lines. Content
// ending in LF yields a final empty line, and empty content yields one empty line.
std::vector<std::string_view> splitLines(std::string_view content)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= content.size()) {
        const std::size_t end = content.find('\n', start);
        std::string_view l = content.substr(start, end == std::string_view::npos
                                                       ? std::string_view::npos
                                                       : end - start);
        if (!l.empty() && l.back() == '\r')
            l.remove_suffix(1);
        lines.push_back(l);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return lines;
}

} // namespace

// Text fields are trimmed, lengths get 3 decimals and drifts follow the display rule; the key
// order is fixed.
std::string renderResultFile(const TSituation &s)
{
    const TCropRec &c = s.Crop;
    const TWaterBodyRec &w = s.WaterBody;
    std::string out;
    line(out, resultFileNotice);
    line(out, "#Spray Drift Calculator for Surface Waters");
    keyValue(out, "drift case", driftCaseText(s.DriftCase));
    keyValue(out, "surface water drift, % applied dosage", formatDrift(s.SurfaceWaterDrift));
    keyValue(out, "bank-to-bank drift, % applied dosage", formatDrift(s.BankToBankDrift));
    keyValue(out, "curve type", trimBlanks(c.CurveType));
    line(out, "");
    line(out, "#crop related parameters:");
    keyValue(out, "crop type", trimBlanks(c.CropType));
    keyValue(out, "crop stage", trimBlanks(c.CropStage));
    keyValue(out, "crop equiv", trimBlanks(c.CropEquiv));
    keyValue(out, "actual height", formatLength(c.ActualHeight));
    keyValue(out, "equiv height", formatLength(c.EquivHeight));
    keyValue(out, "crop free buffer zone", formatLength(c.CropFreeZone));
    keyValue(out, "edge of crop to top of bank", formatLength(c.EdgeToBank));
    line(out, "");
    line(out, "#spray application related parameters:");
    keyValue(out, "application type", trimBlanks(c.ApplicationType));
    keyValue(out, "last nozzle to edge to crop", formatLength(c.NozzleToEdge));
    keyValue(out, "nozzle height above crop canopy", formatLength(c.NozzleHeight));
    line(out, "");
    line(out, "#water body related parameters:");
    keyValue(out, "water body type", trimBlanks(w.WaterBodyType));
    keyValue(out, "bank-to-bank width", formatLength(w.BankToBankWidth));
    keyValue(out, "water surface width", formatLength(w.SurfaceWidth));
    keyValue(out, "single bank width (horiz)", formatLength(w.BankWidth));
    keyValue(out, "water surface below ground level", formatLength(w.SurfaceBelowGround));
    return out;
}

// Works on a copy; only CTB overwrites fields, and other families are saved unchanged.
TSituation situationForSave(Family family, const TSituation &situation)
{
    TSituation copy = situation;
    if (family == Family::Ctb) {
        copy.Crop.CropEquiv = "not applicable";
        copy.Crop.CurveType = "not applicable";
        copy.Crop.ApplicationType = "undefined";
        copy.WaterBody.WaterBodyType = "undefined";
    }
    return copy;
}

// Focus breaks to the return after the switch, so every value outside Ctb and Nl also maps to
// "qvr_fcs".
std::string resultFolder(Family family)
{
    switch (family) {
    case Family::Ctb:
        return "qvr_ctb";
    case Family::Nl:
        return "qvr_nl";
    case Family::Focus:
        break;
    }
    return "qvr_fcs";
}

std::string resultFileName(Family family, int index)
{
    // The index is zero-padded to four digits: Ctb with 42 gives "qvr_ctb/CTB0042.dat". save keeps
    // the index at most 9999.
    const char *prefix = family == Family::Ctb ? "CTB" : family == Family::Nl ? "NL" : "FCS";
    std::array<char, 16> digits{};
    std::snprintf(digits.data(), digits.size(), "%04d", index);
    return resultFolder(family) + "/" + prefix + digits.data() + ".dat";
}

std::string bitmapFileName(Family family)
{
    // CTB and NL both get the NL bitmap.
    return family == Family::Focus ? "qvr_fcs/FCSlike.bmp" : "qvr_nl/NLrefin.bmp";
}

std::size_t counterSlot(Family family)
{
    switch (family) {
    case Family::Ctb:
        return 0;
    case Family::Nl:
        return 1;
    case Family::Focus:
        break;
    }
    return 2;
}

std::string renderRunIndex(const RunCounters &counters)
{
    std::string out;
    line(out, "ULMO Drift Calculator");
    line(out, "Run indexes for CTB, NL and FOCUS-like scenarios");
    line(out, std::to_string(counters[0]) + " " + std::to_string(counters[1]) + " " +
                  std::to_string(counters[2]));
    return out;
}

std::optional<RunCounters> parseRunIndex(std::string_view content)
{
    const std::vector<std::string_view> lines = splitLines(content);
    if (lines.size() < 3)
        return std::nullopt;
    std::string_view rest = lines[2];
    RunCounters counters{};
    // Each token runs from the next non-blank to the next blank or tab. from_chars refuses "+5",
    // the ptr check refuses "12a", and "-1" parses but fails the range check.
    for (std::size_t n = 0; n < counters.size(); ++n) {
        const auto start = rest.find_first_not_of(" \t");
        if (start == std::string_view::npos)
            return std::nullopt;
        rest.remove_prefix(start);
        const auto end = std::min(rest.find_first_of(" \t"), rest.size());
        const std::string_view token = rest.substr(0, end);
        int value = -1;
        const auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
        if (ec != std::errc() || ptr != token.data() + token.size() || value < 0 ||
            value > maxRunIndex)
            return std::nullopt;
        counters[n] = value;
        rest.remove_prefix(end);
    }
    // Text after the third number rejects the line, so "1 2 3 4" gives nothing.
    if (rest.find_first_not_of(" \t") != std::string_view::npos)
        return std::nullopt;
    return counters;
}

// Turns the library's WriteError into false.
bool writeFileAtomically(const fs::path &path, std::string_view content)
{
    try {
        keldar::fileio::writeFileAtomically(path.string(), content);
        return true;
    } catch (const keldar::fileio::WriteError &) {
        return false;
    }
}

// A non-directory at the path gives false. create_directory makes only the last level, and the
// error_code overloads report failure without throwing.
bool EnsureFolder(const fs::path &folder)
{
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return true;
    if (fs::exists(folder, ec))
        return false;
    return fs::create_directory(folder, ec) && !ec;
}

ResultStore::ResultStore(fs::path folder)
    : m_folder(std::move(folder))
{
}

// Writes the in-memory counters, not the ones on disk.
bool ResultStore::writeIndex()
{
    return writeFileAtomically(m_folder / runIndexFileName, renderRunIndex(m_counters));
}

Messages ResultStore::startUp()
{
    Messages messages;
    const fs::path path = m_folder / runIndexFileName;
    std::error_code ec;
    const bool exists = fs::exists(path, ec);
    // Counters are reset first, so every failure path leaves them at zero.
    m_counters = {0, 0, 0};
    // Only a confirmed missing index is created; an error while checking goes to the unreadable
    // path, so an index that could not be checked is not replaced with zeros.
    if (!exists && !ec) {
        if (writeIndex()) {
            m_state = IndexState::Created;
            m_savingPossible = true;
            messages.push_back({Severity::Information, noIndexCreatedText, false});
        } else {
            m_state = IndexState::NotCreated;
            m_savingPossible = false;
            messages.push_back({Severity::Error, indexNotCreatedText, false});
            messages.push_back({Severity::Warning, indexNotCreatedWarning, true});
        }
        return messages;
    }

    const std::optional<std::string> content = ec ? std::nullopt : readIndexFile();
    if (!content) {
        m_state = IndexState::Unreadable;
        m_savingPossible = false;
        messages.push_back({Severity::Error, indexNotReadText, false});
        messages.push_back({Severity::Warning, indexNotOpenedWarning, true});
        return messages;
    }
    const std::optional<RunCounters> counters = parseRunIndex(*content);
    if (!counters) {
        m_state = IndexState::Malformed;
        m_savingPossible = false;
        messages.push_back({Severity::Error, indexMalformedText, false});
        messages.push_back({Severity::Warning, indexNotOpenedWarning, true});
        return messages;
    }
    m_counters = *counters;
    m_state = IndexState::Read;
    m_savingPossible = true;
    return messages;
}

// Only a regular file is read. Binary mode keeps CR characters, which parseRunIndex strips.
std::optional<std::string> ResultStore::readIndexFile() const
{
    const fs::path path = m_folder / runIndexFileName;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only a hard read error fails the read; reaching the end of the file does not.
    if (in.bad()) {
        return std::nullopt;
    }
    return content;
}

// With the default 20 attempts, a live owner is waited for about 2 seconds. A stale lock is
// removed and retried without sleeping.
RunIndexLock::RunIndexLock(const fs::path &folder, int attempts) : m_path(folder / "QVRrunx.lck")
{
    // The owner's process id, so other programs can tell whether the owner still runs.
    const std::string owner = std::to_string(::getpid()) + "\n";
    for (int attempt = 0; attempt < attempts; ++attempt) {
        try {
            keldar::fileio::AtomicFile file(m_path.string());
            file.write(owner);
            // A false commitNew is taken as another program holding the lock; a WriteError means
            // the file cannot be made at all, so trying stops.
            if (file.commitNew()) {
                m_held = true;
                return;
            }
        } catch (const keldar::fileio::WriteError &) {
            m_creatable = false;
            return;
        }
        // A lock whose owner has gone (killed, crashed) is not waited for.
        std::ifstream in(m_path);
        long pid = 0;
        // Signal 0 only tests whether the process exists. Only ESRCH, no such process, frees the
        // lock; any other error counts as a live owner and is waited for.
        if (in >> pid && pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            fs::remove(m_path, ignored);
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

RunIndexLock::~RunIndexLock()
{
    // Only the holder removes the file, so a failed attempt never deletes another program's lock.
    if (m_held) {
        std::error_code ignored;
        fs::remove(m_path, ignored);
    }
}

SaveResult ResultStore::saveWithLock(Family family, const TSituation &situation,
                                     const ConfirmOverwrite &confirm)
{
    // The lock lives until this method returns, covering the index read, the file write and the
    // index rewrite in save.
    const RunIndexLock lock(m_folder);
    if (!lock.held()) {
        SaveResult result;
        // Both a busy lock and one that cannot be created are reported as WriteError with
        // indexLockedText.
        result.status = SaveStatus::WriteError;
        result.messages.push_back({Severity::Error, indexLockedText, true});
        return result;
    }
    return save(family, situation, confirm);
}

std::string ResultStore::overwriteQuestion(const std::string &fileName)
{
    return "File \"" + fileName + "\" unexpectedly appears to exist;\r\ndo you wish to overwrite this file?";
}

SaveResult ResultStore::save(Family family, const TSituation &situation,
                             const ConfirmOverwrite &confirm)
{
    SaveResult result;
    // m_savingPossible starts false, so save is refused until startUp has succeeded.
    if (!m_savingPossible) {
        result.status = SaveStatus::SavingImpossible;
        result.messages.push_back({Severity::Error, savingImpossibleText, true});
        return result;
    }
    if (!EnsureFolder(m_folder / resultFolder(family))) {
        result.status = SaveStatus::FolderError;
        result.messages.push_back({Severity::Error, folderErrorText, true});
        return result;
    }
    // Another program may have saved since start-up: its numbers are not used again.
    if (const auto content = readIndexFile()) {
        if (const auto counters = parseRunIndex(*content)) {
            for (std::size_t i = 0; i < m_counters.size(); ++i) {
                m_counters[i] = std::max(m_counters[i], (*counters)[i]);
            }
        }
    }
    int &counter = m_counters[counterSlot(family)];
    // Checked before incrementing: 9998 still writes file 9999, while 9999 is refused.
    if (counter >= maxRunIndex) {
        // The counter is left as it is, so the run index never holds more than 9999.
        result.status = SaveStatus::IndexExhausted;
        result.messages.push_back({Severity::Error, indexExhaustedText, true});
        return result;
    }
    // Example: counter 41 becomes 42 and the file is named with 0042.
    ++counter;
    result.fileName = resultFileName(family, counter);
    const fs::path path = m_folder / result.fileName;
    std::error_code ec;
    bool replace = false;
    // An error while checking is treated as an existing file, so the user is asked before writing.
    if (fs::exists(path, ec) || ec) {
        // Without a confirm callback an existing file is never overwritten; restoring the counter
        // lets the next save reuse the number.
        if (!confirm || !confirm(overwriteQuestion(result.fileName))) {
            --counter;
            result.status = SaveStatus::Cancelled;
            return result;
        }
        replace = true;
    }
    const std::string content = renderResultFile(situationForSave(family, situation));
    bool written = false;
    // A confirmed replacement goes through temporary file and rename; a new file uses commitNew,
    // which creates it exclusively.
    if (replace) {
        written = writeFileAtomically(path, content);
    } else {
        try {
            keldar::fileio::AtomicFile file(path.string());
            file.write(content);
            written = file.commitNew();
        } catch (const keldar::fileio::WriteError &) {
            written = false;
        }
    }
    if (!written) {
        // Undoes the increment so the failed number is used again.
        --counter;
        result.status = SaveStatus::WriteError;
        result.messages.push_back({Severity::Error, writeErrorText, true});
        return result;
    }
    result.status = SaveStatus::Written;
    result.messages.push_back(
        {Severity::Information, "Drift results written to file: \"" + result.fileName + "\"",
         false});
    // The result file already exists, so a failed index rewrite only adds a message: the status
    // stays Written and the in-memory counter keeps the new number.
    result.indexWritten = writeIndex();
    if (!result.indexWritten)
        result.messages.push_back({Severity::Error, indexNotCreatedText, false});
    return result;
}

} // namespace qvr
