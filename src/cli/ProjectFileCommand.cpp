// `keldar project-export` and `keldar project-import`: a project with its scenario records (and,
// when asked, its run files) in one file, and back into a database.

#include "cli/CliDatabase.h"
#include "cli/Command.h"
#include "core/database/TdmKeldar.h"
#include "core/projectfile/ProjectFile.h"

#include <QFileInfo>
#include <ostream>

namespace keldar::cli {
namespace {

int exportProject(CommandContext &context)
{
    // The project name comes first and the path of the project file second; they are read by
    // position.
    const QString projectName = context.args.at(0);
    const QString file = context.args.at(1);
    // An empty FILE is refused as a usage error before the database is opened.
    if (file.isEmpty()) {
        throw UsageError{QStringLiteral("the name of the project file is missing")};
    }
    StderrPrompter prompter(context.err, context.prefix());
    const std::unique_ptr<db::TdmKeldar> dm = openDatabase(context, prompter);
    // A null module means the database could not be opened; the prompter writes any message to
    // context.err, and the command only returns ExitError.
    if (!dm) {
        return int(ExitError);
    }
    // The flag --with-results is passed on as a bool and decides whether run files go into the
    // file as well.
    const projectfile::ExportSummary summary =
        projectfile::exportProject(dm->database(), projectName, file,
                                   context.isSet(QStringLiteral("with-results")));
    // Standard output gets only the file's path, made absolute against the current directory; the
    // counts go to standard error after the command prefix.
    context.out << QFileInfo(file).absoluteFilePath().toStdString() << "\n";
    context.err << context.prefix() << "project '" << summary.projectName.toStdString()
                << "': " << summary.runs << " runs, " << summary.subProjects << " sub-projects, "
                << summary.scenarioRecords << " scenario records, " << summary.files
                << " run files\n";
    return int(ExitOk);
}

// Every option is read and checked before the database is opened, so a bare --as fails without
// touching the database.
int importProject(CommandContext &context)
{
    projectfile::ImportOptions options;
    options.asName = context.value(QStringLiteral("as"));
    // isSet tells an --as given with an empty value from an --as not given, which value() alone
    // does not.
    if (context.isSet(QStringLiteral("as")) && options.asName.isEmpty()) {
        throw UsageError{QStringLiteral("--as needs a project name")};
    }
    options.dryRun = context.isSet(QStringLiteral("dry-run"));
    options.projectsFolder = context.value(QStringLiteral("folder"));
    StderrPrompter prompter(context.err, context.prefix());
    const std::unique_ptr<db::TdmKeldar> dm = openDatabase(context, prompter);
    if (!dm) {
        return int(ExitError);
    }
    // The default folder comes from the opened database's state, so this step has to follow
    // openDatabase; a folder that is given is made absolute against the current directory.
    if (options.projectsFolder.isEmpty()) {
        options.projectsFolder = dm->state().defaultProjectFolder;
    } else {
        options.projectsFolder = QFileInfo(options.projectsFolder).absoluteFilePath();
    }
    // Only the two file-format exceptions are caught, mapped to exit codes 2 and 3 as the help
    // text states; any other exception leaves this function.
    try {
        const projectfile::ImportSummary summary =
            projectfile::importProject(dm->database(), context.args.front(), options);
        // dryRun is handed to summaryLines as well as to the import itself.
        for (const QString &line : projectfile::summaryLines(summary, options.dryRun)) {
            context.out << line.toStdString() << "\n";
        }
    } catch (const projectfile::NotAProjectFile &e) {
        context.err << context.prefix() << e.what() << "\n";
        return 2;
    } catch (const projectfile::NewerFormat &e) {
        context.err << context.prefix() << e.what() << "\n";
        return 3;
    }
    return int(ExitOk);
}

// A namespace-scope object: it is built before main and hands CommandRegistration the command
// name, argument synopsis, help text, options and handler.
const CommandRegistration exportRegistration(
    "project-export",
    {QStringLiteral("PROJECT FILE"),
     QStringLiteral("Writes the project named PROJECT with everything its runs need (locations, "
                    "water bodies, hydrology, sediments, substances, meteo stations, application "
                    "schemes) into the project file FILE (\".keldar\"), replacing it; prints its "
                    "path."),
     {{QStringLiteral("with-results"),
       QStringLiteral("Stores the runs' input, meteo and output files in the file as well.")}},
     exportProject});

// A third string in an option entry names the option's value, as for --as and --folder; --dry-run
// has none and is only tested with isSet.
const CommandRegistration importRegistration(
    "project-import",
    {QStringLiteral("FILE"),
     QStringLiteral("Brings the project of the project file FILE into the database, in one "
                    "transaction: identical records are reused, records whose key the database "
                    "holds with other content are added under a new key (\"New_\" + key), taken "
                    "RunIDs get new ones; nothing in the database changes. Prints what was "
                    "reused, renamed and added. Exit code 2 for a file that is not a project "
                    "file, 3 for one of a newer format version."),
     {{QStringLiteral("as"), QStringLiteral("Imports the project under NAME (which must be free)."),
       QStringLiteral("NAME")},
      {QStringLiteral("dry-run"),
       QStringLiteral("Only prints what would be reused, renamed and added.")},
      {QStringLiteral("folder"),
       QStringLiteral("Makes the project's folder in DIR (default: the default project folder)."),
       QStringLiteral("DIR")}},
     importProject});

} // namespace
} // namespace keldar::cli
