#pragma once

#include "core/shell/ProcessRunner.h"

#include <memory>
#include <optional>
#include <vector>

class QProcess;

namespace keldar::shell {

/// Programs that run at the same time, each started with an argument list and known by the id
/// the caller gives it. The caller starts programs, then collects them as they end; the pool
/// itself limits nothing. Tests replace it by a fake.
class ProcessPool
{
public:
    struct Ended
    {
        int id = 0;
        ProcessResult result;
    };

    virtual ~ProcessPool() = default;

    /// Starts `request.program`. Returns a result with `started` false and a message naming the
    /// program when it cannot start (it is then not in the pool); otherwise `started` is true and
    /// the program is running until `waitForEnded` hands it back. `onSlice` is called while a
    /// pool that runs its programs one after the other waits.
    virtual ProcessResult start(int id, const ProcessRequest &request,
                                const ProcessRunner::SliceCallback &onSlice = {}) = 0;

    /// Waits at most `milliseconds` for programs to end and returns those that ended, each once.
    /// Returns at once when some have ended already; empty when none ended in that time.
    virtual std::vector<Ended> waitForEnded(int milliseconds) = 0;

    /// Started programs not yet handed back by `waitForEnded`.
    virtual int pending() const = 0;

    /// Ends every running program (a polite request first, then by force) and waits for them;
    /// they are then handed back by `waitForEnded` as crashed.
    virtual void endAll() = 0;
};

/// The pool on QProcess: each program with its output to a file or nowhere, at the lowest
/// priority when asked, in its working folder. Needs a QCoreApplication (it waits in an event
/// loop, which also keeps windows painted). Programs still running when it is destroyed are
/// ended.
class QProcessPool : public ProcessPool
{
public:
    QProcessPool();
    ~QProcessPool() override;

    ProcessResult start(int id, const ProcessRequest &request,
                        const ProcessRunner::SliceCallback &onSlice = {}) override;
    std::vector<Ended> waitForEnded(int milliseconds) override;
    int pending() const override;
    void endAll() override;

private:
    struct Child;
    std::vector<std::unique_ptr<Child>> m_children;
};

/// A pool over a `ProcessRunner`: `start` runs the program to its end at once, so programs run
/// one after the other whatever the caller asks for.
class RunnerPool : public ProcessPool
{
public:
    explicit RunnerPool(ProcessRunner &runner) : m_runner(runner) {}

    ProcessResult start(int id, const ProcessRequest &request,
                        const ProcessRunner::SliceCallback &onSlice = {}) override;
    std::vector<Ended> waitForEnded(int milliseconds) override;
    int pending() const override { return int(m_ended.size()); }
    void endAll() override {}

private:
    ProcessRunner &m_runner;
    std::vector<Ended> m_ended;
};

/// Applies a request to a QProcess that is not started yet: program, arguments, working folder,
/// input from nowhere, output to the request's file or nowhere, lowest priority when asked.
void configureProcess(QProcess &process, const ProcessRequest &request);

/// Configures and starts `process` for `request` and waits until it has started. Nothing when it
/// runs; otherwise the result of a program that could not start (a missing working folder
/// included), with its message.
std::optional<ProcessResult> startProcess(QProcess &process, const ProcessRequest &request);

/// The result of a started process that has ended.
ProcessResult endedProcessResult(const QProcess &process);

} // namespace keldar::shell
