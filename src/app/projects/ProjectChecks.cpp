/*
 * Checks the current project before it opens: that its runs are complete and that its folder
 * exists. Both checks find the sub-project through the current row of tblMapxProject and locate it
 * in tblProjects, which leaves that table's cursor on it. When the folder is missing, the user may
 * choose another. The choice is written to the Path of every project linked in tblMapxProject, a
 * keldar folder is made in it if none exists, and the module state's default project folder is
 * updated.
 */
#include "app/projects/ProjectChecks.h"

#include "core/database/ModuleState.h"
#include "core/database/RunServices.h"
#include "core/database/TdmKeldar.h"

#include <QDir>
#include <QFileInfo>

namespace keldar::app {

using db::DataSet;
using db::TdmKeldar;

namespace {

// Backslashes become forward slashes so later code handles only one separator: C:\a\b becomes
// C:/a/b.
QString normalised(const QString &path)
{
    QString result = path;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
}

/// The ProjectID of the current project's first link (its current MapxProject row), 0 when it
/// has none.
qint64 firstSubProjectId(TdmKeldar &dm)
{
    DataSet &links = dm.dataSet(QStringLiteral("tblMapxProject"));
    if (!links.isOpen() || links.isEmpty() || links.currentIndex() < 0) {
        return 0;
    }
    return links.integer(QStringLiteral("ProjectID"));
}

bool locateSubProject(TdmKeldar &dm, qint64 projectId)
{
    DataSet &projects = dm.dataSet(QStringLiteral("tblProjects"));
    dm.OpenUnfiltered(projects);
    // The table is opened unfiltered first; an id of 0 returns false without a search.
    return projectId != 0 && projects.locate(QStringLiteral("ProjectID"), projectId);
}

bool hasRunFolder(const QString &folder)
{
    const QStringList children = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &child : children) {
        // A child folder named keldar in any letter case counts.
        if (child.compare(QLatin1String("keldar"), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

QString folderContaining(const QString &path)
{
    QString folder = normalised(path);
    // Trailing slashes are dropped, but a lone "/" is kept. So "C:/p/run/" gives "C:/p/", "/x"
    // gives "/", and a name without any slash gives an empty text.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    if (folder.isEmpty()) {
        return {};
    }
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        return {};
    }
    return folder.left(slash + 1);
}

QString projectNotExportedMessage()
{
    return QStringLiteral(
        "Project is not exported correctly from MIRLE, \n\rit will not open in Keldar.");
}

QString projectNotCorrectMessage()
{
    return QStringLiteral("Project is not correct \n\rit will not open in Keldar.");
}

QString projectFolderMissingMessage(const QString &path)
{
    return QStringLiteral("Unable to find the project directory : ") + QStringLiteral("\r\n") +
           path + QStringLiteral("\r\n") + QStringLiteral("\r\n") +
           QStringLiteral("If the project was made by MIRLE: \n\r - export the project first "
                          "before continueing.") +
           QStringLiteral("\n\r") + QStringLiteral("\n\r") +
           QStringLiteral("Or select a directory in the next dialog");
}

QString projectPathSetMessage(const QString &folder)
{
    return QStringLiteral("Project path is set to: ") + QStringLiteral("\r\n") + folder;
}

bool CheckProjectRuns(TdmKeldar &dm, Prompter &prompter)
{
    DataSet &maps = dm.dataSet(QStringLiteral("tblKeldarMap"));
    // Focus only picks which of the two failure messages is shown.
    const bool focus =
        maps.isOpen() && maps.currentIndex() >= 0 && maps.boolean(QStringLiteral("Focus"));
    const qint64 projectId = firstSubProjectId(dm);
    // The result is ignored; the call leaves tblProjects on the sub-project when one exists.
    locateSubProject(dm, projectId);
    if (db::ProjectRunsComplete(dm, projectId)) {
        return true;
    }
    prompter.tell(MessageKind::Error,
                  focus ? projectNotExportedMessage() : projectNotCorrectMessage());
    return false;
}

bool CheckProjectFolder(TdmKeldar &dm, Prompter &prompter, const FolderChooser &choose)
{
    const qint64 projectId = firstSubProjectId(dm);
    // Without a sub-project the project has no folder yet (the first run makes one); looking
    // at another project's folder instead would re-point the wrong project.
    if (!locateSubProject(dm, projectId)) {
        return true;
    }
    DataSet &projects = dm.dataSet(QStringLiteral("tblProjects"));
    const QString path = normalised(projects.text(QStringLiteral("Path")));
    // The default folder is taken from the stored path even when that folder turns out to be
    // missing.
    dm.state().defaultProjectFolder = folderContaining(path);
    if (!path.isEmpty() && QFileInfo(path).isDir()) {
        return true;
    }

    prompter.tell(MessageKind::Error, projectFolderMissingMessage(path));
    // Without a chooser this counts as cancelled, and the check fails.
    const QString chosen = normalised(choose ? choose(path) : QString());
    if (chosen.isEmpty()) {
        return false;
    }
    // A width of 0 or less skips the limit. With a width of 80, a chosen path of 81 characters is
    // rejected before anything is written.
    const int width = projects.column(QStringLiteral("Path")).width;
    if (width > 0 && chosen.size() > width) {
        prompter.tell(MessageKind::Error,
                      QStringLiteral(
                          "The folder name is too long to be stored (at most %1 characters):\r\n%2")
                          .arg(width)
                          .arg(chosen));
        return false;
    }
    // A failed mkpath is reported but does not stop the path from being stored.
    if (!hasRunFolder(chosen) && !QDir().mkpath(chosen + QStringLiteral("/keldar"))) {
        prompter.tell(MessageKind::Error,
                      QStringLiteral("Cannot create ") + chosen + QStringLiteral("/keldar"));
    }

    {
        db::GuardSuspension suspended(dm.state());
        DataSet &links = dm.dataSet(QStringLiteral("tblMapxProject"));
        // The link cursor is saved before the walk and restored after it, so firstSubProjectId
        // sees the same row afterwards.
        const int linkRow = links.currentIndex();
        links.first();
        while (!links.eof()) {
            // Every linked project gets the same chosen path; a link whose ProjectID is not found
            // is skipped.
            if (projects.locate(QStringLiteral("ProjectID"),
                                links.integer(QStringLiteral("ProjectID")))) {
                projects.edit();
                projects.setValue(QStringLiteral("Path"), chosen);
                projects.post();
            }
            links.next();
        }
        // The restore is skipped when the saved row was -1 or no longer exists.
        if (linkRow >= 0 && linkRow < links.recordCount()) {
            links.moveTo(linkRow);
        }
        dm.state().defaultProjectFolder = folderContaining(chosen);
        prompter.tell(MessageKind::Information, projectPathSetMessage(chosen));
    }
    return true;
}

} // namespace keldar::app
