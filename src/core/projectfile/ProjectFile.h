#pragma once

#include "core/shell/Errors.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

/// A project file (".keldar") carries one Keldar project with every scenario record its runs
/// need from one database to another. It is a database file of the scenario schema holding only
/// that project, plus a small table naming the format and program version and, when asked for,
/// a table with the runs' input and output files.
namespace keldar::projectfile {

/// The format version this program writes; it reads this one and every older one.
constexpr int formatVersion = 1;

/// The extension of project files, with its dot.
QString fileExtension();

/// Reports progress of a long export or import: `done` of `total` steps. Returns false to stop
/// (the export or import then throws keldar::Aborted and leaves nothing behind).
using Progress = std::function<bool(int done, int total)>;

/// The file is not a project file, or is damaged (cut, corrupted, another kind of database).
class NotAProjectFile : public Error
{
public:
    using Error::Error;
};

/// The file was written in a newer format than this program reads.
class NewerFormat : public Error
{
public:
    using Error::Error;
};

/// What an export wrote.
struct ExportSummary
{
    QString projectName;
    int subProjects = 0;
    int runs = 0;
    int scenarioRecords = 0; ///< locations, water bodies, substances, ... (without child rows)
    int files = 0;           ///< run files stored (with results only)
};

/// Writes the Keldar project named `projectName` with every record its runs reference, and with
/// `withResults` the input, meteo and output files of its runs, into the new file `file`. The
/// file is written under a temporary name and renamed into place, so a failure leaves no file;
/// an existing file is replaced only when the whole export succeeded. Throws keldar::Error when
/// the project does not exist or the file cannot be written.
ExportSummary exportProject(const QSqlDatabase &db, const QString &projectName,
                            const QString &file, bool withResults, const Progress &progress = {});

struct ImportOptions
{
    QString asName;         ///< the imported project's name; empty: its own or a numbered one
    QString projectsFolder; ///< the folder in which the project's folder is made
    bool dryRun = false;    ///< plan only; the database and the disk stay as they are
};

/// One scenario record of the file and what the import does with it.
struct RecordOutcome
{
    enum class Kind { Reused, Renamed, Added };
    QString table;
    QString key;    ///< the key in the file
    QString newKey; ///< the key in the database (the same unless renamed)
    Kind kind = Kind::Added;
};

/// What an import did (or, dry, would do).
struct ImportSummary
{
    QString fileProjectName; ///< the project's name in the file
    QString projectName;     ///< its name in the database
    QString projectFolder;   ///< the folder its sub-projects get
    qint64 mapId = 0;
    int subProjects = 0;
    int runs = 0;
    int files = 0;
    bool locked = false; ///< a FOCUS project
    QString fileFormatVersion, fileProgramVersion;
    std::vector<RecordOutcome> records;
    std::vector<std::pair<QString, QString>> renamedRuns; ///< RunID in the file -> new RunID
};

/// Reads the project file `file` and brings its project into the database `db`, all in one
/// transaction: a scenario record whose key exists with the same content is reused, one whose
/// key exists with other content is added under a new key ("New_" + key, cut to the column's
/// width; then "New2_" + key, ...) and every reference to it is rewritten; other records are
/// added as they are. The project gets a new number, and its name, or a numbered one when the
/// name is taken (`asName` when given, which must be free); runs whose RunID is taken get new
/// ones, their stored files renamed to match. The sub-projects' folder is
/// `projectsFolder` + "/" + the project name. Records already in the database never change.
/// Throws NotAProjectFile, NewerFormat, keldar::Error (a taken `asName`, a database or file
/// failure: nothing is changed then).
ImportSummary importProject(const QSqlDatabase &db, const QString &file,
                            const ImportOptions &options, const Progress &progress = {});

/// The import summary as lines for the terminal or a message: reused, renamed and added
/// records, renamed runs, the project's name and folder.
QStringList summaryLines(const ImportSummary &summary, bool dryRun);

} // namespace keldar::projectfile
