/*
 * Start-up decisions kept apart from windows, sockets and files, so each can be worked out from
 * plain values. `decideStart` turns what the start-up found (another copy, the Mirle shell and its
 * lock file) into one `StartAction`. `decideOtherCopy` turns a running copy's answer into a
 * message, an exit code and whether to activate that copy. `parseStartOptions` reads the command
 * line over the value of KELDAR_DATABASE. The functions only compute; the caller gathers the state
 * and acts on what they return.
 */
#include "app/shell/StartupDecision.h"

#include <QDir>
#include <QFileInfo>

namespace keldar::app {

StartAction decideStart(const StartState &state)
{
    // Another copy is checked before the Mirle shell, so a second copy never goes on even when the
    // shell started it.
    if (state.otherCopyRunning) {
        return StartAction::ActivateOtherCopy;
    }
    if (state.mirleRunning) {
        // The lock-file function runs only here, once the shell is known to run. An empty
        // std::function counts as "no lock file" instead of throwing bad_function_call.
        const bool startedByMirle = state.mirleLockFileExists && state.mirleLockFileExists();
        return startedByMirle ? StartAction::Continue : StartAction::RefuseWhileMirleRuns;
    }
    return StartAction::Continue;
}

namespace {

/// The file a path names, as far as it can be told: the canonical path of an existing file.
QString fileIdentity(const QString &path)
{
    // canonicalFilePath is empty for a file that does not exist. The fallback cleans the absolute
    // path by text, so "d/../db.sqlite" and "db.sqlite" still compare equal.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

OtherCopyOutcome decideOtherCopy(const std::optional<RunningCopy> &running,
                                 const std::optional<QString> &wantedDatabase,
                                 const QString &ownDisplay)
{
    OtherCopyOutcome outcome;
    const QString onlyOne = QStringLiteral("Only one copy of Keldar can run at a time");
    // No answer, or a copy still starting: a copy that asked for no database keeps the default
    // outcome (activate, no message, exit code 0). One that asked for a database gets a message
    // and exit code 1, and activate stays true.
    if (!running || running->database.isEmpty()) {
        // A copy that is still starting (or too old to answer) cannot say what it opens.
        if (wantedDatabase) {
            outcome.message = QStringLiteral("Keldar is already running.\n\n") + onlyOne +
                              QStringLiteral(": close it first to open %1.").arg(*wantedDatabase);
            outcome.exitCode = 1;
        }
        return outcome;
    }
    // The paths are compared by file identity, so a relative and an absolute path to the same file
    // name the same database. When no database was asked for, it never counts as another one.
    const bool otherDatabase =
        wantedDatabase && fileIdentity(*wantedDatabase) != fileIdentity(running->database);
    // An empty display in the answer counts as this copy's own display.
    const bool otherDisplay = !running->display.isEmpty() && running->display != ownDisplay;
    // Same database on the same display: the default outcome, so the running copy comes forward
    // and this one ends quietly with 0.
    if (!otherDatabase && !otherDisplay) {
        return outcome;
    }
    outcome.exitCode = 1;
    outcome.message = QStringLiteral("Keldar is already running with database %1").arg(running->database);
    if (otherDisplay) {
        outcome.activate = false; // its windows cannot be brought to this display
        outcome.message += QStringLiteral(" on display %1").arg(running->display);
    }
    outcome.message += QStringLiteral(".\n\n") + onlyOne;
    // On another display with the same database the text ends "...with database /d/a.db on display
    // :1.\n\nOnly one copy of Keldar can run at a time: use it there, or close it first to use
    // Keldar here."
    outcome.message += otherDatabase
                           ? QStringLiteral(": close it first to open %1.").arg(*wantedDatabase)
                           : QStringLiteral(": use it there, or close it first to use Keldar "
                                            "here.");
    return outcome;
}

QString mirleRunningMessage()
{
    return QStringLiteral(
        "MIRLE is already running. First exit MIRLE or start KELDAR from MIRLE shell.");
}

QString mirleServerName()
{
    return QStringLiteral("Mirle_gui");
}

StartOptions parseStartOptions(const QStringList &arguments, const QString &databaseVariable)
{
    StartOptions options;
    if (!databaseVariable.isEmpty()) {
        options.database = databaseVariable;
    }
    // Parsing starts at 1 to skip the program name. --database is set after the variable, so it
    // overrides it, and a later --database replaces an earlier one. The first error returns at
    // once, with the options read so far.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            options.showHelp = true;
        } else if (argument == QLatin1String("--version")) {
            options.showVersion = true;
        } else if (argument == QLatin1String("--database")) {
            // A missing or empty value is an error. A value that starts with "-" is still taken as
            // the path.
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                options.error =
                    QStringLiteral("The option --database needs the path of a database file.");
                return options;
            }
            options.database = arguments[++i];
        } else if (argument.startsWith(QLatin1String("--database="))) {
            // 11 is the length of "--database=", so "--database=/x.db" gives "/x.db".
            const QString path = argument.mid(11);
            if (path.isEmpty()) {
                options.error =
                    QStringLiteral("The option --database needs the path of a database file.");
                return options;
            }
            options.database = path;
        } else {
            // Anything else is an error, a bare path included.
            options.error = QStringLiteral("Unknown argument: %1").arg(argument);
            return options;
        }
    }
    return options;
}

QString startUsage()
{
    return QStringLiteral("Usage: keldar_gui [--database PATH]\n"
                          "\n"
                          "  --database PATH  use this database file instead of the one in the\n"
                          "                   program's Data folder (also: KELDAR_DATABASE)\n"
                          "  --version        show the version and end\n"
                          "  --help           show this text and end\n");
}

} // namespace keldar::app
