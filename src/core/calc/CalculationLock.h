#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace keldar::calc {

/// Keeps two calculations from working in the same run-files folder at once, whichever database,
/// project or link to the folder they come through. Each folder (taken by its canonical path) has
/// a lock file; the lock is the system's lock on that open file, which ends with the last process
/// that holds it: a calculation that is killed leaves no lock behind, and a model it started keeps
/// the lock as long as it runs. A lock file whose owner cannot be read (empty after a power loss)
/// or has gone is simply taken over. Released on destruction.
class CalculationLock
{
public:
    /// Takes the locks of `folders` (missing folders are skipped: the calculation reports them).
    /// Throws keldar::Error naming the lock file when another program holds one, or when one
    /// cannot be made.
    explicit CalculationLock(const QStringList &folders);
    ~CalculationLock();
    CalculationLock(const CalculationLock &) = delete;
    CalculationLock &operator=(const CalculationLock &) = delete;

    /// The lock file in a run-files folder.
    static QString lockFilePath(const QString &folder);

    /// The folders locked, by their canonical paths, each once.
    const QStringList &folders() const { return m_folders; }

private:
    QStringList m_folders;
    std::vector<int> m_descriptors;
};

} // namespace keldar::calc
