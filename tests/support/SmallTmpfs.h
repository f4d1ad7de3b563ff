#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace keldar::test {

/// A tiny tmpfs mounted on a fresh folder, to write on a real full file system. Mounting needs
/// the right to mount (root or a user namespace); without it `isMounted()` is false and
/// `reason()` says why, so that the test can skip with that message. Header-only and free of Qt,
/// so that the tests of every program can use it.
class SmallTmpfs
{
public:
    explicit SmallTmpfs(const char *size = "64k")
    {
        char pattern[] = "/tmp/keldar-full-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            m_reason = std::string("cannot create a folder: ") + std::strerror(errno);
            return;
        }
        m_path = pattern;
        const std::string options = std::string("size=") + size + ",mode=0777";
        if (::mount("tmpfs", m_path.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            m_reason = "cannot mount a small tmpfs here (" + std::string(std::strerror(errno)) +
                       "); the full-disk test needs the right to mount";
            return;
        }
        m_mounted = true;
    }
    ~SmallTmpfs()
    {
        if (m_mounted) {
            ::umount2(m_path.c_str(), MNT_DETACH);
        }
        if (!m_path.empty()) {
            ::rmdir(m_path.c_str());
        }
    }
    SmallTmpfs(const SmallTmpfs &) = delete;
    SmallTmpfs &operator=(const SmallTmpfs &) = delete;

    bool isMounted() const { return m_mounted; }
    /// Makes the file system read-only (an archive, a write-protected share).
    bool remountReadOnly() const
    {
        return m_mounted &&
               ::mount("tmpfs", m_path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    const std::string &reason() const { return m_reason; }
    const std::string &path() const { return m_path; }

    /// Fills the file system to the last byte with a file named "filler" (like dd until ENOSPC).
    void fill() const
    {
        const std::string filler = m_path + "/filler";
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd < 0) {
            return;
        }
        char block[512] = {};
        for (std::size_t size = sizeof block; size > 0;) {
            if (::write(fd, block, size) < 0) {
                size /= 2;
            }
        }
        ::close(fd);
    }

private:
    std::string m_path;
    std::string m_reason;
    bool m_mounted = false;
};

} // namespace keldar::test
