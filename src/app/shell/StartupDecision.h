#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace keldar::app {

/// What the program does at start, before any window exists.
enum class StartAction {
    /// Another copy runs for this user: ask it to show its window and end quietly.
    ActivateOtherCopy,
    /// The Mirle shell runs but did not start this copy: tell the user and end.
    RefuseWhileMirleRuns,
    /// Go on with the splash window and the main window.
    Continue,
};

/// What the start-up finds around it. The lock file of the Mirle shell is only looked at when
/// the shell runs, so it is asked for through a function.
struct StartState
{
    bool otherCopyRunning = false;
    bool mirleRunning = false;
    std::function<bool()> mirleLockFileExists;
};

/// The start-up rule: one copy per user; while the Mirle shell runs, only the copy it started
/// itself (its lock file "Mirle.lck" exists) may run.
StartAction decideStart(const StartState &state);

/// What the running copy tells a later one about itself.
struct RunningCopy
{
    QString database; ///< the database file it has open; empty while it is still starting
    QString display;  ///< the display its windows are on
};

/// What a later copy does once it has found another copy running.
struct OtherCopyOutcome
{
    bool activate = true; ///< ask the running copy to show its window
    QString message;      ///< told to the user before this copy ends; empty: end quietly
    int exitCode = 0;
};

/// The later copy's choice. `running` is the running copy's answer (nothing when it gave none);
/// `wantedDatabase` the database this copy was asked to open (--database or KELDAR_DATABASE),
/// nothing when it would take the usual one; `ownDisplay` the display this copy would use. The
/// same database (or none asked for) on the same display: the running copy comes forward,
/// quietly. Another database: the user is told that Keldar runs with its database and that only
/// one copy can run, and the running copy comes forward. Another display: the user is told
/// where Keldar runs, since its windows cannot be brought here.
OtherCopyOutcome decideOtherCopy(const std::optional<RunningCopy> &running,
                                 const std::optional<QString> &wantedDatabase,
                                 const QString &ownDisplay);

/// The plain message shown when the Mirle shell runs without having started this copy.
QString mirleRunningMessage();

/// The name under which the Mirle shell can be reached while it runs.
QString mirleServerName();

/// The file of another database named on the command line (`--database PATH`) or, failing that,
/// in the environment variable KELDAR_DATABASE; nothing when neither names one.
struct StartOptions
{
    std::optional<QString> database;
    /// Set when the command line is wrong; the message says why.
    QString error;
    bool showHelp = false;
    bool showVersion = false;
};

/// Reads the command line (arguments including the program name) and the value of
/// KELDAR_DATABASE (empty when unset).
StartOptions parseStartOptions(const QStringList &arguments, const QString &databaseVariable);

/// The usage text of the command line.
QString startUsage();

} // namespace keldar::app
