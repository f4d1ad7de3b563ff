#pragma once

#include <QString>
#include <set>

namespace keldar::db {
class TdmKeldar;
}

namespace keldar::records {

/// The rules a new RunID must keep: not empty, at most the width of the column, usable as a file
/// name, and not taken by another run, also not in another spelling that names the same files
/// ("2" and "000000002", or a difference in case only). Reads the RunIDs in use once.
class RunIdRules
{
public:
    explicit RunIdRules(db::TdmKeldar &dm);

    /// Throws RecordRefused (field "RunID") with the reason when `runId` cannot be a new run's.
    void check(const QString &runId) const;
    /// Counts `runId` as taken from now on.
    void reserve(const QString &runId);
    /// The first free numbered RunID after `runId` (its number plus 1, with leading zeros to at
    /// least 9 characters); after 0 when `runId` holds no number.
    QString nextAfter(const QString &runId) const;

private:
    static QString fileKey(const QString &runId);
    std::set<QString> m_taken; ///< padded file names in lower case
};

} // namespace keldar::records
