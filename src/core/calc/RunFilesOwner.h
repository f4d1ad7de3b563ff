#pragma once

#include <QString>

/// Which database a run-files folder belongs to. Run files are named after the RunID alone, so
/// two databases whose projects point to one folder (a second demo database, a copied database)
/// would read and overwrite each other's results. A small file in the folder names the database
/// that calculates there; another database refuses to calculate or read status there.
namespace keldar::calc {

/// The owner file in a run-files folder.
QString runFilesOwnerPath(const QString &folder);

/// The database the run files in `folder` belong to: empty when no database has claimed them or
/// the one named no longer exists (moved, deleted); otherwise its path as the owner file holds
/// it.
QString otherOwnerOfRunFiles(const QString &folder, const QString &databasePath);

/// Throws keldar::Error naming both databases when the run files in `folder` belong to another
/// database that still exists. With `claim`, marks the folder as belonging to `databasePath` when
/// it belongs to no database (IoError when the owner file cannot be written). A missing folder is
/// left alone.
void checkRunFilesOwner(const QString &folder, const QString &databasePath, bool claim);

/// True when a folder is free for a new database's runs: missing, or empty, or owned by a
/// database that no longer exists.
bool runFilesFolderIsFree(const QString &folder);

} // namespace keldar::calc
