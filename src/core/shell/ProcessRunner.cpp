/*
 * Starts external programs with QProcess and turns their end into a ProcessResult.
 * configureProcess sets up a process from a request, startProcess checks the working folder and
 * starts the process, and endedProcessResult reads how it ended. QProcessRunner blocks in slices
 * until the program ends and calls back between slices. runAndCapture instead keeps the output in
 * pipes and returns it, with a time limit. shellQuoted and shellCommandLine write a program and
 * its arguments as one line that a POSIX shell splits back into the same words.
 */
#include "core/shell/ProcessRunner.h"

#include "core/shell/ProcessPool.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace keldar::shell {

QString shellQuoted(const QString &argument)
{
    // An argument stays unquoted only when it holds nothing but ASCII letters, digits and these
    // characters.
    static const QString safe = QStringLiteral("_-.,/+=:@%");
    // An empty argument starts as not plain, so it comes out as ''.
    bool plain = !argument.isEmpty();
    for (const QChar c : argument) {
        if (!(c.unicode() < 0x80 && (c.isLetterOrNumber() || safe.contains(c)))) {
            plain = false;
            break;
        }
    }
    if (plain) {
        return argument;
    }
    QString quoted = argument;
    // Inside single quotes only the quote itself is special. Each quote closes the quoting, adds
    // an escaped quote and reopens: "it's" becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString shellCommandLine(const QString &program, const QStringList &arguments)
{
    QStringList parts{shellQuoted(program)};
    for (const QString &argument : arguments) {
        parts.append(shellQuoted(argument));
    }
    return parts.join(QLatin1Char(' '));
}

void configureProcess(QProcess &process, const ProcessRequest &request)
{
    process.setProgram(request.program);
    process.setArguments(request.arguments);
    // Without a working folder, the program inherits the caller's current folder.
    if (!request.workingFolder.isEmpty()) {
        process.setWorkingDirectory(request.workingFolder);
    }
    // Unread pipes would fill up and stall a talkative program, so its output goes to a file or
    // nowhere.
    process.setStandardInputFile(QProcess::nullDevice());
    if (request.outputFile.isEmpty()) {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    } else {
        // Standard error is merged into the same file, which is truncated at start.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setStandardOutputFile(request.outputFile, QIODevice::Truncate);
    }
#ifdef Q_OS_UNIX
    if (request.lowestPriority || request.endWithCaller) {
        const bool lowest = request.lowestPriority;
        const bool endWithCaller = request.endWithCaller;
        // The caller's pid is taken here, before the fork, so the child can compare its parent
        // with it. All values are captured by copy.
        const pid_t caller = ::getpid();
        // Runs in the child between fork and exec: only plain system calls, which are safe there.
        process.setChildProcessModifier([lowest, endWithCaller, caller] {
            if (lowest) {
                ::setpriority(PRIO_PROCESS, 0, 19);
            }
            if (endWithCaller) {
                // A group of its own, so that ending the program ends whatever it started, and
                // the terminal's Ctrl+C reaches the caller, which ends it.
                ::setpgid(0, 0);
#ifdef Q_OS_LINUX
                // Killed when the caller dies, however it dies.
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
                if (::getppid() != caller) {
                    ::_exit(127); // the caller died before the line above took effect
                }
            }
        });
    }
#endif
}

std::optional<ProcessResult> startProcess(QProcess &process, const ProcessRequest &request)
{
    const QString shownName = QDir::toNativeSeparators(request.program);
    ProcessResult result;
    // This check runs before the start so that the message names the missing folder instead of
    // QProcess's general error.
    if (!request.workingFolder.isEmpty() && !QFileInfo(request.workingFolder).isDir()) {
        result.errorMessage =
            QStringLiteral("The program '%1' could not be started: the folder '%2' does not exist.")
                .arg(shownName, QDir::toNativeSeparators(request.workingFolder));
        return result;
    }
    configureProcess(process, request);
    process.start();
    // -1 waits without limit until the program has started or has failed to start.
    if (!process.waitForStarted(-1)) {
        result.errorMessage = QStringLiteral("The program '%1' could not be started: %2")
                                  .arg(shownName, process.errorString());
        return result;
    }
    // Nothing means the program is running; a returned result always describes a failure.
    return std::nullopt;
}

ProcessResult endedProcessResult(const QProcess &process)
{
    ProcessResult result;
    result.started = true;
    // After a crash, exitCode keeps its default; it is read only for a normal exit.
    if (process.exitStatus() == QProcess::CrashExit) {
        result.crashed = true;
        result.errorMessage = QStringLiteral("The program '%1' ended abnormally: %2")
                                  .arg(QDir::toNativeSeparators(process.program()),
                                       process.errorString());
    } else {
        result.exitCode = process.exitCode();
    }
    return result;
}

ProcessResult QProcessRunner::runProgramAndWait(const ProcessRequest &request,
                                                const SliceCallback &onSlice)
{
    QProcess process;
    if (std::optional<ProcessResult> failed = startProcess(process, request)) {
        return *failed;
    }
    // waitForFinished also returns false when the program is not running, so the state test stops
    // the loop instead of letting it spin. Otherwise each slice of m_sliceMilliseconds ends with
    // onSlice.
    while (!process.waitForFinished(m_sliceMilliseconds)) {
        if (process.state() == QProcess::NotRunning) {
            break;
        }
        if (onSlice) {
            onSlice();
        }
    }
    return endedProcessResult(process);
}

CapturedRun runAndCapture(const QString &program, const QStringList &arguments,
                          const QString &workingFolder, int timeoutMilliseconds)
{
    CapturedRun run;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingFolder.isEmpty()) {
        process.setWorkingDirectory(workingFolder);
    }
    process.setStandardInputFile(QProcess::nullDevice());
    // Output is not redirected here, so it stays in QProcess's pipes and is read after the program
    // ends.
    process.start();
    if (!process.waitForStarted(-1)) {
        run.result.errorMessage = QStringLiteral("The program '%1' could not be started: %2")
                                      .arg(QDir::toNativeSeparators(program), process.errorString());
        return run;
    }
    // On timeout the program is killed and waited for, so its result reports a crash and timedOut
    // is set.
    if (!process.waitForFinished(timeoutMilliseconds)) {
        run.timedOut = true;
        process.kill();
        process.waitForFinished(-1);
    }
    run.result = endedProcessResult(process);
    run.standardOutput = process.readAllStandardOutput();
    run.standardError = process.readAllStandardError();
    return run;
}

} // namespace keldar::shell
