/*
 * Tests calc::Calculation on the demo project, with fake model processes in place of the real
 * program. FakeRunner serves the one-run-at-a-time path: it records each request and writes the
 * .err and, after a normal end, the .sum the status is read from. FakePool simulates parallel
 * jobs: each started run ends after a counted number of waitForEnded calls, and endAll turns the
 * running jobs into ended ones, delivered on the next wait. calculate and calculateInPool open the
 * "demo" project and run calculateSelected with fixed settings. The tests check start order,
 * statuses, messages, cancelling, the folder lock and that parallel and sequential runs write
 * identical files.
 */
#include "core/calc/Calculation.h"
#include "core/calc/CalculationLock.h"
#include "core/database/DataSet.h"
#include "core/shell/Paths.h"
#include "core/shell/ProcessPool.h"
#include "core/shell/ProcessRunner.h"

#include "DemoProject.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSysInfo>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace keldar;

namespace {

/// Stands in for the model: remembers each start and does what the test asks in the working
/// folder.
class FakeRunner : public shell::ProcessRunner
{
public:
    // Each call records its request and invokes onSlice exactly once, so a test's slice count
    // equals the number of model starts. The result comes from behaviour if one is set, otherwise
    // from a normal end.
    shell::ProcessResult runProgramAndWait(const shell::ProcessRequest &request,
                                           const SliceCallback &onSlice) override
    {
        requests.push_back(request);
        if (onSlice) {
            onSlice();
        }
        return behaviour ? behaviour(request) : writeResults(request, true);
    }

    /// Writes the ".err" (with or without its end line) and, after a normal end, the ".sum".
    static shell::ProcessResult writeResults(const shell::ProcessRequest &request, bool normalEnd)
    {
        // The first argument is the RunID. For example, working folder /w and argument 000000001
        // give /w/000000001.err and /w/000000001.sum.
        const QString base = request.workingFolder + QLatin1Char('/') + request.arguments.front();
        test::writeAll(base + QStringLiteral(".err"),
                       normalEnd ? QByteArray("Fake model\r\nEnd of simulation\r\n")
                                 : QByteArray("Fake model\r\nError: stopped\r\n"));
        if (normalEnd) {
            test::writeAll(base + QStringLiteral(".sum"), QByteArray("Fake summary\r\n"));
        }
        shell::ProcessResult result;
        result.started = true;
        // Exit code 0 after a normal end and 1 after an abnormal one; started is set either way.
        result.exitCode = normalEnd ? 0 : 1;
        return result;
    }

    // When empty, every run ends normally; tests set it to choose an outcome per request.
    std::function<shell::ProcessResult(const shell::ProcessRequest &)> behaviour;
    std::vector<shell::ProcessRequest> requests;
};

/// Model runs that go on at the same time: each started run ends (writing the files of a normal
/// end) after as many waits as `waitsOf` gives for its RunID (1 by default). Remembers the start
/// order, the most runs at once and the runs going on when `endAll` came.
class FakePool : public shell::ProcessPool
{
public:
    // The run is queued with its own wait count, 1 unless waitsOf names it, and mostAtOnce records
    // the largest queue size seen. The returned result carries only started, because the run's end
    // comes later through waitForEnded.
    shell::ProcessResult start(int id, const shell::ProcessRequest &request,
                               const shell::ProcessRunner::SliceCallback &) override
    {
        const QString runId = request.arguments.front();
        started << runId;
        if (beforeEnd) {
            beforeEnd(request);
        }
        running.push_back({id, request, waitsOf.count(runId) ? waitsOf[runId] : 1});
        mostAtOnce = std::max(mostAtOnce, int(running.size()));
        shell::ProcessResult result;
        result.started = true;
        return result;
    }

    // Each call counts down every running job by one. Jobs that reach zero end normally, with
    // their files written. Example: waitsOf 3 for run 1 means it ends on the third call, while
    // runs left at the default end on the call after they start. Jobs ended by endAll are appended
    // and then cleared, so each is reported once. The argument is ignored.
    std::vector<Ended> waitForEnded(int) override
    {
        ++waits;
        std::vector<Ended> ended;
        for (auto it = running.begin(); it != running.end();) {
            if (--it->waitsLeft <= 0) {
                ended.push_back({it->id, FakeRunner::writeResults(it->request, true)});
                it = running.erase(it);
            } else {
                ++it;
            }
        }
        ended.insert(ended.end(), killed.begin(), killed.end());
        killed.clear();
        return ended;
    }

    // Jobs ended by endAll count as pending until a wait reports them, so a caller looping on
    // pending() still collects them.
    int pending() const override { return int(running.size() + killed.size()); }

    // Every running job is recorded in endedByEndAll. Those listed in endsBeforeEndAll get a
    // normal end with their files; the others are reported as crashed. The queue is emptied either
    // way.
    void endAll() override
    {
        for (const Job &job : running) {
            const QString runId = job.request.arguments.front();
            endedByEndAll << runId;
            if (endsBeforeEndAll.contains(runId)) {
                killed.push_back({job.id, FakeRunner::writeResults(job.request, true)});
                continue;
            }
            shell::ProcessResult result;
            result.started = true;
            result.crashed = true;
            killed.push_back({job.id, result});
        }
        running.clear();
    }

    struct Job
    {
        int id;
        shell::ProcessRequest request;
        int waitsLeft;
    };
    // RunID to the number of waits before that run ends.
    std::map<QString, int> waitsOf;
    /// Done at the start of a run (for example, half the files of a run that is ended later).
    std::function<void(const shell::ProcessRequest &)> beforeEnd;
    std::vector<Job> running;
    // Results made by endAll and held for the next waitForEnded.
    std::vector<Ended> killed;
    QStringList started, endedByEndAll;
    /// Runs that end normally just before `endAll` reaches them.
    QStringList endsBeforeEndAll;
    // Highest count of jobs running at the same time, checked against the jobs setting.
    int mostAtOnce = 0;
    // Number of waitForEnded calls so far; a cancel callback can key off it.
    int waits = 0;
};

/// The real pool at normal priority (see NormalPriorityRunner below).
class NormalPriorityPool : public shell::QProcessPool
{
public:
    shell::ProcessResult start(int id, const shell::ProcessRequest &request,
                               const shell::ProcessRunner::SliceCallback &onSlice) override
    {
        // A copy of the request with lowestPriority cleared is started, so the caller's request is
        // left as it was.
        shell::ProcessRequest normal = request;
        normal.lowestPriority = false;
        return QProcessPool::start(id, normal, onSlice);
    }
};

class CalculationTest : public test::DemoProjectTest
{
protected:
    void SetUp() override
    {
        DemoProjectTest::SetUp();
        // Any existing file serves as the model for the fake runner.
        fakeModel = path(QStringLiteral("bin/keldar_focus"));
        test::writeAll(fakeModel, QByteArray("#!/bin/sh\nexit 0\n"));
        // Owner execute is added to the file's existing permission bits rather than replacing
        // them.
        QFile::setPermissions(fakeModel, QFile::permissions(fakeModel) | QFile::ExeOwner);
    }

    // Runs the selected runs one at a time through withRunner when one is given, otherwise through
    // the fake runner. today is fixed so each call sees the same day.
    calc::CalculationReport calculate(const QString &model,
                                      const calc::CalculationCallbacks &callbacks = {},
                                      shell::ProcessRunner *withRunner = nullptr)
    {
        EXPECT_TRUE(calc::OpenProjectNamed(*dm, QStringLiteral("demo")));
        calc::CalculationSettings settings;
        settings.modelProgram = model;
        settings.today = QDate(2026, 1, 2);
        calc::Calculation calculation(*dm, prompter, withRunner ? *withRunner : runner, recycler,
                                      settings);
        return calculation.calculateSelected(callbacks);
    }

    // The pool's jobs value caps how many models run at once. An empty model means the fake one,
    // and minimal turns off graphical output. A 20 ms slice keeps the wait between checks short.
    calc::CalculationReport calculateInPool(shell::ProcessPool &pool, int jobs,
                                            const calc::CalculationCallbacks &callbacks = {},
                                            const QString &model = {}, bool minimal = false)
    {
        EXPECT_TRUE(calc::OpenProjectNamed(*dm, QStringLiteral("demo")));
        calc::CalculationSettings settings;
        settings.modelProgram = model.isEmpty() ? fakeModel : model;
        settings.today = QDate(2026, 1, 2);
        // A fixed creation stamp: two calculations compared byte for byte may straddle a minute.
        settings.exportEnvironment.now = QDateTime(QDate(2026, 1, 2), QTime(10, 0));
        settings.jobs = jobs;
        settings.sliceMilliseconds = 20;
        settings.prepare.graphicalOutput = !minimal;
        calc::Calculation calculation(*dm, prompter, pool, recycler, settings);
        return calculation.calculateSelected(callbacks);
    }

    /// Name and bytes of every file in the run-files folder.
    std::map<QString, QByteArray> runFolderFiles() const
    {
        std::map<QString, QByteArray> files;
        for (QDirIterator it(runFolder, QDir::Files); it.hasNext();) {
            it.next();
            files[it.fileName()] = test::readAll(it.filePath());
        }
        return files;
    }

    // Reads the status stored in the database, not the one in a report.
    QString status(const QString &runId)
    {
        return scalar(QStringLiteral("SELECT RunResults FROM Runs WHERE RunID = ?"), {runId})
            .toString();
    }

    // Arguments are joined with spaces; with the RunID as the only argument, each entry is just
    // the RunID, such as "000000001".
    QStringList startedRuns() const
    {
        QStringList ids;
        for (const auto &request : runner.requests) {
            ids << request.arguments.join(QLatin1Char(' '));
        }
        return ids;
    }

    FakeRunner runner;
    QString fakeModel;
};

/// The real runner at normal priority: on a busy test machine a model at the lowest priority
/// may wait minutes for the processor. The priority itself is checked with the fake runner.
class NormalPriorityRunner : public shell::QProcessRunner
{
public:
    NormalPriorityRunner() : QProcessRunner(50) {}
    shell::ProcessResult runProgramAndWait(const shell::ProcessRequest &request,
                                           const SliceCallback &onSlice) override
    {
        shell::ProcessRequest normal = request;
        normal.lowestPriority = false;
        return QProcessRunner::runProgramAndWait(normal, onSlice);
    }
};

} // namespace

TEST_F(CalculationTest, calculatesTheSelectedRunsInRunOrderAndUpdatesEveryStatus)
{
    // Run 2 is unselected and every status is preset to "Available", so any status that differs
    // afterwards was recomputed.
    execute(QStringLiteral("UPDATE Runs SET Selected = 'No' WHERE RunID = '000000002'"));
    execute(QStringLiteral("UPDATE Runs SET RunResults = 'Available'"));
    // Only run 1 ends normally; run 3 leaves an .err without an end line and no .sum.
    runner.behaviour = [](const shell::ProcessRequest &request) {
        return FakeRunner::writeResults(request,
                                        request.arguments.front() == QLatin1String("000000001"));
    };
    std::vector<calc::CalculationProgress> progress;
    int slices = 0;
    calc::CalculationCallbacks callbacks;
    callbacks.runStarting = [&](const calc::CalculationProgress &p) { progress.push_back(p); };
    callbacks.onSlice = [&] { ++slices; };

    const calc::CalculationReport report = calculate(fakeModel, callbacks);

    ASSERT_EQ(startedRuns(), (QStringList{QStringLiteral("000000001"), QStringLiteral("000000003")}));
    for (const auto &request : runner.requests) {
        EXPECT_EQ(request.program, fakeModel);
        EXPECT_EQ(request.workingFolder, runFolder);
        EXPECT_TRUE(request.lowestPriority);
    }
    ASSERT_EQ(progress.size(), 2u);
    // index counts among the selected runs, from 1: run 3 is the second of two.
    EXPECT_EQ(progress[1].index, 2);
    EXPECT_EQ(progress[1].count, 2);
    EXPECT_EQ(progress[1].runId, QStringLiteral("000000003"));
    EXPECT_EQ(slices, 2);
    EXPECT_EQ(report.modelStarts, 2);
    EXPECT_FALSE(report.cancelled || report.stopped);

    // Every run's status follows its files, the unselected one included.
    EXPECT_EQ(status(QStringLiteral("000000001")), QStringLiteral("Available"));
    // Run 2 was not calculated and has no files, yet its preset "Available" is replaced by "Not
    // available".
    EXPECT_EQ(status(QStringLiteral("000000002")), QStringLiteral("Not available"));
    EXPECT_EQ(status(QStringLiteral("000000003")), QStringLiteral("Error"));
    ASSERT_EQ(report.runs.size(), 2u);
    EXPECT_EQ(report.runs[0].status, QStringLiteral("Available"));
    EXPECT_EQ(report.runs[1].step, calc::RunStep::ModelEnded);
    EXPECT_EQ(report.runs[1].status, QStringLiteral("Error"));

    // Input, meteo and start script lie in the run-files folder.
    EXPECT_TRUE(test::readAll(runFile(QStringLiteral("000000001.txw"))).startsWith("*"));
    EXPECT_TRUE(QFileInfo::exists(runFile(QStringLiteral("000000003.txw"))));
    EXPECT_FALSE(QFileInfo::exists(runFile(QStringLiteral("000000002.txw"))));
    EXPECT_TRUE(QFileInfo::exists(runFile(QStringLiteral("DEMO_MET.met"))));
    // Each run writes the start script again, so the one left in the folder is for the last run,
    // 000000003.
    EXPECT_EQ(test::readAll(runFile(QStringLiteral("keldar.sh"))),
              calc::startScriptText(fakeModel, QStringLiteral("000000003")));
    EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().front().toStdString();
    // The run browser stays on the run it stood on.
    EXPECT_EQ(dm->dataSet(QStringLiteral("qryRuns")).text(QStringLiteral("RunID")),
              QStringLiteral("000000001"));
}

TEST_F(CalculationTest, aRefusedRunIsSkippedWithItsOldFilesGoneAndTheNextRunGoesOn)
{
    // With no application scheme, run 1 fails the checks. Its old .sum and .err are recycled, so
    // its status falls to "Not available" and the other two runs still start.
    execute(QStringLiteral("UPDATE Runs SET ApplicationSchemeID = NULL WHERE RunID = '000000001'"));
    test::writeAll(runFile(QStringLiteral("000000001.sum")), "old summary\r\n");
    test::writeAll(runFile(QStringLiteral("000000001.err")), "End of simulation\r\n");

    const calc::CalculationReport report = calculate(fakeModel);

    EXPECT_EQ(prompter.texts(),
              std::vector<QString>{QStringLiteral("Run 000000001: Please select an application scheme")});
    EXPECT_EQ(startedRuns(), (QStringList{QStringLiteral("000000002"), QStringLiteral("000000003")}));
    EXPECT_EQ(report.runs[0].step, calc::RunStep::Refused);
    EXPECT_TRUE(recycler.recycled.contains(QStringLiteral("000000001.sum")));
    EXPECT_EQ(status(QStringLiteral("000000001")), QStringLiteral("Not available"));
    EXPECT_EQ(status(QStringLiteral("000000002")), QStringLiteral("Available"));
    EXPECT_EQ(status(QStringLiteral("000000003")), QStringLiteral("Available"));
}

TEST_F(CalculationTest, aMissingModelGivesOneMessageAndEveryRunStillGetsItsInputFiles)
{
    // Run 2 starts with an old summary, yet every run ends as "Not available" when the model
    // cannot be found.
    test::writeAll(runFile(QStringLiteral("000000002.sum")), "old summary\r\n");
    const QString missing = path(QStringLiteral("bin/no_model"));

    const calc::CalculationReport report = calculate(missing);

    ASSERT_EQ(prompter.shown.size(), 1u);
    // A single message for the missing model, not one per run; no process is started.
    EXPECT_TRUE(prompter.shown[0].text.startsWith(shell::fileMissingMessage(missing)));
    EXPECT_TRUE(runner.requests.empty());
    for (const char *runId : {"000000001", "000000002", "000000003"}) {
        const QString id = QString::fromLatin1(runId);
        EXPECT_TRUE(QFileInfo::exists(runFile(id + QStringLiteral(".txw")))) << runId;
        EXPECT_EQ(status(id), QStringLiteral("Not available")) << runId;
    }
    EXPECT_EQ(report.runs[2].step, calc::RunStep::ModelNotRun);
}

TEST_F(CalculationTest, aCrashOrAModelThatWritesNothingIsReportedAndTheNextRunGoesOn)
{
    // Run 1 crashes, run 2 exits with code 2 and writes nothing, and run 3 ends normally.
    runner.behaviour = [](const shell::ProcessRequest &request) {
        shell::ProcessResult result;
        result.started = true;
        const QString runId = request.arguments.front();
        if (runId == QLatin1String("000000001")) {
            result.crashed = true;
            result.errorMessage = QStringLiteral("Process crashed");
            return result;
        }
        if (runId == QLatin1String("000000002")) {
            result.exitCode = 2;
            return result;
        }
        return FakeRunner::writeResults(request, true);
    };

    const calc::CalculationReport report = calculate(fakeModel);

    EXPECT_EQ(runner.requests.size(), 3u);
    ASSERT_EQ(prompter.shown.size(), 2u);
    EXPECT_TRUE(prompter.shown[0].text.startsWith(
        QStringLiteral("The model ended abnormally for run 000000001.")));
    // The model's console output is kept beside its files and named in the message.
    EXPECT_TRUE(runner.requests[1].outputFile.endsWith(QStringLiteral("/000000002.log")));
    // The message gives the exit code and the path of the captured console output taken from the
    // request.
    EXPECT_EQ(prompter.shown[1].text,
              QStringLiteral("The model wrote no results for run 000000002 (exit code 2).\r\n"
                             "What the model printed is in '%1'.")
                  .arg(runner.requests[1].outputFile));
    EXPECT_EQ(report.runs[0].step, calc::RunStep::ModelCrashed);
    // A crash is an error of the run, whatever files the model left: its error file says so.
    EXPECT_EQ(status(QStringLiteral("000000001")), QStringLiteral("Error"));
    // The crash is written into the run's error file, which is why the stored status is "Error"
    // and not "Not available".
    EXPECT_TRUE(test::readAll(runFile(QStringLiteral("000000001.err")))
                    .contains("* The model ended abnormally: Process crashed"));
    EXPECT_EQ(status(QStringLiteral("000000002")), QStringLiteral("Not available"));
    EXPECT_EQ(status(QStringLiteral("000000003")), QStringLiteral("Available"));
}

TEST_F(CalculationTest, aMeteoFailureIsReportedAndTheModelStillRuns)
{
    // With no meteo data, each of the three runs reports the meteo file failure, and all three
    // models are still started.
    execute(QStringLiteral("DELETE FROM MeteoData"));
    calculate(fakeModel);
    EXPECT_EQ(runner.requests.size(), 3u);
    EXPECT_EQ(prompter.texts(),
              std::vector<QString>(3, QStringLiteral("Unable to create meteo file[DEMO_LOC]")));
}

TEST_F(CalculationTest, cancelStopsAfterTheCurrentRunAndStillUpdatesTheStatuses)
{
    execute(QStringLiteral("UPDATE Runs SET RunResults = 'Available'"));
    calc::CalculationCallbacks callbacks;
    // The cancel callback always answers yes. Run 1 still runs to its end, and no later run is
    // started.
    callbacks.cancelRequested = [] { return true; };

    const calc::CalculationReport report = calculate(fakeModel, callbacks);

    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(startedRuns(), QStringList{QStringLiteral("000000001")});
    EXPECT_EQ(report.runs[1].step, calc::RunStep::NotReached);
    EXPECT_EQ(status(QStringLiteral("000000001")), QStringLiteral("Available"));
    // Run 2 was preset to "Available" but never ran and has no files, so the status update after
    // cancelling sets "Not available".
    EXPECT_EQ(status(QStringLiteral("000000002")), QStringLiteral("Not available"));
}

TEST_F(CalculationTest, aMissingRunFilesFolderStopsTheCalculation)
{
    // Without the run-files folder the whole calculation stops: one message and no model started.
    ASSERT_TRUE(QDir(runFolder).removeRecursively());
    const calc::CalculationReport report = calculate(fakeModel);
    EXPECT_TRUE(report.stopped);
    EXPECT_TRUE(runner.requests.empty());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_TRUE(prompter.shown[0].text.startsWith(
        QStringLiteral("Unable to find the project directory : \r\n") + runFolder));
    EXPECT_EQ(report.runs[1].step, calc::RunStep::NotReached);
    EXPECT_EQ(status(QStringLiteral("000000001")), QStringLiteral("Not available"));
}

TEST_F(CalculationTest, theStandInModelMakesEveryDemoRunAvailable)
{
    // The real model program from the build folder, started through the normal-priority runner so
    // it is not left waiting on a busy machine.
    const QString model = QStringLiteral(KELDAR_BIN_DIR "/keldar_focus");
    ASSERT_TRUE(QFileInfo(model).isExecutable()) << "build keldar_focus first";
    NormalPriorityRunner realRunner;

    const calc::CalculationReport report = calculate(model, {}, &realRunner);

    EXPECT_EQ(report.modelStarts, 3);
    for (const char *runId : {"000000001", "000000002", "000000003"}) {
        EXPECT_EQ(status(QString::fromLatin1(runId)), QStringLiteral("Available")) << runId;
    }
    EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().front().toStdString();
    const QByteArray err = test::readAll(runFile(QStringLiteral("000000002.err")));
    EXPECT_TRUE(err.contains("End of simulation")) << err.toStdString();
}

TEST_F(CalculationTest, aSecondCalculationInTheSameFolderIsRefusedAndALeftLockIsTakenOver)
{
    execute(QStringLiteral("UPDATE Runs SET RunResults = 'Available'"));
    const QString lockPath = calc::CalculationLock::lockFilePath(runFolder);
    {
        // Another program is calculating in the folder, reached through a link to it.
        const QString link = path(QStringLiteral("linked"));
        // The lock is taken through a symbolic link to the folder, while the calculation uses the
        // real path; the lock is still found, and its message names the lock file by the real
        // path.
        ASSERT_TRUE(QFile::link(runFolder, link));
        // The lock object lives until the end of the block, so the calculation inside the block
        // meets a held lock.
        const calc::CalculationLock other({link});
        try {
            calculate(fakeModel);
            ADD_FAILURE() << "a second calculation in the folder ran";
        } catch (const keldar::Error &error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("being calculated by another program")))
                << error.what();
            EXPECT_TRUE(error.message().contains(lockPath)) << error.what();
        }
        EXPECT_TRUE(runner.requests.empty());
        // The refused calculation ran no model and left the preset status untouched.
        EXPECT_EQ(status(QStringLiteral("000000001")), QStringLiteral("Available"));
    }
    // Lock files left behind, empty (a power loss before the owner was written) or naming a
    // process that has gone, do not block the folder.
    for (const QByteArray &left : {QByteArray(), QByteArray("process 2147483000 on elsewhere\n")}) {
        runner.requests.clear();
        // Each pass writes a left-behind lock file before calculating; the calculation is expected
        // to go ahead and start models.
        test::writeAll(lockPath, left);
        calculate(fakeModel);
        EXPECT_FALSE(runner.requests.empty()) << left.toStdString();
    }
}

TEST_F(CalculationTest, runsUpToJobsModelsAtOnceAndUpdatesEachStatusAsItsModelEnds)
{
    // Every status is preset to "Error", so "Available" later shows a recomputed status.
    execute(QStringLiteral("UPDATE Runs SET RunResults = 'Error'"));
    FakePool pool;
    // With two jobs, runs 1 and 2 start first. Wait 1 ends run 2 and run 3 starts; wait 2 ends run
    // 3; wait 3 finally ends run 1.
    pool.waitsOf[QStringLiteral("000000001")] = 3; // the first run ends last
    std::vector<calc::CalculationProgress> progress;
    std::map<QString, QString> statusWhenSecondDone;
    calc::CalculationCallbacks callbacks;
    callbacks.progressChanged = [&](const calc::CalculationProgress &p) {
        progress.push_back(p);
        // The statuses are captured only the first time two runs are done, while run 1 is still
        // going on.
        if (p.done == 2 && statusWhenSecondDone.empty()) {
            for (const char *runId : {"000000001", "000000002", "000000003"}) {
                statusWhenSecondDone[QString::fromLatin1(runId)] = status(QString::fromLatin1(runId));
            }
        }
    };

    const calc::CalculationReport report = calculateInPool(pool, 2, callbacks);

    // Prepared and started in run order, never more than two at once.
    EXPECT_EQ(pool.started, (QStringList{QStringLiteral("000000001"), QStringLiteral("000000002"),
                                         QStringLiteral("000000003")}));
    EXPECT_EQ(pool.mostAtOnce, 2);
    EXPECT_EQ(report.modelStarts, 3);
    EXPECT_FALSE(report.cancelled || report.stopped);
    for (const calc::RunOutcome &outcome : report.runs) {
        EXPECT_EQ(outcome.step, calc::RunStep::ModelEnded) << outcome.runId.toStdString();
        EXPECT_EQ(outcome.status, QStringLiteral("Available")) << outcome.runId.toStdString();
    }
    // Runs 2 and 3 had ended (and their statuses were stored) while run 1 still went on; its
    // old status went before its old files.
    EXPECT_EQ(statusWhenSecondDone[QStringLiteral("000000001")], QStringLiteral("Not available"));
    EXPECT_EQ(statusWhenSecondDone[QStringLiteral("000000002")], QStringLiteral("Available"));
    EXPECT_EQ(statusWhenSecondDone[QStringLiteral("000000003")], QStringLiteral("Available"));
    // Done, running and waiting add up; at the start two run and one waits.
    for (const calc::CalculationProgress &p : progress) {
        // A run counted as waiting, running or done is counted once; the sum can stay below 3
        // while a run is being prepared.
        EXPECT_LE(p.done + p.running + p.waiting, 3);
        EXPECT_EQ(p.running, p.runningRuns.size());
    }
    const auto twoRunning = std::find_if(progress.begin(), progress.end(),
                                         [](const auto &p) { return p.running == 2; });
    ASSERT_NE(twoRunning, progress.end());
    EXPECT_EQ(twoRunning->waiting, 1);
    EXPECT_EQ(twoRunning->runningRuns,
              (QStringList{QStringLiteral("000000001"), QStringLiteral("000000002")}));
    EXPECT_EQ(progress.back().done, 3);
    EXPECT_EQ(progress.back().running, 0);
    EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().front().toStdString();
}

TEST_F(CalculationTest, cancelStartsNoNewRunAndAsksWhetherToEndTheRunningOnes)
{
    // One case per answer to the end-running question, with the expected status and step of runs 1
    // and 2.
    struct Case
    {
        Button answer;
        QString status[2]; // of runs 1 and 2, which were going on
        calc::RunStep step[2];
    };
    const Case cases[] = {
        {Button::No,
         {QStringLiteral("Available"), QStringLiteral("Available")},
         {calc::RunStep::ModelEnded, calc::RunStep::ModelEnded}},
        // Run 1 is ended half way after writing its summary: not "Available". Run 2 ended on
        // its own just before: it keeps its results.
        {Button::Yes,
         {QStringLiteral("Not available"), QStringLiteral("Available")},
         {calc::RunStep::EndedByUser, calc::RunStep::ModelEnded}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer == Button::Yes ? "end them" : "let them finish");
        execute(QStringLiteral("UPDATE Runs SET RunResults = 'Available'"));
        prompter.shown.clear();
        // The prompter gives this answer to the question asked on cancel.
        prompter.script({c.answer});
        FakePool pool;
        // Five waits keep runs 1 and 2 going well past the first wait, when cancelling starts. Run
        // 2 is set up to end normally just as endAll reaches it.
        pool.waitsOf = {{QStringLiteral("000000001"), 5}, {QStringLiteral("000000002"), 5}};
        pool.endsBeforeEndAll = QStringList{QStringLiteral("000000002")};
        // Each started run first writes a partial summary, so a run ended half way still has a
        // .sum on disk.
        pool.beforeEnd = [](const shell::ProcessRequest &request) {
            test::writeAll(request.workingFolder + QLatin1Char('/') + request.arguments.front() +
                               QStringLiteral(".sum"),
                           "half a summary\r\n");
        };
        calc::CalculationCallbacks callbacks;
        // Cancel is asked for from the first wait on, after both runs started and run 3 is still
        // waiting.
        callbacks.cancelRequested = [&pool] { return pool.waits >= 1; };

        const calc::CalculationReport report = calculateInPool(pool, 2, callbacks);

        EXPECT_TRUE(report.cancelled);
        EXPECT_EQ(pool.started, (QStringList{QStringLiteral("000000001"),
                                             QStringLiteral("000000002")}));
        EXPECT_EQ(prompter.texts(), std::vector<QString>{calc::endRunningQuestion(2)});
        // Answering Yes calls endAll, which reaches both running runs, including the one that
        // ended on its own; No lets them finish.
        EXPECT_EQ(pool.endedByEndAll.size(), c.answer == Button::Yes ? 2 : 0);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(report.runs[i].step, c.step[i]) << i;
            EXPECT_EQ(report.runs[i].status, c.status[i]) << i;
        }
        // The run that never started keeps its files, so its status follows them.
        EXPECT_EQ(report.runs[2].step, calc::RunStep::NotReached);
        EXPECT_EQ(status(QStringLiteral("000000003")), QStringLiteral("Not available"));
    }
}

TEST_F(CalculationTest, aFailingRunAmongParallelOnesIsReportedAndTheOthersGoOn)
{
    // Run 1 is refused by the checks, run 2's model cannot start, run 3 runs.
    execute(QStringLiteral("UPDATE Runs SET ApplicationSchemeID = NULL WHERE RunID = '000000001'"));
    // Run 2's start is refused with an error message and no started flag. Run 1 is refused earlier
    // by the checks, so only run 3 reaches the pool.
    struct RefusingPool : FakePool
    {
        shell::ProcessResult start(int id, const shell::ProcessRequest &request,
                                   const shell::ProcessRunner::SliceCallback &onSlice) override
        {
            if (request.arguments.front() == QLatin1String("000000002")) {
                shell::ProcessResult result;
                result.errorMessage = QStringLiteral("cannot start");
                return result;
            }
            return FakePool::start(id, request, onSlice);
        }
    } pool;

    // Three jobs at once, so a failing run cannot hold back the others.
    const calc::CalculationReport report = calculateInPool(pool, 3);

    EXPECT_EQ(pool.started, QStringList{QStringLiteral("000000003")});
    EXPECT_EQ(prompter.texts(),
              (std::vector<QString>{QStringLiteral("Run 000000001: Please select an application scheme"),
                                    QStringLiteral("cannot start")}));
    EXPECT_EQ(report.runs[0].step, calc::RunStep::Refused);
    EXPECT_EQ(report.runs[1].step, calc::RunStep::ModelNotRun);
    EXPECT_EQ(report.runs[2].step, calc::RunStep::ModelEnded);
    // Only run 3 counts as a model start; neither the refused run nor the one that failed to start
    // does.
    EXPECT_EQ(report.modelStarts, 1);
    EXPECT_EQ(status(QStringLiteral("000000003")), QStringLiteral("Available"));
}

TEST_F(CalculationTest, parallelAndSequentialCalculationsWriteTheSameFilesAndStatuses)
{
    const QString model = QStringLiteral(KELDAR_BIN_DIR "/keldar_focus");
    ASSERT_TRUE(QFileInfo(model).isExecutable()) << "build keldar_focus first";
    NormalPriorityRunner sequentialRunner;
    // The sequential case uses the pool interface with one job through a normal-priority real
    // runner, so both calculations go through calculateInPool.
    shell::RunnerPool sequential(sequentialRunner);
    const calc::CalculationReport one = calculateInPool(sequential, 1, {}, model, true);
    const std::map<QString, QByteArray> sequentialFiles = runFolderFiles();
    const std::vector<QString> sequentialMessages = prompter.texts();

    // Statuses are reset to "Error" and messages cleared, so the second calculation's results come
    // only from its own work.
    execute(QStringLiteral("UPDATE Runs SET RunResults = 'Error'"));
    prompter.shown.clear();
    NormalPriorityPool parallel;
    // Minimal output is used in both calculations, and the fixed creation stamp set in
    // calculateInPool lets the files be compared byte for byte.
    const calc::CalculationReport three = calculateInPool(parallel, 3, {}, model, true);
    const std::map<QString, QByteArray> parallelFiles = runFolderFiles();

    EXPECT_EQ(one.modelStarts, 3);
    EXPECT_EQ(three.modelStarts, 3);
    EXPECT_EQ(prompter.texts(), sequentialMessages);
    // The same files, byte for byte: input, meteo, start script and the model's outputs.
    EXPECT_TRUE(sequentialFiles.count(QStringLiteral("000000001.txw")));
    EXPECT_TRUE(sequentialFiles.count(QStringLiteral("000000003.sum")));
    // Both folders hold the same set of file names. at() would throw for a file missing from the
    // parallel run, so the sizes are asserted first.
    ASSERT_EQ(parallelFiles.size(), sequentialFiles.size());
    for (const auto &[name, bytes] : sequentialFiles) {
        EXPECT_TRUE(parallelFiles.at(name) == bytes) << name.toStdString();
    }
    ASSERT_EQ(three.runs.size(), 3u);
    for (std::size_t i = 0; i < one.runs.size(); ++i) {
        EXPECT_EQ(three.runs[i].status, one.runs[i].status);
        EXPECT_EQ(three.runs[i].status, QStringLiteral("Available"));
    }
}
