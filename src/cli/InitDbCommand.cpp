#include "cli/Command.h"
#include "core/database/DatabaseSetup.h"

#include <QDir>
#include <QFileInfo>
#include <ostream>

namespace keldar::cli {
namespace {

int runInitDb(CommandContext &context)
{
    bool demo = false;
    bool optionsEnded = false;
    QString path;
    for (const QString &arg : context.args) {
        if (!optionsEnded && arg == QLatin1String("--demo")) {
            demo = true;
        } else if (!optionsEnded && arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            throw UsageError{QStringLiteral("unknown option %1").arg(arg)};
        } else if (path.isEmpty()) {
            path = arg;
        } else {
            throw UsageError{QStringLiteral("only one database file can be made at a time")};
        }
    }
    if (path.isEmpty()) {
        throw UsageError{QStringLiteral("the path of the new database file is missing")};
    }
    const QString absolutePath = QFileInfo(path).absoluteFilePath();
    db::initDatabaseFile(absolutePath, demo);
    context.out << absolutePath.toStdString() << "\n";
    if (demo) {
        // The demo runs can be exported and calculated at once: their run-files folder exists.
        const QString runFiles = db::defaultDemoProjectsFolder() + QStringLiteral("/Demo/keldar");
        if (!QDir().mkpath(runFiles)) {
            context.err << "keldar init-db: could not create the demo project folder "
                        << runFiles.toStdString() << "\n";
        }
    }
    return ExitOk;
}

const CommandRegistration
    registration("init-db",
                 {"init-db [--demo] PATH",
                  "Creates a new database file with the schema and the reference data; with --demo "
                  "also a demo project with a ditch, a pond and a stream run. Refuses an existing "
                  "file.",
                  runInitDb});

} // namespace
} // namespace keldar::cli
