/*
 * Parses and dispatches the `keldar` command line. `runCommandLine` reads the global options that
 * come before the command name and takes the database path from KELDAR_DATABASE or `--database`.
 * It finds the command in the table that static `CommandRegistration` objects fill, and passes the
 * remaining words to `runCommand`. `runCommand` builds a QCommandLineParser from the command's
 * options plus `--database` and `--help`, checks the positional count and calls the command. A
 * UsageError becomes exit code 2, Aborted becomes 3 and any other std::exception becomes 1. The
 * help and usage texts are built from the same table.
 */
#include "cli/Command.h"

#include "core/shell/Errors.h"

#include <QProcessEnvironment>

#include <ostream>

namespace keldar::cli {

const char *const exitCodeHelp =
    "Exit codes: 0 done, 1 failed, 2 wrong command line, 3 refused by a check.\n";

std::map<std::string, CommandInfo> &commandTable()
{
    // A function-local static is built on first use, so registrations made during the static
    // initialisation of other files always find the table ready.
    static std::map<std::string, CommandInfo> table;
    return table;
}

QCommandLineOption jsonOption(const QString &what)
{
    return {QStringLiteral("json"), QStringLiteral("Prints %1 as JSON.").arg(what)};
}

QString CommandContext::choice(const QString &option, const QStringList &allowed,
                               const QString &fallback) const
{
    if (!parser.isSet(option)) {
        return fallback;
    }
    const QString given = parser.value(option);
    for (const QString &item : allowed) {
        // The match ignores case, but the list's spelling is returned, so "WINDOWS" yields
        // "windows".
        if (item.compare(given, Qt::CaseInsensitive) == 0) {
            return item;
        }
    }
    throw UsageError{QStringLiteral("--%1 must be one of %2, not '%3'")
                         .arg(option, allowed.join(QStringLiteral(", ")), given)};
}

namespace {

const QString databaseName = QStringLiteral("database");
const QString helpName = QStringLiteral("help");

QCommandLineOption databaseOption()
{
    return {databaseName,
            QStringLiteral("The database file (default: KELDAR_DATABASE, else "
                           "Data/MIRLE_db.sqlite above or beside the program)."),
            QStringLiteral("PATH")};
}

QCommandLineOption helpOption()
{
    return {{QStringLiteral("h"), helpName}, QStringLiteral("Shows this help.")};
}

/// `text` broken into lines of at most `width` characters, each after `indent` blanks; line
/// breaks in `text` are kept.
std::string wrapped(const QString &text, int indent, int width = 100)
{
    std::string result;
    const QString margin(indent, QLatin1Char(' '));
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString &word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // A word goes to a new line when the margin, the line, one blank and the word pass
            // `width`. With indent 6, a 90-character line and a 5-character word: 6 + 90 + 1 + 5 =
            // 102 > 100, so the line is written out first. A word longer than the width still
            // stands alone on its own line.
            if (!line.isEmpty() && indent + line.size() + 1 + word.size() > width) {
                result += (margin + line).toStdString() + "\n";
                line.clear();
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        // An empty paragraph still gives one line holding only the margin, so blank lines in
        // `text` survive.
        result += (margin + line).toStdString() + "\n";
    }
    return result;
}

void printOptions(std::ostream &out, const QList<QCommandLineOption> &options)
{
    std::vector<std::pair<QString, QString>> rows;
    qsizetype width = 0;
    for (const QCommandLineOption &option : options) {
        QStringList names;
        for (const QString &name : option.names()) {
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        }
        QString left = names.join(QStringLiteral(", "));
        if (!option.valueName().isEmpty()) {
            left += QLatin1Char(' ') + option.valueName();
        }
        // `width` is the widest left column, so all descriptions start in the same column.
        width = std::max(width, left.size());
        rows.emplace_back(left, option.description());
    }
    for (const auto &[left, description] : rows) {
        // `wrapped` indents every line by width + 4, the first one included. The first line's
        // margin is then cut off because the two leading blanks plus the left column padded to
        // width + 2 already fill those width + 4 characters. With width 10: 2 + 12 = 14
        // characters, and substr(14) drops the 14 margin blanks.
        const std::string text = wrapped(description, int(width) + 4);
        out << "  " << left.leftJustified(width + 2).toStdString()
            << text.substr(std::size_t(width) + 4);
    }
}

/// "calc [--json] PROJECT [RUNID...]"
std::string synopsis(const std::string &name, const CommandInfo &info)
{
    std::string line = name;
    for (const QCommandLineOption &option : info.options) {
        // The last name is used, which for options written as {"h", "help"} is the long one.
        line += " [--" + option.names().back().toStdString() +
                (option.valueName().isEmpty() ? "" : " " + option.valueName().toStdString()) + "]";
    }
    return line + (info.arguments.isEmpty() ? "" : " " + info.arguments.toStdString());
}

std::string usageLine(const std::string &name, const CommandInfo &info)
{
    return "Usage: keldar " + synopsis(name, info) + "\n";
}

void printUsage(std::ostream &out)
{
    out << "Usage: keldar [--database PATH] COMMAND [OPTIONS] [ARGUMENTS]\n"
           "       keldar help COMMAND | COMMAND --help\n"
           "       keldar --version\n\nCommands:\n";
    // The std::map keeps the commands in name order, so the list is alphabetical.
    for (const auto &[name, info] : commandTable()) {
        out << "  " << synopsis(name, info) << "\n" << wrapped(info.summary, 6);
    }
    out << "\nOptions of every command:\n";
    printOptions(out, {databaseOption(), helpOption(),
                       QCommandLineOption({QStringLiteral("V"), QStringLiteral("version")},
                                          QStringLiteral("Prints the version."))});
    out << "\n" << exitCodeHelp;
}

void printCommandHelp(std::ostream &out, const std::string &name, const CommandInfo &info)
{
    out << usageLine(name, info) << "\n" << wrapped(info.summary, 0) << "\nOptions:\n";
    printOptions(out, info.options + QList<QCommandLineOption>{databaseOption(), helpOption()});
    out << "\n" << exitCodeHelp;
}

/// Checks the number of positional arguments against the command's "A [B] C..." form.
void checkArgumentCount(const CommandInfo &info, const QStringList &given)
{
    qsizetype needed = 0;
    qsizetype most = 0;
    bool unlimited = false;
    QStringList names;
    for (const QString &word : info.arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // "[RUNID...]" is optional and unlimited. For "PROJECT [RUNID...]" this gives needed 1,
        // most 2 and unlimited true.
        const bool optional = word.startsWith(QLatin1Char('['));
        unlimited = unlimited || word.contains(QLatin1String("..."));
        ++most;
        if (!optional) {
            ++needed;
            names << word;
        }
    }
    if (given.size() < needed) {
        // `names` holds only the required words, and given.size() < needed keeps the index inside
        // it. With no arguments for "PROJECT [RUNID...]" the message is "PROJECT is missing".
        throw UsageError{names[given.size()] + QStringLiteral(" is missing")};
    }
    if (!unlimited && given.size() > most) {
        // given[most] is the first word past the allowed count. For "RUNID", two arguments name
        // the second one.
        throw UsageError{QStringLiteral("unexpected argument '%1'").arg(given[most])};
    }
}

/// The error of a failed parse, in the form of our other messages.
QString parseError(const QCommandLineParser &parser)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const QString &name = unknown.front();
        // The dash count is chosen from the name's length, as in the option help: one letter gets
        // "-", longer names get "--".
        return QStringLiteral("unknown option ") +
               (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    }
    QString text = parser.errorText();
    // The parser's sentence is trimmed of its final period and started in lower case, so it reads
    // well after the "keldar NAME: " prefix.
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    if (!text.isEmpty()) {
        text[0] = text[0].toLower();
    }
    return text;
}

std::string safeText(const char *text)
{
    // `what()` is read in the local 8-bit encoding and written back in it after escaping.
    return escapeControlCharacters(QString::fromLocal8Bit(text)).toLocal8Bit().toStdString();
}

int runCommand(const std::string &name, const CommandInfo &info, const QStringList &args,
               QString database, std::ostream &out, std::ostream &err)
{
    QCommandLineParser parser;
    // Single-dash words are read as long options, so "-json" means "--json" rather than the
    // letters j, s, o, n.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(info.options);
    parser.addOption(databaseOption());
    parser.addOption(helpOption());
    // The context exists before parsing so that the catch blocks below can use its prefix.
    CommandContext context{{}, {}, out, err, parser, name};
    try {
        // QCommandLineParser skips the first word as the program name, hence the leading "keldar".
        const bool parsed = parser.parse(QStringList{QStringLiteral("keldar")} + args);
        // Help is checked before the parse result, so "--help" still prints help next to a wrong
        // option.
        if (parser.isSet(helpName)) {
            printCommandHelp(out, name, info);
            return ExitOk;
        }
        if (!parsed) {
            throw UsageError{parseError(parser)};
        }
        context.args = parser.positionalArguments();
        checkArgumentCount(info, context.args);
        // A `--database` after the command overrides the global one and the environment variable.
        context.databasePath = parser.isSet(databaseName) ? parser.value(databaseName) : database;
        return info.run(context);
    } catch (const UsageError &e) {
        err << context.prefix() << escapeControlCharacters(e.message).toStdString() << "\n"
            << usageLine(name, info) << "Try 'keldar " << name << " --help'.\n";
        return ExitUsage;
    } catch (const keldar::Aborted &) {
        // Exit code 3 with no message printed here.
        return ExitRefused;
    } catch (const std::exception &e) {
        err << context.prefix() << safeText(e.what()) << "\n";
        return ExitError;
    }
}

int usageError(std::ostream &err, const QString &message)
{
    err << "keldar: " << escapeControlCharacters(message).toStdString()
        << "\nTry 'keldar --help'.\n";
    return ExitUsage;
}

} // namespace

QString escapeControlCharacters(const QString &text)
{
    QString safe;
    safe.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // C0 control characters except line feed and tab, and DEL with the C1 range 0x7f to 0x9f,
        // become "\x" plus two hex digits. ESC (0x1b) becomes "\x1b".
        if ((u < 0x20 && u != u'\n' && u != u'\t') || (u >= 0x7f && u < 0xa0)) {
            safe += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        } else {
            safe += c;
        }
    }
    return safe;
}

int runCommandLine(const QStringList &args, std::ostream &out, std::ostream &err)
{
    // The environment variable is read first, so a global `--database` given below replaces it.
    QString database =
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("KELDAR_DATABASE"));
    bool help = false;
    qsizetype at = 0;
    // The global options before the command.
    for (; at < args.size(); ++at) {
        const QString &arg = args[at];
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            help = true;
        } else if (arg == QLatin1String("-V") || arg == QLatin1String("--version")) {
            out << "keldar " KELDAR_VERSION "\n";
            return ExitOk;
        } else if (arg == QLatin1String("--database")) {
            if (++at == args.size()) {
                return usageError(err, QStringLiteral("missing value after '--database'"));
            }
            database = args[at];
        } else if (arg.startsWith(QLatin1String("--database="))) {
            // 11 is the length of "--database="; "--database=" with nothing after it gives an
            // empty path.
            database = arg.mid(11);
        } else if (arg == QLatin1String("--")) {
            ++at;
            break;
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            return usageError(err, QStringLiteral("unknown option ") + arg);
        } else {
            break;
        }
    }
    // With no command, help goes to standard output with exit 0. Otherwise the usage goes to
    // standard error as a usage error.
    if (at == args.size()) {
        if (help) {
            printUsage(out);
            return ExitOk;
        }
        printUsage(err);
        return ExitUsage;
    }
    std::string name = args[at].toStdString();
    QStringList rest = args.mid(at + 1);
    // "help calc" is run as "calc --help"; any words after the command name are dropped.
    if (name == "help") {
        if (rest.isEmpty()) {
            printUsage(out);
            return ExitOk;
        }
        name = rest.front().toStdString();
        rest = {QStringLiteral("--help")};
    } else if (help) {
        // A global -h/--help before a command asks for that command's help, and its other words
        // are dropped.
        rest = {QStringLiteral("--help")};
    }
    const auto found = commandTable().find(name);
    if (found == commandTable().end()) {
        return usageError(err, QStringLiteral("unknown command '%1'").arg(QString::fromStdString(name)));
    }
    return runCommand(name, found->second, rest, database, out, err);
}

} // namespace keldar::cli
