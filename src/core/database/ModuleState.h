#pragma once

#include <QString>

namespace keldar::db {

/// The state the database module keeps for the whole program run.
class ModuleState
{
public:
    ModuleState();

    /// Full path of the database file in use.
    QString databasePath;
    /// Copy of the Focus mark of the open project.
    bool focusProjectOpen = false;
    /// True between the start of a run insert and its completion.
    bool runInsertPending = false;
    /// Re-entrance guard of the segment-count check.
    bool segmentCheckBusy = false;
    /// Water-body code of a location link before it is edited.
    QString previousWaterBody;
    /// Parent folder for new project folders, with a trailing '/'.
    QString defaultProjectFolder;
    /// ProjectID of the run being deleted.
    int deletedRunProjectId = 0;
    /// The user has confirmed a delete of several records with one question: the rules do not
    /// ask for each (they still refuse locked records and records in use).
    bool deleteConfirmed = false;

    /// Whether the record-protection checks and confirmation questions run.
    bool guardsActive() const { return m_guardSuspensions == 0; }
    /// Switches the guards off until the matching `ResumeGuards`; nests. Prefer `GuardSuspension`.
    void SuspendGuards() { ++m_guardSuspensions; }
    void ResumeGuards()
    {
        if (m_guardSuspensions > 0) {
            --m_guardSuspensions;
        }
    }

private:
    int m_guardSuspensions = 0;
};

/// Switches the guards off for the life of the scope, and on again also when it ends by an error.
class GuardSuspension
{
public:
    explicit GuardSuspension(ModuleState &state) : m_state(state) { m_state.SuspendGuards(); }
    ~GuardSuspension() { m_state.ResumeGuards(); }
    GuardSuspension(const GuardSuspension &) = delete;
    GuardSuspension &operator=(const GuardSuspension &) = delete;

private:
    ModuleState &m_state;
};

/// Sets a flag of the module state for the life of the scope and restores its earlier value.
class FlagScope
{
public:
    FlagScope(bool &flag, bool value = true) : m_flag(flag), m_old(flag) { m_flag = value; }
    ~FlagScope() { m_flag = m_old; }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    bool &m_flag;
    bool m_old;
};

} // namespace keldar::db
