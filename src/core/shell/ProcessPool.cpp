/*
 * Runs several programs at once on QProcess, or one after the other over a ProcessRunner, behind
 * one interface of start, collect and end. QProcessPool keeps each started program as a Child,
 * whose ended flag QProcess's finished signal raises. waitForEnded removes the ended children and
 * turns each one into a result; when none has ended yet, it waits in a local event loop.
 * RunnerPool runs each program to its end inside start and only queues the results.
 */
#include "core/shell/ProcessPool.h"

#include <QEventLoop>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/types.h>
#endif
#include <QProcess>
#include <QTimer>

namespace keldar::shell {

// Each Child is held by a unique_ptr, so its address stays fixed for the finished-signal lambda.
// ownGroup records that endWithCaller put the program in a process group of its own, which
// signalProgram relies on.
struct QProcessPool::Child
{
    int id = 0;
    QProcess process;
    bool ended = false;
    bool ownGroup = false;
};

QProcessPool::QProcessPool() = default;

QProcessPool::~QProcessPool()
{
    endAll();
}

ProcessResult QProcessPool::start(int id, const ProcessRequest &request,
                                  const ProcessRunner::SliceCallback &)
{
    auto child = std::make_unique<Child>();
    child->id = id;
    child->ownGroup = request.endWithCaller;
    // A program that fails to start never enters m_children. The slice callback is unused because
    // this pool does not block in start.
    if (std::optional<ProcessResult> failed = startProcess(child->process, request)) {
        return *failed;
    }
    Child *raw = child.get();
    // The process itself is the connection's context, so the connection ends with the Child and
    // the captured pointer is not used after erase.
    QObject::connect(&raw->process, &QProcess::finished, &raw->process,
                     [raw](int, QProcess::ExitStatus) { raw->ended = true; });
    m_children.push_back(std::move(child));
    ProcessResult running;
    running.started = true;
    return running;
}

std::vector<ProcessPool::Ended> QProcessPool::waitForEnded(int milliseconds)
{
    const auto collect = [this] {
        std::vector<Ended> ended;
        for (auto it = m_children.begin(); it != m_children.end();) {
            Child &child = **it;
            // The state test also catches a program whose finished signal has not been delivered
            // yet.
            if (child.ended || child.process.state() == QProcess::NotRunning) {
                ended.push_back({child.id, endedProcessResult(child.process)});
                it = m_children.erase(it);
            } else {
                ++it;
            }
        }
        return ended;
    };
    std::vector<Ended> ended = collect();
    // Returns at once when something has already ended. It also returns without waiting when
    // nothing is pending, since no finished signal could then end the wait early.
    if (!ended.empty() || m_children.empty()) {
        return ended;
    }
    // The local loop also keeps the windows of the windowed program painted.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    for (const auto &child : m_children) {
        QObject::connect(&child->process, &QProcess::finished, &loop, &QEventLoop::quit);
    }
    // The loop stops at the first finished program or at the timeout. The second collect may
    // therefore return an empty list.
    timer.start(milliseconds);
    loop.exec();
    return collect();
}

int QProcessPool::pending() const
{
    return int(m_children.size());
}

namespace {

/// Sends `signal` to the program and, when it leads a process group of its own, to the
/// programs it started.
void signalProgram(QProcess &process, bool ownGroup, int signal)
{
#ifdef Q_OS_UNIX
    const qint64 pid = process.processId();
    // A negative pid sends the signal to the whole group. Without a group of its own, or when that
    // call fails, only the program itself is signalled.
    if (ownGroup && pid > 0 && ::kill(-pid_t(pid), signal) == 0) {
        return;
    }
#endif
    if (signal == SIGKILL) {
        process.kill();
    } else {
        process.terminate();
    }
}

} // namespace

void QProcessPool::endAll()
{
    // Every program gets the polite request first, so they all shut down together and the 5-second
    // waits below overlap instead of adding up.
    for (const auto &child : m_children) {
        if (child->process.state() != QProcess::NotRunning) {
            signalProgram(child->process, child->ownGroup, SIGTERM);
        }
    }
    for (const auto &child : m_children) {
        if (child->process.state() != QProcess::NotRunning &&
            !child->process.waitForFinished(5000)) {
            signalProgram(child->process, child->ownGroup, SIGKILL);
            // The children stay in m_children, so the next waitForEnded hands them back.
            child->process.waitForFinished(-1);
        }
    }
}

ProcessResult RunnerPool::start(int id, const ProcessRequest &request,
                                const ProcessRunner::SliceCallback &onSlice)
{
    // This call blocks until the program ends. Only started programs are queued; a failure is
    // returned to the caller alone.
    ProcessResult result = m_runner.runProgramAndWait(request, onSlice);
    if (result.started) {
        m_ended.push_back({id, result});
    }
    return result;
}

std::vector<ProcessPool::Ended> RunnerPool::waitForEnded(int)
{
    // Ignores the timeout: hands back every queued result and empties the queue.
    return std::exchange(m_ended, {});
}

} // namespace keldar::shell
