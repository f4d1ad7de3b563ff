/*
 * Keeps a small owner file in a run-files folder that names the database calculating there, and
 * checks it before a database uses or takes the folder. ownerNamed reads the first line of that
 * file. otherOwnerOfRunFiles counts an owner only when that line names a path that still exists
 * and is not the same file as the given database. checkRunFilesOwner throws on such an owner and,
 * with claim, writes this database's absolute path when no living owner is named.
 * runFilesFolderIsFree uses the same owner test for a folder a new database wants.
 */
#include "core/calc/RunFilesOwner.h"

#include "core/shell/Errors.h"
#include "core/shell/TextFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace keldar::calc {
namespace {

/// Both paths name one file: the same canonical path, or the same file through a hard link.
bool sameFile(const QString &a, const QString &b)
{
    // canonicalFilePath is empty for a missing file, so the empty check stops two missing paths
    // from counting as one file.
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    if (!canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath()) {
        return true;
    }
    // Falls back to device and inode numbers: a hard link has its own canonical path but shares
    // both. If either stat fails, the paths are not taken as one file.
    struct stat first
    {
    };
    struct stat second
    {
    };
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

QString ownerNamed(const QString &folder)
{
    QFile file(runFilesOwnerPath(folder));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Only the trimmed first line counts, so a trailing newline or spaces do not change the name.
    // Anything past 64 KiB is not read.
    return QString::fromUtf8(file.read(64 * 1024)).section(QLatin1Char('\n'), 0, 0).trimmed();
}

} // namespace

QString runFilesOwnerPath(const QString &folder)
{
    return folder + QStringLiteral("/keldar-database.txt");
}

QString otherOwnerOfRunFiles(const QString &folder, const QString &databasePath)
{
    const QString owner = ownerNamed(folder);
    // An owner path that no longer exists frees the folder, so a moved or deleted database does
    // not hold it for good.
    if (owner.isEmpty() || !QFileInfo::exists(owner) || sameFile(owner, databasePath)) {
        return {};
    }
    return owner;
}

void checkRunFilesOwner(const QString &folder, const QString &databasePath, bool claim)
{
    // With no folder or no database path there is nothing to check or claim.
    if (!QFileInfo(folder).isDir() || databasePath.isEmpty()) {
        return;
    }
    const QString other = otherOwnerOfRunFiles(folder, databasePath);
    if (!other.isEmpty()) {
        throw Error(QStringLiteral("The run files in '%1' belong to the database '%2', not to "
                                   "'%3': the runs of both would use the same files. Give the "
                                   "project of this database a folder of its own.")
                        .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(other),
                             QDir::toNativeSeparators(databasePath)));
    }
    if (!claim) {
        return;
    }
    const QString owner = ownerNamed(folder);
    // The absolute path is written, so the owner file's name does not depend on the working
    // directory of the process that reads it.
    const QString self = QFileInfo(databasePath).absoluteFilePath();
    // The file is written only when no living owner is named. An owner that is this database,
    // under any name or hard link, is left as it stands.
    if (owner.isEmpty() || !QFileInfo::exists(owner)) {
        try {
            shell::commitFile(runFilesOwnerPath(folder), (self + QLatin1Char('\n')).toUtf8());
        } catch (const IoError &) {
            // A folder nothing can be written to: no other database's runs can write there
            // either, and each run says that its files cannot be written.
        }
    }
}

bool runFilesFolderIsFree(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.exists()) {
        return true;
    }
    if (!info.isDir()) {
        return false;
    }
    // An owner file decides on its own. Without one, only an empty folder is free; hidden and
    // system entries count, so a folder holding only a dot-file is not free.
    const QString owner = ownerNamed(folder);
    if (!owner.isEmpty()) {
        return !QFileInfo::exists(owner);
    }
    return QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

} // namespace keldar::calc
