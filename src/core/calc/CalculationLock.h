#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace keldar::db {
class TdmKeldar;
}

namespace keldar::calc {

/// Keeps two programs from calculating the same project at once. The lock is a file beside the
/// database holding the process id of its owner; a lock left by a process that no longer runs
/// (killed, crashed) is taken over, so no lock outlives its owner. Released on destruction.
class CalculationLock
{
public:
    /// Takes the lock of the current project of tblKeldarMap. Throws keldar::Error naming the
    /// project when another program calculates it, or when the lock file cannot be made.
    explicit CalculationLock(db::TdmKeldar &dm);
    ~CalculationLock();
    CalculationLock(const CalculationLock &) = delete;
    CalculationLock &operator=(const CalculationLock &) = delete;

    /// The lock file of project `mapId` of the database at `databasePath`.
    static QString lockFilePath(const QString &databasePath, qint64 mapId);

private:
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace keldar::calc
