/*
 * Builds and checks the file paths the front end uses. The free functions turn '\' into '/', join
 * folders with names, test names and containment, and find folder entries regardless of case. The
 * run-file functions build on each other: runFilePathOf combines runFilesFolderOf with
 * runFileBaseName and gives nothing when either does. Paths holds one normalised program folder
 * and derives from it every program, data and lock-file location; the Mirle folder is the parent
 * of that folder. Nothing here creates or changes files or folders; the existence checks only
 * choose between spellings or fallback locations.
 */
#include "core/shell/Paths.h"

#include "fileio/RunFileName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <algorithm>

namespace keldar::shell {
namespace {

// runFilesFolderOf looks for this name without regard to case when this exact spelling is absent.
const QString runFilesSubfolder = QStringLiteral("keldar");
constexpr int runIdWidth = 9;

} // namespace

QString normalisePath(const QString &path)
{
    QString result = path;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
}

QString stripTrailingSeparator(const QString &path)
{
    // Only one separator is removed, and a one-character path is kept, so "/" stays the root and
    // "//" becomes "/".
    if (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))) {
        return path.left(path.size() - 1);
    }
    return path;
}

QString joinPath(const QString &folder, const QString &name)
{
    const QString left = normalisePath(folder);
    QString right = normalisePath(name);
    // Leading separators are dropped from the name so the join never holds "//" and an absolute
    // name cannot replace the folder; ("C:\\p\\", "\\x") gives "C:/p/x".
    while (right.startsWith(QLatin1Char('/'))) {
        right.remove(0, 1);
    }
    // Without this early return an empty folder would give "/name", an absolute path.
    if (left.isEmpty()) {
        return right;
    }
    if (left.endsWith(QLatin1Char('/'))) {
        return left + right;
    }
    return left + QLatin1Char('/') + right;
}

QString keepCharacters(const QString &text, const QString &characters)
{
    QString result;
    for (const QChar c : text) {
        if (characters.contains(c)) {
            result.append(c);
        }
    }
    return result;
}

bool isSafePathComponent(const QString &name)
{
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..")) {
        return false;
    }
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
            c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control) {
            return false;
        }
    }
    // back() is valid here because the empty name was refused at the top.
    const QChar last = name.back();
    return last != QLatin1Char(' ') && last != QLatin1Char('.');
}

bool isInsideFolder(const QString &path, const QString &folder)
{
    if (path.isEmpty() || folder.isEmpty()) {
        return false;
    }
    // absoluteFilePath resolves relative input against the current folder, and cleanPath then
    // removes the "." and ".." parts.
    const QString cleanPath = QDir::cleanPath(QFileInfo(normalisePath(path)).absoluteFilePath());
    QString cleanFolder = QDir::cleanPath(QFileInfo(normalisePath(folder)).absoluteFilePath());
    // The added '/' makes the prefix test match whole components: "/a/bc" is not inside "/a/b",
    // because it does not start with "/a/b/".
    if (!cleanFolder.endsWith(QLatin1Char('/'))) {
        cleanFolder.append(QLatin1Char('/'));
    }
    // The size test excludes the folder itself: "/a/b" is shorter than the prefix "/a/b/".
    return cleanPath.size() > cleanFolder.size() && cleanPath.startsWith(cleanFolder);
}

QString executableName(const QString &baseName)
{
#ifdef Q_OS_WIN
    return baseName + QStringLiteral(".exe");
#else
    return baseName;
#endif
}

std::optional<QString> findIgnoringCase(const QString &folder, const QString &name)
{
    const QDir dir(normalisePath(folder));
    // The exact spelling wins when it exists, so the listing is read only when it is absent. The
    // first listed entry that matches without regard to case is returned, hidden and system
    // entries included.
    if (dir.exists(name)) {
        return dir.filePath(name);
    }
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            return dir.filePath(entry);
        }
    }
    return std::nullopt;
}

QString defaultProjectsFolder()
{
    // The name's trailing '/' survives joinPath, which gives "<home>/MirleProjects/".
    return joinPath(QDir::homePath(), QStringLiteral("MirleProjects/"));
}

QString helpFileName()
{
    return QStringLiteral("KELDAR.HLP");
}

bool isUsableRunId(const QString &runId)
{
    // Only ASCII text reaches the shared rule. toLatin1 below would replace characters outside
    // Latin-1 with '?', so the rule would otherwise judge a different RunID.
    const bool ascii = std::all_of(runId.begin(), runId.end(),
                                   [](QChar c) { return c.unicode() < 0x80; });
    return ascii && fileio::isUsableRunId(runId.toLatin1().toStdString());
}

std::optional<QString> runFileBaseName(const QString &runId)
{
    if (!isUsableRunId(runId)) {
        return std::nullopt;
    }
    return QString::fromLatin1(fileio::paddedRunId(runId.toLatin1().toStdString()));
}

std::optional<QString> inputFileNameOf(const QString &runId)
{
    const auto base = runFileBaseName(runId);
    if (!base) {
        return std::nullopt;
    }
    return *base + QStringLiteral(".txw");
}

std::optional<QString> runFilesFolderOf(const QString &projectPath)
{
    // The path is trimmed, normalised and stripped: "/p/Alpha/ " gives "/p/Alpha". Only a blank or
    // empty path yields nothing.
    const QString project = stripTrailingSeparator(normalisePath(projectPath.trimmed()));
    if (project.isEmpty()) {
        return std::nullopt;
    }
    const QString canonical = joinPath(project, runFilesSubfolder);
    // When no differently cased folder exists either, the canonical path is returned even though
    // it is missing, so the caller still has a path to name.
    if (!QFileInfo(canonical).isDir()) {
        if (const auto other = findIgnoringCase(project, runFilesSubfolder);
            other && QFileInfo(*other).isDir()) {
            return *other;
        }
    }
    return canonical;
}

std::optional<QString> runFilePathOf(const QString &projectPath, const QString &runId,
                                     const QString &extension)
{
    // Both lookups run before the check, and either one failing gives nothing.
    const auto folder = runFilesFolderOf(projectPath);
    const auto base = runFileBaseName(runId);
    if (!folder || !base) {
        return std::nullopt;
    }
    return joinPath(*folder, *base + extension);
}

std::optional<QString> summaryFilePathOf(const QString &projectPath, const QString &runId)
{
    return runFilePathOf(projectPath, runId, QStringLiteral(".sum"));
}

QString projectFolderMissingMessage()
{
    return QStringLiteral("Unable to find the project directory : ");
}

QString runFilesFolderMissingMessage(const QString &folder)
{
    return QStringLiteral("Unable to find the project directory : ") + QStringLiteral("\r\n") +
           folder + QStringLiteral("\r\n") + QStringLiteral("\r\n") +
           QStringLiteral("If the project was made by MIRLE: \n\r - export the project first "
                          "before continueing.");
}

QString fileMissingMessage(const QString &path)
{
    return QStringLiteral("Unable to find the file : ") + QStringLiteral("\r\n") + path;
}

// Every derived path relies on this form. mirleFolder in particular needs the trailing separator
// gone: "/opt/m/bin/" would give the parent "/opt/m/bin" instead of "/opt/m".
Paths::Paths(const QString &programFolder)
    : m_programFolder(stripTrailingSeparator(normalisePath(programFolder)))
{
}

Paths Paths::forApplication()
{
    return Paths(QCoreApplication::applicationDirPath());
}

QString Paths::installedDataFolder() const
{
    // cleanPath folds the "..", so the program folder "/opt/k/bin" gives "/opt/k/share/keldar".
    return QDir::cleanPath(joinPath(m_programFolder, QStringLiteral("../share/keldar")));
}

QString Paths::parameterRangeFilePath() const
{
    const QString name = QStringLiteral("Param.for");
    const QString beside = joinPath(m_programFolder, name);
    // When neither copy exists, the program folder's path is returned.
    if (!QFileInfo::exists(beside)) {
        const QString installed = joinPath(installedDataFolder(), name);
        if (QFileInfo::exists(installed)) {
            return installed;
        }
    }
    return beside;
}

QString Paths::picturesFolder() const
{
    return joinPath(m_programFolder, QStringLiteral("Pictures"));
}

QString Paths::driftCalculatorFolder() const
{
    return m_programFolder;
}

QString Paths::driftCalculatorProgram() const
{
    return joinPath(driftCalculatorFolder(), executableName(QStringLiteral("QVR")));
}

std::optional<QString> Paths::driftCalculatorExe() const
{
    const QString program = driftCalculatorProgram();
    if (!QFileInfo(program).isFile()) {
        return std::nullopt;
    }
    return program;
}

QString Paths::modelExecutable() const
{
    const QString fromEnvironment =
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("KELDAR_MODEL"));
    // A variable that is set but empty counts as unset.
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    return joinPath(m_programFolder, executableName(QStringLiteral("keldar_focus")));
}

QString Paths::mirleFolder() const
{
    // QFileInfo::path gives the parent of the program folder: "/opt/m/bin" gives "/opt/m".
    return QFileInfo(m_programFolder).path();
}

QString Paths::mirleProgram() const
{
    return joinPath(mirleFolder(), executableName(QStringLiteral("MIRLE")));
}

QString Paths::mirleLockFile() const
{
    const QString name = QStringLiteral("Mirle.lck");
    // Only Mirle.lck is looked up without regard to case; Keldar.lck below always uses its exact
    // spelling.
    if (const auto existing = findIgnoringCase(mirleFolder(), name)) {
        return *existing;
    }
    return joinPath(mirleFolder(), name);
}

QString Paths::keldarLockFile() const
{
    return joinPath(mirleFolder(), QStringLiteral("Keldar.lck"));
}

} // namespace keldar::shell
