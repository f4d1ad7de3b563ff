#pragma once

#include "cli/Command.h"
#include "core/database/Clock.h"
#include "core/records/RecordStore.h"
#include "core/runs/RunFiles.h"

#include <functional>
#include <memory>

namespace keldar::db {
class EditRules;
class TdmKeldar;
} // namespace keldar::db

namespace keldar::cli {

/// The database module with the windows' editing rules and the model's ranges, as the record
/// commands use it; the rules' messages are kept in `log`.
class RecordSession
{
public:
    explicit RecordSession(CommandContext &context);
    ~RecordSession();

    /// False (after the messages) when there is no database.
    bool isOpen() const { return m_dm != nullptr; }
    db::TdmKeldar &dm() { return *m_dm; }
    records::MessageLog &log() { return m_log; }
    const db::Clock &clock() const { return m_clock; }

    /// Prints the messages the rules showed (not yet printed) on standard error, but `except`.
    void flushMessages(const QString &except = {});

    /// Runs `work` and turns its outcome into the exit code: a refusal is printed with the
    /// field it concerns (exit 3), a request naming no record or field with the usage (exit 2).
    int run(const std::function<void()> &work);

private:
    CommandContext &m_context;
    records::MessageLog m_log;
    runs::TrashRecycler m_recycler;
    db::SystemClock m_clock;
    std::unique_ptr<db::EditRules> m_rules; // declared before the module: the module goes first
    std::unique_ptr<db::TdmKeldar> m_dm;
    qsizetype m_printed = 0;
};

/// The kind named on the command line; a UsageError listing the kinds otherwise.
const records::RecordKind &kindArgument(const QString &name);

} // namespace keldar::cli
