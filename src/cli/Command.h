#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <iosfwd>
#include <map>
#include <string>

namespace keldar::cli {

/// Exit codes of `keldar` (qvr-cli and keldar_focus use the same first four).
enum ExitCode : int {
    ExitOk = 0,
    ExitError = 1,   ///< the command failed; the message is on standard error
    ExitUsage = 2,   ///< the command line was wrong
    ExitRefused = 3, ///< a check refused the run; its message is on standard error
};

/// The exit-code lines every help text ends with.
extern const char *const exitCodeHelp;

/// Thrown by commands for a wrong command line; the runner prints it with the usage.
struct UsageError
{
    QString message;
};

/// What every command gets: its positional arguments, its parsed options, the global options and
/// the two output streams.
struct CommandContext
{
    QStringList args;     ///< the positional arguments, options taken out
    QString databasePath; ///< from --database or KELDAR_DATABASE; empty: the default search
    std::ostream &out;
    std::ostream &err;
    const QCommandLineParser &parser;
    std::string name; ///< the command's name, "calc"

    bool isSet(const QString &option) const { return parser.isSet(option); }
    QString value(const QString &option) const { return parser.value(option); }
    /// The option's value, which must be one of `allowed` (compared without case); `fallback`
    /// when the option is not given. A value outside the list is a usage error naming the option.
    QString choice(const QString &option, const QStringList &allowed,
                   const QString &fallback) const;
    /// "keldar calc: ", the prefix of every message of the command.
    std::string prefix() const { return "keldar " + name + ": "; }
};

using CommandFunction = std::function<int(CommandContext &)>;

/// A command: declared once, the runner parses and checks its command line and prints its help.
///
///     const CommandRegistration registration("calc", {
///         "PROJECT [RUNID...]", "Calculates the runs of a project.",
///         {{QStringLiteral("json"), QStringLiteral("Prints the outcome as JSON.")}},
///         calculate});
///
/// Positional arguments in `arguments`: "NAME" is needed, "[NAME]" may be left out and "NAME..."
/// or "[NAME...]" takes any number; the runner checks their count. Options take a value when
/// their QCommandLineOption names one.
struct CommandInfo
{
    QString arguments; ///< "PROJECT [RUNID...]"
    QString summary;   ///< what it does: the first lines of its help
    QList<QCommandLineOption> options;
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

/// `--json`, the machine-readable output of several commands.
QCommandLineOption jsonOption(const QString &what = QStringLiteral("the result"));

/// Runs the command line `args` (without the program name). Catches every error: messages go to
/// `err`, the return value is the exit code.
/// `text` safe for a terminal: control characters other than line feed and tab (escape
/// sequences from a project name, a file or another program's output) are shown as "\x1b"
/// and the like instead of acting on the terminal.
QString escapeControlCharacters(const QString &text);

int runCommandLine(const QStringList &args, std::ostream &out, std::ostream &err);

} // namespace keldar::cli
