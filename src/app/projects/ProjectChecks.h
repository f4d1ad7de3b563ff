#pragma once

#include "core/shell/Prompter.h"

#include <QString>
#include <functional>

namespace keldar::db {
class TdmKeldar;
}

namespace keldar::app {

/// The folder that holds `path`, with a trailing '/' ("/p/Alpha" gives "/p/"); '\' is read as
/// '/'. Empty for an empty path.
QString folderContaining(const QString &path);

/// The messages of the project checks.
QString projectNotExportedMessage();
QString projectNotCorrectMessage();
QString projectFolderMissingMessage(const QString &path);
QString projectPathSetMessage(const QString &folder);

/// Whether the current project can be opened: every run of its first sub-project has its
/// simulation parameters. Otherwise an error box (worded for a project of the Mirle shell or
/// any other) and false. Positions tblProjects on that sub-project.
bool CheckProjectRuns(db::TdmKeldar &dm, Prompter &prompter);

/// Asks for a folder, starting at the given one; returns the folder chosen, or an empty text
/// when the user cancelled.
using FolderChooser = std::function<QString(const QString &startFolder)>;

/// Whether the folder of the current project's first sub-project exists (the default project
/// folder becomes the folder that holds it). When it does not: the missing-folder message, then
/// `choose`; a chosen folder gets its run-files folder "keldar" and becomes the Path of every
/// sub-project of the project, with the message that says so (true); cancelled: false. A project
/// without sub-projects has no folder yet and passes.
bool CheckProjectFolder(db::TdmKeldar &dm, Prompter &prompter, const FolderChooser &choose);

} // namespace keldar::app
