#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace keldar::shell {

/// `argument` quoted for a POSIX shell script: unchanged when it holds only safe characters
/// (letters, digits and "_-.,/+=:@%"), otherwise in single quotes with every ' written as '\''.
QString shellQuoted(const QString &argument);

/// The command line of a program and its arguments as a shell script would hold it, every part
/// quoted by `shellQuoted` (for a record of what was started; we never run it through a shell).
QString shellCommandLine(const QString &program, const QStringList &arguments);

/// One program to start and wait for. The program gets its arguments as a list (no shell, no
/// command-line text), so blanks or quotes in an argument stay inside it.
struct ProcessRequest
{
    QString program;            ///< path of the program (or a name searched in PATH)
    QStringList arguments;      ///< its arguments, each passed as it is
    QString workingFolder;      ///< the folder it runs in; empty: the caller's
    QString outputFile;         ///< where its standard output and error go; empty: discarded
    bool lowestPriority = true; ///< run at the lowest scheduling priority (nice 19)
    /// The program runs in a process group of its own and is killed when the caller dies
    /// (however it dies); `ProcessPool::endAll` ends the whole group.
    bool endWithCaller = false;
};

/// How a started program ended.
struct ProcessResult
{
    bool started = false; ///< false: the program could not be started at all
    bool crashed = false; ///< it ended by a signal or crash; `exitCode` is then meaningless
    int exitCode = 0;     ///< its exit code when it ended normally
    QString errorMessage; ///< why it could not be started or crashed; empty otherwise

    /// Started, ended normally and returned 0.
    bool succeeded() const { return started && !crashed && exitCode == 0; }
};

/// Starts a program and waits for its end. The windowed program keeps painting during the wait
/// through the slice callback; tests replace the runner by a fake.
class ProcessRunner
{
public:
    /// Called between the wait slices while the program runs (the windowed program processes
    /// its pending events there).
    using SliceCallback = std::function<void()>;

    virtual ~ProcessRunner() = default;

    /// Starts `request.program` and waits until it ends, calling `onSlice` after every slice.
    /// A program that cannot be started gives a result with `started` false and a message
    /// naming it; nothing is thrown.
    virtual ProcessResult runProgramAndWait(const ProcessRequest &request,
                                            const SliceCallback &onSlice = {}) = 0;
};

/// A short program run whose output the caller reads (a scheduler's command, for example).
struct CapturedRun
{
    ProcessResult result;       ///< `started` false: it could not start (message in there)
    QByteArray standardOutput;  ///< all it wrote to standard output
    QByteArray standardError;   ///< all it wrote to standard error
    bool timedOut = false;      ///< it was ended after `timeoutMilliseconds`
};

/// Starts `program` with `arguments` (a list: no shell) in `workingFolder` (empty: the caller's),
/// waits for its end at most `timeoutMilliseconds` (then ends it), and returns its output.
CapturedRun runAndCapture(const QString &program, const QStringList &arguments,
                          const QString &workingFolder, int timeoutMilliseconds);

/// The runner on QProcess. Waits in slices of `sliceMilliseconds` (1000 by default).
class QProcessRunner : public ProcessRunner
{
public:
    explicit QProcessRunner(int sliceMilliseconds = 1000) : m_sliceMilliseconds(sliceMilliseconds)
    {
    }

    ProcessResult runProgramAndWait(const ProcessRequest &request,
                                    const SliceCallback &onSlice = {}) override;

private:
    int m_sliceMilliseconds;
};

} // namespace keldar::shell
