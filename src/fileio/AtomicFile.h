#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace keldar::fileio {

/// A file that could not be written. `what()` names the file and the cause.
class WriteError : public std::runtime_error
{
public:
    WriteError(const std::string &path, const std::string &cause);
    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

/// Replaces a file in one checked step. The bytes go to a temporary file beside the target
/// ("<target>.partial", held under a lock, so that one left by a killed program is taken over at
/// the next write of that file);
/// `commit()` flushes them, syncs them to the disk, checks that the file holds every byte
/// written and only then renames it over the target. Any failure (a full disk included) throws
/// WriteError and leaves the old file as it was; an object destroyed without `commit()` removes
/// its temporary file.
class AtomicFile
{
public:
    /// Creates the temporary file. Throws WriteError when it cannot be created.
    explicit AtomicFile(std::string path);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    /// Appends bytes (buffered). Throws WriteError on a write error.
    void write(std::string_view bytes);

    /// Makes the file executable by whoever may read it (for scripts).
    void setExecutable(bool executable) { m_executable = executable; }

    /// Flushes, syncs and checks the bytes and closes the temporary file, without renaming it
    /// yet: several files can be finished first and committed together. Throws WriteError.
    void finish();

    /// Finishes the file (when not done yet) and moves it into place. Throws WriteError.
    void commit();

    /// As `commit`, but only when no file of that name exists: creating the target is exclusive,
    /// so two programs saving at once never overwrite each other. False, removing the temporary
    /// file, when the target exists. Throws WriteError on any other failure.
    bool commitNew();

    const std::string &path() const { return m_path; }

private:
    void flushBuffer();
    [[noreturn]] void fail(const std::string &cause);
    void discard() noexcept;
    bool openOwnTemporary();
    void releaseLock() noexcept;

    std::string m_path;
    std::string m_temporaryPath;
    std::string m_buffer;
    int m_fd = -1;
    int m_lockFd = -1; ///< holds the lock on the temporary file until it is renamed or removed
    unsigned long long m_written = 0;
    bool m_executable = false;
    bool m_finished = false;
};

/// Replaces the file at `path` with `bytes` through AtomicFile. Throws WriteError.
void writeFileAtomically(const std::string &path, std::string_view bytes);

} // namespace keldar::fileio
