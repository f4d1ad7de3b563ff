/*
 * Writes a file by way of a temporary one beside it, moving it into place only when complete. The
 * constructor refuses a folder target and opens either the shared "<target>.partial" under an
 * exclusive flock, or a uniquely named ".partial-XXXXXX" file. write gathers bytes in a 64 KiB
 * buffer; finish flushes, syncs, checks the size, sets permissions and closes. commit renames over
 * the target; commitNew links only when the target is absent. discard, run by the destructor and
 * by fail, closes, removes the temporary and drops the lock.
 */
#include "fileio/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace keldar::fileio {
namespace {

// 1 << 16 = 65536 bytes.
constexpr std::size_t bufferSize = std::size_t(1) << 16;

std::string errnoText(int error)
{
    return std::strerror(error);
}

// "a/b.txt" gives "a", "b.txt" gives ".", "/b.txt" gives "/".
std::string folderOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

mode_t currentUmask()
{
    // The umask can only be read by setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

WriteError::WriteError(const std::string &path, const std::string &cause)
    : std::runtime_error("Cannot write the file '" + path + "': " + cause + "."), m_path(path)
{
}

AtomicFile::AtomicFile(std::string path) : m_path(std::move(path))
{
    struct stat target
    {
    };
    // A failing stat, as for a target that does not exist yet, is no error here.
    if (::stat(m_path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
        throw WriteError(m_path, "It is a folder");
    }
    if (!openOwnTemporary()) {
        // Another program writes the same file at this moment: a name of our own beside it.
        std::vector<char> pattern(m_path.begin(), m_path.end());
        const char suffix[] = ".partial-XXXXXX";
        // sizeof suffix counts the terminating NUL, so pattern ends as a C string; mkostemp
        // replaces the six X's in place.
        pattern.insert(pattern.end(), suffix, suffix + sizeof suffix);
        m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (m_fd < 0) {
            throw WriteError(m_path, errnoText(errno));
        }
        m_temporaryPath = pattern.data();
        // The unique name needs no flock; the duplicate keeps the same pair of descriptors as the
        // shared path, for releaseLock and discard.
        m_lockFd = ::dup(m_fd);
        if (m_lockFd >= 0) {
            ::fcntl(m_lockFd, F_SETFD, FD_CLOEXEC);
        }
    }
    m_buffer.reserve(bufferSize);
}

bool AtomicFile::openOwnTemporary()
{
    // The temporary file of a target has one name, "<target>.partial", held under a lock while it
    // is written: one left by a program that was killed (no lock) is taken over and so goes at
    // the next write of that file, instead of piling up.
    const std::string temporary = m_path + ".partial";
    for (int attempt = 0; attempt < 3; ++attempt) {
        // O_NOFOLLOW makes open fail with ELOOP on a symbolic link, which is then never followed.
        const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == ELOOP) {
                return false; // not a file of ours
            }
            throw WriteError(m_path, errnoText(errno));
        }
        // Non-blocking: a lock held elsewhere means a live writer, so the unique name is used
        // instead of waiting.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        // The name must still be the file locked: a writer that has just finished renamed its
        // file away (and released the lock after that).
        struct stat opened
        {
        };
        struct stat named
        {
        };
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            return false;
        }
        // A mismatch means the name now points at another file; after 3 such attempts the unique
        // name is used.
        if (::stat(temporary.c_str(), &named) != 0 || named.st_dev != opened.st_dev ||
            named.st_ino != opened.st_ino) {
            ::close(fd);
            continue;
        }
        // Drops any content a killed writer left, and resets the mode it left.
        if (::ftruncate(fd, 0) != 0 || ::fchmod(fd, 0600) != 0) {
            const int error = errno;
            ::close(fd);
            throw WriteError(m_path, errnoText(error));
        }
        // m_fd is a dup sharing the locked open file description, so closing m_fd in finish keeps
        // the lock until m_lockFd closes.
        m_lockFd = fd;
        m_fd = ::dup(fd);
        if (m_fd < 0) {
            const int error = errno;
            ::close(m_lockFd);
            m_lockFd = -1;
            throw WriteError(m_path, errnoText(error));
        }
        ::fcntl(m_fd, F_SETFD, FD_CLOEXEC);
        m_temporaryPath = temporary;
        return true;
    }
    return false;
}

void AtomicFile::releaseLock() noexcept
{
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

AtomicFile::~AtomicFile()
{
    discard();
}

void AtomicFile::discard() noexcept
{
    // Each step checks and resets its member, so a second call, as after fail, does nothing.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporaryPath.empty()) {
        ::unlink(m_temporaryPath.c_str());
        m_temporaryPath.clear();
    }
    releaseLock();
}

void AtomicFile::fail(const std::string &cause)
{
    discard();
    throw WriteError(m_path, cause);
}

void AtomicFile::write(std::string_view bytes)
{
    if (m_fd < 0 || m_finished) {
        throw WriteError(m_path, "The file is not open");
    }
    // With 60000 bytes buffered, a 10000-byte write flushes first, then buffers; a 100000-byte
    // write is flushed directly.
    if (m_buffer.size() + bytes.size() > bufferSize) {
        flushBuffer();
    }
    if (bytes.size() >= bufferSize) {
        m_buffer.assign(bytes);
        flushBuffer();
    } else {
        m_buffer.append(bytes);
    }
}

void AtomicFile::flushBuffer()
{
    const char *data = m_buffer.data();
    std::size_t left = m_buffer.size();
    while (left > 0) {
        // Loops over partial writes and retries on EINTR.
        const ssize_t n = ::write(m_fd, data, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(errnoText(errno));
        }
        // A write that writes nothing is reported as a full disk.
        if (n == 0) {
            fail(errnoText(ENOSPC));
        }
        data += n;
        left -= static_cast<std::size_t>(n);
        m_written += static_cast<unsigned long long>(n);
    }
    m_buffer.clear();
}

void AtomicFile::finish()
{
    // Once finished, a second call returns at once, so commit after an explicit finish works.
    if (m_finished) {
        return;
    }
    if (m_fd < 0) {
        throw WriteError(m_path, "The file is not open");
    }
    flushBuffer();
    // EINVAL and EROFS come from files that cannot be synced and are accepted.
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS) {
        fail(errnoText(errno));
    }
    struct stat written
    {
    };
    if (::fstat(m_fd, &written) != 0) {
        fail(errnoText(errno));
    }
    if (static_cast<unsigned long long>(written.st_size) != m_written) {
        fail("The file holds " + std::to_string(written.st_size) + " of " +
             std::to_string(m_written) + " bytes written");
    }
    // A replaced file keeps its permissions; a new one gets the usual ones.
    struct stat old
    {
    };
    // With umask 022 this gives 0644.
    mode_t mode = (0666 & ~currentUmask());
    if (::stat(m_path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    }
    if (m_executable) {
        // Each read bit adds the execute bit: 0644 becomes 0755, 0640 becomes 0750.
        mode |= (mode & 0444) >> 2;
    }
    if (::fchmod(m_fd, mode) != 0) {
        fail(errnoText(errno));
    }
    const int fd = m_fd;
    // Cleared before close, so a failing close followed by discard does not close it twice.
    m_fd = -1;
    if (::close(fd) != 0) {
        fail(errnoText(errno));
    }
    m_finished = true;
}

void AtomicFile::commit()
{
    finish();
    if (m_temporaryPath.empty()) {
        throw WriteError(m_path, "The file is not open");
    }
    if (::rename(m_temporaryPath.c_str(), m_path.c_str()) != 0) {
        fail(errnoText(errno));
    }
    // Cleared before the lock goes, so discard never unlinks a new "<target>.partial" made by
    // another writer.
    m_temporaryPath.clear();
    releaseLock();
    // Make the rename itself durable; folders that cannot be synced are no error.
    const int folder = ::open(folderOf(m_path).c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

bool AtomicFile::commitNew()
{
    finish();
    if (m_temporaryPath.empty()) {
        throw WriteError(m_path, "The file is not open");
    }
    // link fails with EEXIST when the target exists; the target is then left alone, the temporary
    // removed and false returned.
    if (::link(m_temporaryPath.c_str(), m_path.c_str()) != 0) {
        const int error = errno;
        if (error == EEXIST) {
            discard();
            return false;
        }
        fail(errnoText(error));
    }
    ::unlink(m_temporaryPath.c_str());
    m_temporaryPath.clear();
    releaseLock();
    const int folder = ::open(folderOf(m_path).c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void writeFileAtomically(const std::string &path, std::string_view bytes)
{
    AtomicFile file(path);
    file.write(bytes);
    file.commit();
}

} // namespace keldar::fileio
