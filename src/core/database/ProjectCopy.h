#pragma once

#include <QDateTime>
#include <QString>

namespace keldar {
class Prompter;
}

namespace keldar::db {

class TdmKeldar;

/// What a project copy made.
struct ProjectCopyResult
{
    qint64 mapId = 0;    ///< the new project
    int subProjects = 0; ///< sub-projects made for it
    int runs = 0;        ///< runs copied
};

/// Copies the Keldar project `sourceMapId` under `name` and `description`: a new project (never a
/// Focus project), and for every sub-project of the source one new sub-project per run (at least
/// one), each holding a copy of that run ("copy of " + name, a new RunID, unlocked) with its
/// simulation parameters and per-run lists; the copies' folders are the default project folder
/// + `name`. Lateral-entry files of locked runs are pointed into the source project's folder.
/// Files are not copied. Everything happens in one transaction: a failure copies nothing.
/// A name that cannot be a folder name throws keldar::Error; a name a sub-project already has is
/// refused with the message "Name already present in Database, please change" (then
/// keldar::Aborted). The folders are created afterwards; a folder that cannot be made is
/// reported ("Cannot create " + folder) and the copy stands.
ProjectCopyResult CopyProject(TdmKeldar &dm, Prompter &prompter, qint64 sourceMapId,
                              const QString &name, const QString &description,
                              const QDateTime &now);

/// Where the copy of a run's lateral-entry file points: `latEntryFile` unchanged for unlocked
/// runs or a file with a folder part (an empty one becomes `oldProjectPath`); for a locked run
/// with a bare file name, into the source project's folder by location type and crop
/// (RUNOFF: PRZM/<crop dir>[_<crop nr> for leafy and root vegetables]/, DRAINAGE: MACRO/<crop dir>/).
QString copiedLateralEntryFile(const QString &latEntryFile, bool locked,
                               const QString &oldProjectPath, const QString &locationTypeCode,
                               const QString &cropCode, const QString &cropDirName,
                               const QString &cropNr);

} // namespace keldar::db
