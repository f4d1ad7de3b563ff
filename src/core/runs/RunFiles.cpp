/*
 * Names the files a run reads and writes, most of them by swapping the extension of the input file
 * path. Removes them through a Recycler that either moves them to the trash or deletes them. After
 * a model run, decideRunResult looks for an "End of simulation" line in the error file and then
 * for the summary file. Run IDs and meteo station codes are checked before they are joined to a
 * folder, and a code with a separator or ".." is refused with Error.
 */
#include "core/runs/RunFiles.h"

#include "core/shell/Errors.h"
#include "core/shell/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

namespace keldar::runs {

namespace {

/// Whether `name` can be used as one file name in a folder: not empty, no separator, "..", a
/// leading '.' or '-', a control character or a character other systems refuse.
bool isSafeFileName(const QString &name)
{
    // Refused besides control characters and DEL (127).
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    // ".." anywhere in the name is refused, not only as a whole name, so "a..b" fails too.
    if (name.trimmed().isEmpty() || name.contains(QLatin1String("..")) ||
        name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('-'))) {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c.unicode() < 32 || c.unicode() == 127 || forbidden.contains(c);
    });
}

} // namespace

QString runFileBaseName(const QString &runId)
{
    checkRunIdForFileName(runId);
    // The optional is dereferenced only after the check above has passed.
    return *shell::runFileBaseName(runId);
}

void checkRunIdForFileName(const QString &runId)
{
    if (!shell::isUsableRunId(runId)) {
        throw Error(
            QStringLiteral("The run identifier '%1' cannot be used as a file name.").arg(runId));
    }
}

QString InputFileName(const QString &runFilesFolder, const QString &runId)
{
    checkRunIdForFileName(runId);
    // The folder is used as given, so a folder with a trailing separator gives a doubled "/".
    return runFilesFolder + QLatin1Char('/') + runFileBaseName(runId) + QStringLiteral(".txw");
}

QString replaceExtension(const QString &inputFile, const QString &extension)
{
    // A dot counts only after the last '/': "a.b/c" gives "a.b/c.err", and "x/run.txw" gives
    // "x/run.err"; a backslash is not looked at.
    const qsizetype slash = inputFile.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = inputFile.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash ? inputFile.left(dot) : inputFile;
    return stem + extension;
}

QString ErrorFileName(const QString &inputFile)
{
    return replaceExtension(inputFile, QStringLiteral(".err"));
}
QString EchoFileName(const QString &inputFile)
{
    return replaceExtension(inputFile, QStringLiteral(".ech"));
}
QString SummaryFileName(const QString &inputFile)
{
    return replaceExtension(inputFile, QStringLiteral(".sum"));
}

QString ConsoleFileName(const QString &inputFile)
{
    return replaceExtension(inputFile, QStringLiteral(".log"));
}

QString MeteoFileName(const QString &runFilesFolder, const QString &meteoStationCode)
{
    if (!isSafeFileName(meteoStationCode)) {
        throw Error(QStringLiteral("The meteo station code '%1' cannot be used as a file name.")
                        .arg(meteoStationCode));
    }
    return runFilesFolder + QLatin1Char('/') + meteoStationCode + QStringLiteral(".met");
}

const QStringList &modelFileExtensions()
{
    // Built once, on the first call. Eight fixed extensions, then .cs1 to .cs9, .mwa, .mw1 to
    // .mw9, .msa, .ms1 to .ms9, .dba, .db1 to .db9, .mob, .thc and .log: 50 in all.
    static const QStringList extensions = [] {
        QStringList list = {QStringLiteral(".err"), QStringLiteral(".ech"), QStringLiteral(".sum"),
                            QStringLiteral(".hyb"), QStringLiteral(".mfl"), QStringLiteral(".rc1"),
                            QStringLiteral(".rc2"), QStringLiteral(".cwa")};
        const auto numbered = [&list](const char *stem) {
            for (int i = 1; i <= 9; ++i) {
                list << QStringLiteral(".%1%2").arg(QLatin1String(stem)).arg(i);
            }
        };
        numbered("cs");
        list << QStringLiteral(".mwa");
        numbered("mw");
        list << QStringLiteral(".msa");
        numbered("ms");
        list << QStringLiteral(".dba");
        numbered("db");
        list << QStringLiteral(".mob") << QStringLiteral(".thc") << QStringLiteral(".log");
        return list;
    }();
    return extensions;
}

void TrashRecycler::recycle(const QString &path)
{
    // The desktop trash lives in the user's data folder, which a fresh account may not have yet.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    // The reason text is not used; the IoError names the path instead.
    QString ignored;
    if (!QFile::moveToTrash(path, &ignored)) {
        throw IoError(QStringLiteral("Could not move '%1' to the trash.").arg(path), path);
    }
}

void DeletingRecycler::recycle(const QString &path)
{
    const QFileInfo info(path);
    // A symbolic link to a folder is removed as a file, so the folder it points to is kept.
    const bool removed = info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively()
                                                           : QFile::remove(path);
    if (!removed) {
        throw IoError(QStringLiteral("Could not delete '%1'.").arg(path), path);
    }
}

void RecycleFile(Recycler &recycler, const QString &path)
{
    // A path that does not exist is skipped without error, so recycling the same files again
    // throws nothing.
    if (QFileInfo::exists(path)) {
        recycler.recycle(path);
    }
}

void RecycleFolder(Recycler &recycler, const QString &path)
{
    // Only a folder is recycled; a file at that path is left alone.
    if (QFileInfo(path).isDir()) {
        recycler.recycle(path);
    }
}

void RecycleRunOutputs(Recycler &recycler, const QString &inputFile)
{
    if (inputFile.isEmpty()) {
        return;
    }
    // The input file itself is recycled too, with its 50 derived names: 51 paths.
    QStringList files = {inputFile};
    for (const QString &extension : modelFileExtensions()) {
        files << replaceExtension(inputFile, extension);
    }
    QStringList failed;
    for (const QString &file : files) {
        // Failures are collected, so one file that cannot be moved does not stop the others; the
        // IoError lists them all and names the first.
        try {
            RecycleFile(recycler, file);
        } catch (const IoError &) {
            failed << file;
        }
    }
    if (!failed.isEmpty()) {
        throw IoError(
            QStringLiteral("These files of the run could not be moved to the trash:\r\n%1")
                .arg(failed.join(QStringLiteral("\r\n"))),
            failed.front());
    }
}

QString runResultText(RunResult result)
{
    switch (result) {
    case RunResult::Available:
        return QStringLiteral("Available");
    case RunResult::NotAvailable:
        return QStringLiteral("Not available");
    case RunResult::Error:
        return QStringLiteral("Error");
    }
    // Reached only for a value the switch does not list.
    return QStringLiteral("Error");
}

bool RunEndedNormally(const QString &errorFile)
{
    QFile file(errorFile);
    // No error file counts as a normal end, so decideRunResult then looks at the summary file
    // alone.
    if (!file.exists()) {
        return true;
    }
    // A pipe or device would block the reader or never end.
    if (!QFileInfo(errorFile).isFile()) {
        throw IoError(QStringLiteral("File '%1' is not a regular file").arg(errorFile), errorFile);
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw IoError(QStringLiteral("File '%1' could not be read").arg(errorFile), errorFile);
    }
    // Each line is split on single blanks, empty pieces are skipped, and only the first three
    // words are kept. "  End  of simulation now\r\n" therefore still matches.
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        QList<QByteArray> words;
        for (const QByteArray &word : line.split(' ')) {
            const QByteArray trimmed = word.endsWith("\r\n") ? word.chopped(2)
                                       : word.endsWith('\n') ? word.chopped(1)
                                                             : word;
            if (!trimmed.isEmpty()) {
                words << trimmed;
            }
            if (words.size() == 3) {
                break;
            }
        }
        if (words.size() == 3 && words[0] == "End" && words[1] == "of" &&
            words[2] == "simulation") {
            return true;
        }
    }
    return false;
}

RunResult decideRunResult(const QString &inputFile)
{
    const bool ended = RunEndedNormally(ErrorFileName(inputFile));
    if (!ended) {
        return RunResult::Error;
    }
    const QFileInfo summary(SummaryFileName(inputFile));
    // A folder named like the summary file is an error, not a missing result.
    if (summary.exists() && !summary.isFile()) {
        throw IoError(QStringLiteral("File '%1' is not a regular file").arg(summary.filePath()),
                      summary.filePath());
    }
    // A normal end with a summary file is Available; without one it is NotAvailable.
    return summary.exists() ? RunResult::Available : RunResult::NotAvailable;
}

} // namespace keldar::runs
