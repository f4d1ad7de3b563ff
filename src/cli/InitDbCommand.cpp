/*
 * Creates a database file at the absolute form of PATH and prints that path. With --demo it also
 * picks a projects folder whose run-files folder is free, creates that folder and records this
 * database as its owner. Problems after the database exists are reported on standard error, but
 * the command still ends with success.
 */
#include "cli/CliDatabase.h"
#include "cli/Command.h"
#include "core/calc/RunFilesOwner.h"
#include "core/database/DatabaseSetup.h"
#include "core/shell/Errors.h"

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
    if (!demo) {
        db::initDatabaseFile(absolutePath, false);
        context.out << absolutePath.toStdString() << "\n";
        return ExitOk;
    }
    // Run files are named after the RunID alone: a second demo database must not share the
    // first one's folder, or each would read and overwrite the other's results.
    const QString base = db::defaultDemoProjectsFolder();
    QString projects = base;
    const QString stem = QFileInfo(absolutePath).completeBaseName();
    // Tries the default folder first, then a subfolder named after the file's stem. For
    // "/x/test.db" that is base, then base/test, then base/test-2, and so on until the run-files
    // folder is free.
    for (int n = 1; !calc::runFilesFolderIsFree(projects + QStringLiteral("/Demo/keldar")); ++n) {
        projects = base + QLatin1Char('/') + stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
    }
    db::initDatabaseFile(absolutePath, true, projects);
    context.out << absolutePath.toStdString() << "\n";
    // The demo runs can be exported and calculated at once: their run-files folder exists.
    const QString runFiles = projects + QStringLiteral("/Demo/keldar");
    if (!QDir().mkpath(runFiles)) {
        context.err << "keldar init-db: could not create the demo project folder "
                    << terminalText(runFiles).toStdString() << "\n";
        // The database already exists at this point, so a folder failure is only reported.
        return ExitOk;
    }
    try {
        // Ties the new run-files folder to this database. A failure is printed but does not stop
        // the command.
        calc::checkRunFilesOwner(runFiles, absolutePath, true);
    } catch (const Error &error) {
        context.err << "keldar init-db: " << terminalText(error.message()).toStdString() << "\n";
    }
    if (projects != base) {
        context.err << "keldar init-db: the demo project's folder is "
                    << terminalText(projects + QStringLiteral("/Demo")).toStdString()
                    << " (the usual one belongs to another database)\n";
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
