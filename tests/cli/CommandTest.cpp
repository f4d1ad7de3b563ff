/*
 * Tests the command-line entry point runCommandLine by passing it word lists and checking its exit
 * code and the text it writes to its two streams. The command probe-args is registered only in
 * this file and prints the database path, its positional arguments, the json flag and the chosen
 * style, so option parsing can be checked apart from real commands. Help and version must reach
 * standard output with ExitOk and nothing on standard error. Faulty command lines must put a
 * one-line message on standard error with ExitUsage and nothing on standard output.
 */
#include "cli/Command.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace keldar::cli;

namespace {

/// A command of the tests only: prints what the parser gave it.
const CommandRegistration probeRegistration(
    "probe-args",
    {QStringLiteral("FIRST [REST...]"),
     QStringLiteral("Prints its arguments."),
     {jsonOption(),
      {QStringLiteral("style"), QStringLiteral("A style."), QStringLiteral("STYLE")}},
     [](CommandContext &context) {
         // As the cases below show, the value is matched without regard to case (WINDOWS gives
         // windows), and an absent option gives native. Any other value ends the command with a
         // usage error that lists the allowed values.
         const QString style =
             context.choice(QStringLiteral("style"),
                            {QStringLiteral("native"), QStringLiteral("windows")},
                            QStringLiteral("native"));
         // The bool from isSet is printed as 0 or 1 because boolalpha is not set on the stream;
         // the expected lines in the tests rely on that form.
         context.out << "db=" << context.databasePath.toStdString()
                     << " args=" << context.args.join(QLatin1Char(',')).toStdString()
                     << " json=" << context.isSet(QStringLiteral("json"))
                     << " style=" << style.toStdString() << "\n";
         return int(ExitOk);
     }});

struct Outcome
{
    int code;
    std::string out, err;
};

// Captures each stream in a string of its own, so a case can compare exact text and check that the
// other stream stayed empty.
Outcome run(const QStringList &args)
{
    std::ostringstream out, err;
    const int code = runCommandLine(args, out, err);
    return {code, out.str(), err.str()};
}

// Splits on single spaces and drops empty pieces, so "" gives an empty argument list (the bare
// usage case) and no single argument can hold a space.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

TEST(CommandLine, helpAndVersionAreAnsweredOnStandardOutput)
{
    struct Case
    {
        const char *args;
        const char *expected; ///< the start of standard output
    };
    const Case cases[] = {
        {"-h", "Usage: keldar [--database PATH] COMMAND"},
        {"--help", "Usage: keldar [--database PATH] COMMAND"},
        {"help", "Usage: keldar [--database PATH] COMMAND"},
        {"--version", "keldar " KELDAR_VERSION "\n"},
        {"-V", "keldar " KELDAR_VERSION "\n"},
        {"version", "keldar " KELDAR_VERSION "\n"},
        {"help calc", "Usage: keldar calc"},
        {"calc --help", "Usage: keldar calc"},
        {"calc -h", "Usage: keldar calc"},
        {"--help calc", "Usage: keldar calc"},
        {"calc Demo --bogus -h", "Usage: keldar calc"},
        {"export --help", "Usage: keldar export [--dir DIR] [--path-style STYLE] RUNID\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome outcome = run(words(c.args));
        EXPECT_EQ(outcome.code, ExitOk);
        // rfind at position 0 looks for a match only at the very start, returning 0 for a prefix
        // and npos otherwise, so this checks that the output begins with the expected text.
        EXPECT_EQ(outcome.out.rfind(c.expected, 0), 0u) << outcome.out;
        EXPECT_EQ(outcome.err, "");
    }
    // Every help names the exit codes.
    EXPECT_NE(run(words("--help")).out.find(exitCodeHelp), std::string::npos);
    // The help of a single command also names the exit codes and the global --database option.
    EXPECT_NE(run(words("help status")).out.find(exitCodeHelp), std::string::npos);
    EXPECT_NE(run(words("help status")).out.find("--database PATH"), std::string::npos);
}

TEST(CommandLine, optionsMayStandBeforeOrAfterTheCommandAndItsArguments)
{
    // Both the "--name value" and "--name=value" forms are accepted on either side of the command.
    // In the last case "--" ends option parsing, so --x reaches the command as a positional
    // argument and no database is given.
    const struct
    {
        const char *args;
        const char *out;
    } cases[] = {
        {"--database a.db probe-args x", "db=a.db args=x json=0 style=native\n"},
        {"probe-args x --database a.db", "db=a.db args=x json=0 style=native\n"},
        {"probe-args --database=a.db x y --json", "db=a.db args=x,y json=1 style=native\n"},
        {"--database=b.db probe-args --style WINDOWS x", "db=b.db args=x json=0 style=windows\n"},
        {"probe-args --style=native -- --x", "db= args=--x json=0 style=native\n"},
    };
    // The last case passes no --database and expects an empty path, so the variable is cleared to
    // make the path come only from the arguments.
    qunsetenv("KELDAR_DATABASE");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome outcome = run(words(c.args));
        EXPECT_EQ(outcome.code, ExitOk) << outcome.err;
        EXPECT_EQ(outcome.out, c.out);
    }
}

TEST(CommandLine, wrongCommandLinesAreUsageErrorsNamingTheFault)
{
    // A fault found before the command is known is prefixed "keldar:". Once the command is known,
    // the prefix also names it, as in "keldar probe-args:".
    const struct
    {
        const char *args;
        const char *message; ///< the first line on standard error
    } cases[] = {
        {"", "Usage: keldar [--database PATH] COMMAND [OPTIONS] [ARGUMENTS]"},
        {"no-such-command", "keldar: unknown command 'no-such-command'"},
        {"help no-such-command", "keldar: unknown command 'no-such-command'"},
        {"--bogus version", "keldar: unknown option --bogus"},
        {"--database", "keldar: missing value after '--database'"},
        {"probe-args x --bogus", "keldar probe-args: unknown option --bogus"},
        {"probe-args x -q", "keldar probe-args: unknown option -q"},
        {"probe-args x --json=yes", "keldar probe-args: unexpected value after '--json'"},
        {"probe-args x --style", "keldar probe-args: missing value after '--style'"},
        {"probe-args x --style dos",
         "keldar probe-args: --style must be one of native, windows, not 'dos'"},
        {"probe-args", "keldar probe-args: FIRST is missing"},
        {"version extra", "keldar version: unexpected argument 'extra'"},
        {"status", "keldar status: PROJECTNAME is missing"},
        {"report a b", "keldar report: unexpected argument 'b'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome outcome = run(words(c.args));
        EXPECT_EQ(outcome.code, ExitUsage);
        // Only the first line is pinned as message plus newline; anything the command writes after
        // it is allowed and not checked.
        EXPECT_EQ(outcome.err.rfind(std::string(c.message) + "\n", 0), 0u) << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }
}
