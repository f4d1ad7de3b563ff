#include "cli/Command.h"

#include "core/shell/Errors.h"

#include <QProcessEnvironment>

#include <ostream>

namespace keldar::cli {

std::map<std::string, CommandInfo> &commandTable()
{
    static std::map<std::string, CommandInfo> table;
    return table;
}

namespace {

void printUsage(std::ostream &out)
{
    out << "Usage: keldar [--database PATH] COMMAND [ARGS]\n\nCommands:\n";
    for (const auto &[name, info] : commandTable()) {
        out << "  " << info.usage << "\n      " << info.summary << "\n";
    }
    out << "\nExit codes: 0 done, 1 failed, 2 wrong command line, 3 refused by a check.\n";
}

} // namespace

int runCommandLine(const QStringList &args, std::ostream &out, std::ostream &err)
{
    QStringList rest = args;
    QString database = QProcessEnvironment::systemEnvironment().value(QStringLiteral("KELDAR_DATABASE"));
    while (!rest.isEmpty() && rest.front().startsWith(QLatin1String("--"))) {
        const QString option = rest.takeFirst();
        if (option == QLatin1String("--help")) {
            printUsage(out);
            return ExitOk;
        }
        if (option == QLatin1String("--database") && !rest.isEmpty()) {
            database = rest.takeFirst();
        } else if (option.startsWith(QLatin1String("--database="))) {
            database = option.mid(11);
        } else {
            err << "keldar: unknown option " << option.toStdString() << "\n";
            printUsage(err);
            return ExitUsage;
        }
    }
    if (rest.isEmpty()) {
        printUsage(err);
        return ExitUsage;
    }
    const std::string name = rest.takeFirst().toStdString();
    const auto found = commandTable().find(name);
    if (found == commandTable().end()) {
        err << "keldar: unknown command '" << name << "'\n";
        printUsage(err);
        return ExitUsage;
    }
    CommandContext context{rest, database, out, err};
    try {
        return found->second.run(context);
    } catch (const UsageError &e) {
        err << "keldar " << name << ": " << e.message.toStdString() << "\n"
            << "Usage: keldar " << found->second.usage << "\n";
        return ExitUsage;
    } catch (const keldar::Aborted &) {
        return ExitRefused;
    } catch (const std::exception &e) {
        err << "keldar " << name << ": " << e.what() << "\n";
        return ExitError;
    }
}

} // namespace keldar::cli
