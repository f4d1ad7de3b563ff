#include "cli/Command.h"
#include "core/database/DatabaseSetup.h"

#include <QDir>
#include <QFileInfo>
#include <ostream>

namespace keldar::cli {
namespace {

int runInitDb(CommandContext &context)
{
    const bool demo = context.isSet(QStringLiteral("demo"));
    const QString path = context.args.front();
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
                 {QStringLiteral("PATH"),
                  QStringLiteral("Creates a new database file with the schema and the reference "
                                 "data. Refuses an existing file."),
                  {{QStringLiteral("demo"),
                    QStringLiteral("Adds a demo project with a ditch, a pond and a stream run.")}},
                  runInitDb});

} // namespace
} // namespace keldar::cli
