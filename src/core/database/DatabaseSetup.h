#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QSqlDatabase;

namespace keldar::db {

/// Makes the database scripts compiled into the core library available as resources
/// (":/keldar/database/schema.sql", "reference.sql", "demo.sql"). Safe to call more than once;
/// the functions below call it themselves.
void initDatabaseResources();

/// Splits an SQL script into statements at the ';' that end them. A ';' inside a string literal,
/// a quoted name or a comment does not split; comments are dropped, empty statements skipped.
QStringList splitSqlStatements(const QString &script);

/// Runs every statement of `script` on the open database `db`, all or nothing: on the first
/// failing statement the script's changes are undone and a DbError naming `what` and the
/// statement is thrown. Transaction statements of the script itself (BEGIN, COMMIT, END,
/// ROLLBACK) are left out, so a script runs the same inside an outer transaction.
void executeScript(QSqlDatabase &db, const QString &script, const QString &what);

/// Creates every table of the scenario database (schema.sql) in the open database.
void createSchema(QSqlDatabase &db);
/// Adds the indexes of schema.sql that an existing database lacks (older files were made
/// without them). Returns false, leaving the database as it was, when they cannot be written
/// (a read-only or locked file); the program works without them, only more slowly.
bool ensureIndexes(QSqlDatabase &db);
/// Inserts the reference data (crops, drift percentiles and regressions, standard water bodies)
/// from data/reference.sql and the option lists (hydrology options, application methods,
/// location types, mitigation distances) from data/reference-options.sql into a database made by
/// createSchema.
void loadReferenceData(QSqlDatabase &db);
/// Inserts the demo project with its runs and scenario data (data/demo.sql); needs the reference
/// data loaded first. The demo's sub-projects get the folder `projectsFolder` + "/Demo" as their
/// `Path` (the script holds the placeholder "~/MirleProjects/Demo"); without `projectsFolder`
/// the default, defaultDemoProjectsFolder(). No folder is created.
void loadDemoData(QSqlDatabase &db);
void loadDemoData(QSqlDatabase &db, const QString &projectsFolder);

/// The folder the demo project is placed in by default: "MirleProjects" in the user's home folder.
QString defaultDemoProjectsFolder();

/// Creates a new database file at `path` holding the schema, the reference data and, when `demo`
/// is true, the demo project. Refuses (keldar::Error) when the file exists; creates missing parent
/// folders; all inside one transaction, and on any failure the half-made file is removed before
/// the error is passed on.
void initDatabaseFile(const QString &path, bool demo);
/// The same, with the demo project placed in `projectsFolder` (see loadDemoData).
void initDatabaseFile(const QString &path, bool demo, const QString &projectsFolder);

/// The frame of initDatabaseFile: refuses an existing file, creates the file and its folders,
/// opens it on a connection of its own and runs `fill` inside one transaction. When `fill` or the
/// commit fails, the file is removed and the error passed on.
void createDatabaseFile(const QString &path, const std::function<void(QSqlDatabase &)> &fill);

} // namespace keldar::db
