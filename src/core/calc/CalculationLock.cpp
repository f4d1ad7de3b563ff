#include "core/calc/CalculationLock.h"

#include "core/shell/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace keldar::calc {

QString CalculationLock::lockFilePath(const QString &folder)
{
    return folder + QStringLiteral("/keldar-calc.lck");
}

CalculationLock::CalculationLock(const QStringList &folders)
{
    for (const QString &folder : folders) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (!canonical.isEmpty() && QFileInfo(canonical).isDir() &&
            !m_folders.contains(canonical)) {
            m_folders << canonical;
        }
    }
    std::sort(m_folders.begin(), m_folders.end());
    try {
        for (const QString &folder : m_folders) {
            const QString path = lockFilePath(folder);
            const QByteArray encoded = QFile::encodeName(path);
            // Not closed on exec: the models started meanwhile hold the lock too, so that no
            // later calculation runs beside a model that outlives this program.
            int fd = ::open(encoded.constData(), O_RDWR | O_CREAT, 0644);
            if (fd < 0 && (errno == EROFS || errno == EACCES)) {
                // A folder that cannot be written (an archived project): the lock is taken on
                // the file when there is one; without one, nothing can be written there to
                // guard, and each run says so when its old files cannot be moved.
                fd = ::open(encoded.constData(), O_RDONLY);
                if (fd < 0 && errno == ENOENT) {
                    continue;
                }
            }
            if (fd < 0) {
                throw Error(QStringLiteral("The runs in '%1' cannot be calculated: the lock file "
                                           "'%2' cannot be made (%3).")
                                .arg(QDir::toNativeSeparators(folder),
                                     QDir::toNativeSeparators(path),
                                     QString::fromLocal8Bit(std::strerror(errno))));
            }
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                const int error = errno;
                QByteArray owner(256, '\0');
                const ssize_t n = ::pread(fd, owner.data(), owner.size(), 0);
                ::close(fd);
                owner.truncate(n > 0 ? int(n) : 0);
                const QString who = QString::fromLocal8Bit(owner).simplified();
                if (error == EWOULDBLOCK) {
                    throw Error(
                        QStringLiteral("The runs in '%1' are being calculated by another program "
                                       "(%2): the lock file '%3' is held. Wait until it has "
                                       "finished.")
                            .arg(QDir::toNativeSeparators(folder),
                                 who.isEmpty() ? QStringLiteral("or by a model it started")
                                               : who,
                                 QDir::toNativeSeparators(path)));
                }
                throw Error(QStringLiteral("The runs in '%1' cannot be calculated: the lock file "
                                           "'%2' cannot be locked (%3).")
                                .arg(QDir::toNativeSeparators(folder),
                                     QDir::toNativeSeparators(path),
                                     QString::fromLocal8Bit(std::strerror(error))));
            }
            m_descriptors.push_back(fd);
            // Who holds it, for the message of a program that finds it taken.
            const QByteArray who = QStringLiteral("process %1 on %2\n")
                                       .arg(::getpid())
                                       .arg(QSysInfo::machineHostName())
                                       .toLocal8Bit();
            if ((::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR && ::ftruncate(fd, 0) == 0) {
                [[maybe_unused]] const ssize_t written = ::pwrite(fd, who.constData(), who.size(), 0);
            }
        }
    } catch (...) {
        for (const int fd : m_descriptors) {
            ::close(fd);
        }
        throw;
    }
}

CalculationLock::~CalculationLock()
{
    for (const int fd : m_descriptors) {
        ::close(fd);
    }
}

} // namespace keldar::calc
