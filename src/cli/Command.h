#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <iosfwd>
#include <map>
#include <string>

namespace keldar::cli {

/// Exit codes of the `keldar` command.
enum ExitCode : int {
    ExitOk = 0,
    ExitError = 1,   ///< the command failed; the message is on standard error
    ExitUsage = 2,   ///< the command line was wrong
    ExitRefused = 3, ///< a check refused the run; its message is on standard error
};

/// What every command gets: its own arguments (after the command name), the global options and
/// the two output streams.
struct CommandContext
{
    QStringList args;
    QString databasePath; ///< from --database or KELDAR_DATABASE; empty: the default search
    std::ostream &out;
    std::ostream &err;
};

using CommandFunction = std::function<int(CommandContext &)>;

struct CommandInfo
{
    std::string usage;   ///< one line: "init-db [--demo] PATH"
    std::string summary; ///< what it does
    CommandFunction run;
};

/// The table of commands; files register theirs with a static `CommandRegistration`.
std::map<std::string, CommandInfo> &commandTable();

struct CommandRegistration
{
    CommandRegistration(const std::string &name, CommandInfo info)
    {
        commandTable()[name] = std::move(info);
    }
};

/// Runs the command line `args` (without the program name). Catches every error: messages go to
/// `err`, the return value is the exit code.
int runCommandLine(const QStringList &args, std::ostream &out, std::ostream &err);

/// Thrown by commands for a wrong command line; the runner prints it with the usage.
struct UsageError
{
    QString message;
};

} // namespace keldar::cli
