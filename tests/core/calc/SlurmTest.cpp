/*
 * Tests the Slurm path of a calculation without a real cluster. Fake sbatch and squeue shell
 * scripts in a temporary program folder record their arguments and answer as each test scripts
 * them. Pure functions are checked directly: the job-array script text, the output-file pattern
 * and the parsing of squeue and sacct lines into task counts. The fixture's submit opens the demo
 * project and sends its selected runs through submitToSlurm with options whose programFolder
 * points at the fakes. followJob is driven by a sleep callback that moves the fake squeue's answer
 * on.
 */
#include "core/calc/Calculation.h"
#include "core/calc/Slurm.h"
#include "core/shell/Errors.h"
#include "core/shell/ProcessRunner.h"

#include "DemoProject.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace keldar;

namespace {

/// Writes an executable shell script that stands in for one of Slurm's programs.
void writeProgram(const QString &path, const QByteArray &body)
{
    // The shebang lets the file run as a program; ExeOwner is added to whatever permissions the
    // file already has.
    test::writeAll(path, QByteArrayLiteral("#!/bin/sh\n") + body);
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
}

class SlurmTest : public test::DemoProjectTest
{
protected:
    void SetUp() override
    {
        DemoProjectTest::SetUp();
        // options.programFolder points the Slurm code at the fake programs in slurm-bin. The model
        // is a script that only exits 0 and is only named in the job scripts.
        bin = path(QStringLiteral("slurm-bin"));
        options.programFolder = bin;
        model = path(QStringLiteral("bin/keldar_focus"));
        writeProgram(model, "exit 0\n");
    }

    /// An sbatch that records its arguments, one a line, and answers as `answer` says.
    void fakeSbatch(const QByteArray &answer)
    {
        // The script writes each argument on its own line to sbatch.args, replacing the file on
        // every call. It then runs answer, whose output and exit code are what the submission
        // sees.
        writeProgram(bin + QStringLiteral("/sbatch"),
                     "for a in \"$@\"; do echo \"$a\"; done > \"" + bin.toUtf8() +
                         "/sbatch.args\"\n" + answer);
    }

    QStringList sbatchArguments() const
    {
        // Empty lines are dropped, so an empty argument would not appear in the list.
        return QString::fromUtf8(test::readAll(bin + QStringLiteral("/sbatch.args")))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Each call reopens the demo project and builds a new Calculation with the fixed date, so
    // repeated submissions in one test start alike.
    calc::ClusterSubmission submit()
    {
        EXPECT_TRUE(calc::OpenProjectNamed(*dm, QStringLiteral("demo")));
        calc::CalculationSettings settings;
        settings.modelProgram = model;
        settings.today = QDate(2026, 1, 2);
        calc::Calculation calculation(*dm, prompter, runner, recycler, settings);
        return calculation.submitToSlurm(calc::SelectedRunIds(*dm), options);
    }

    /// Never used: nothing runs locally on the cluster path.
    struct NoRunner : shell::ProcessRunner
    {
        // Any call fails the test, which shows the submission started no model locally.
        shell::ProcessResult runProgramAndWait(const shell::ProcessRequest &,
                                               const SliceCallback &) override
        {
            ADD_FAILURE() << "a model was started locally";
            return {};
        }
    } runner;
    QString bin, model;
    calc::SlurmOptions options;
};

} // namespace

TEST(SlurmScript, startsEachTaskInItsRunFolderWithTheRunIdQuotedForTheShell)
{
    // Task indices follow the list order: the first run becomes case 0 and the second case 1,
    // while any other index prints an error and exits 2. The folder with a quote and the model
    // path with a space are single-quoted; the plain folder and the run ids stay bare.
    const QByteArray script = calc::jobArrayScriptText(
        QStringLiteral("/opt/my model/keldar_focus"),
        {{QStringLiteral("000000001"), QStringLiteral("/data/it's here/keldar")},
         {QStringLiteral("00002d_m1"), QStringLiteral("/data/b/keldar")}});
    EXPECT_EQ(script, "#!/bin/sh\n"
                      "# Keldar calculation: array task i starts the model with the RunID of run i "
                      "in that run's run-files folder.\n"
                      "case \"$SLURM_ARRAY_TASK_ID\" in\n"
                      "0) cd '/data/it'\\''s here/keldar' && exec '/opt/my model/keldar_focus' "
                      "000000001 ;;\n"
                      "1) cd /data/b/keldar && exec '/opt/my model/keldar_focus' 00002d_m1 ;;\n"
                      "*) echo \"keldar: no run for array task $SLURM_ARRAY_TASK_ID\" >&2; exit 2 ;;\n"
                      "esac\n");
    // % in the folder is doubled because Slurm reads % in the output pattern as a placeholder; %A
    // and %a stay for the job id and the array task id.
    EXPECT_EQ(calc::taskOutputPattern(QStringLiteral("/a/100%/keldar")),
              QStringLiteral("/a/100%%/keldar/keldar-slurm-%A_%a.out"));
}

TEST(SlurmQueue, countsTasksByStateFromSqueueAndSacctLines)
{
    // Each case holds the squeue or sacct output, the job's task count, and the expected counts,
    // ended flag and unsuccessful tasks with their state.
    struct Case
    {
        const char *output;
        int tasks, done, running, waiting;
        bool finished;
        std::vector<std::pair<int, QString>> unsuccessful;
    };
    // In the first case, [2-4,6] expands to four pending tasks. Tasks 0 and 5 have ended, so done
    // is 2 though only 0 completed, and FAILED task 5 is listed. [0-39%2] gives 40 tasks, with %2
    // adding none. COMPLETING counts as running. With no lines, all 3 tasks count as done. In the
    // last two cases, the tasks no line names count as running.
    const Case cases[] = {
        {"12_0|COMPLETED\n12_1|RUNNING\n12_[2-4,6]|PENDING\n12_5|FAILED\n", 7, 2, 1, 4, false,
         {{5, QStringLiteral("FAILED")}}},
        {"12_[0-39%2]|PENDING\n", 40, 0, 0, 40, false, {}},
        {"12_0|COMPLETING\n12_1|COMPLETED\n", 2, 1, 1, 0, false, {}},
        // sacct: "CANCELLED by 0"; the job line without a task is skipped.
        {"12|COMPLETED\n12_0|COMPLETED\n12_1|CANCELLED by 0\n12_2|TIMEOUT\n", 3, 3, 0, 0, true,
         {{1, QStringLiteral("CANCELLED")}, {2, QStringLiteral("TIMEOUT")}}},
        // Tasks the controller has already forgotten have ended.
        {"", 3, 3, 0, 0, true, {}},
        // A line that names no task (another Slurm version's form) never makes the job ended.
        {"12|RUNNING\n", 2, 0, 2, 0, false, {}},
        {"12_0|COMPLETED\nsomething else\n", 2, 1, 1, 0, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.output);
        // In every case, done, running and waiting add up to the task count, and finished holds
        // only when all tasks are done.
        const calc::JobState state = calc::parseSqueueLines(c.output, c.tasks);
        EXPECT_EQ(state.done, c.done);
        EXPECT_EQ(state.running, c.running);
        EXPECT_EQ(state.waiting, c.waiting);
        EXPECT_EQ(state.finished, c.finished);
        EXPECT_EQ(state.unsuccessful, c.unsuccessful);
    }
}

TEST_F(SlurmTest, submitsOneArrayTaskPerRunWithTheOptionsAsArguments)
{
    // The answer has the --parsable form, job id then cluster after a semicolon; only 4711 becomes
    // the job id.
    fakeSbatch("echo '4711;main'\n");
    options.partition = QStringLiteral("long runs");
    options.timeLimit = QStringLiteral("2:00:00");

    const calc::ClusterSubmission cluster = submit();

    ASSERT_TRUE(cluster.submission.submitted) << cluster.submission.message.toStdString();
    EXPECT_EQ(cluster.submission.jobId, QStringLiteral("4711"));
    EXPECT_TRUE(cluster.script.startsWith(runFile(QStringLiteral("keldar-slurm-"))) &&
                cluster.script.endsWith(QStringLiteral(".sh")))
        << cluster.script.toStdString();
    // The fixed arguments come first, then the partition and time limit from the options, and the
    // script path last. --array=0-2 gives one index per run.
    EXPECT_EQ(sbatchArguments(),
              (QStringList{QStringLiteral("--parsable"), QStringLiteral("--array=0-2"),
                           QStringLiteral("--job-name=keldar"),
                           QStringLiteral("--output=") + calc::taskOutputPattern(runFolder),
                           QStringLiteral("--partition=long runs"),
                           QStringLiteral("--time=2:00:00"), cluster.script}));
    // The script on disk must equal what jobArrayScriptText builds for the three runs in the run
    // folder. Each run's .txw input file must have been written.
    std::vector<calc::ClusterTask> tasks;
    for (const char *runId : {"000000001", "000000002", "000000003"}) {
        tasks.push_back({QString::fromLatin1(runId), runFolder});
        EXPECT_TRUE(QFileInfo::exists(runFile(QString::fromLatin1(runId) + QStringLiteral(".txw"))));
    }
    EXPECT_EQ(test::readAll(cluster.script), calc::jobArrayScriptText(model, tasks));
    // Submitted runs are not yet calculated, so each reports step Submitted and no results.
    for (const calc::RunOutcome &outcome : cluster.report.runs) {
        EXPECT_EQ(outcome.step, calc::RunStep::Submitted);
        EXPECT_EQ(outcome.status, QStringLiteral("Not available"));
    }
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(SlurmTest, aFailingSbatchIsOneClearMessageWithNothingSubmittedAndTheInputsKept)
{
    struct Case
    {
        const char *name;
        QByteArray sbatch; // empty: no sbatch at all
        QString message;
    };
    // The cases are: no sbatch file, so the program cannot start; sbatch's error lines quoted and
    // joined with CRLF; a bare exit code; output without a job id, quoted as the message.
    const Case cases[] = {
        {"not installed", {}, QStringLiteral("could not be started")},
        {"bad partition",
         "echo 'sbatch: error: invalid partition specified: nope' >&2\n"
         "echo 'sbatch: error: Batch job submission failed: Invalid partition name specified' >&2\n"
         "exit 1\n",
         QStringLiteral("The cluster did not accept the job:\r\nsbatch: error: invalid partition "
                        "specified: nope\r\nsbatch: error: Batch job submission failed: Invalid "
                        "partition name specified")},
        {"refused without a word", "exit 1\n",
         QStringLiteral("The cluster did not accept the job (sbatch ended with exit code 1).")},
        {"no job id", "echo 'Submitted batch job'\n",
         QStringLiteral("The cluster did not accept the job:\r\nSubmitted batch job")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without sbatch, so the not-installed case really finds none.
        QFile::remove(bin + QStringLiteral("/sbatch"));
        if (!c.sbatch.isEmpty()) {
            fakeSbatch(c.sbatch);
        }
        const calc::ClusterSubmission cluster = submit();
        EXPECT_FALSE(cluster.submission.submitted);
        EXPECT_TRUE(cluster.submission.message.contains(c.message))
            << cluster.submission.message.toStdString();
        EXPECT_TRUE(cluster.submission.jobId.isEmpty());
        // The written inputs and the script stay, and the first run is marked ModelNotRun.
        EXPECT_TRUE(QFileInfo::exists(runFile(QStringLiteral("000000002.txw"))));
        EXPECT_TRUE(QFileInfo::exists(cluster.script));
        EXPECT_EQ(cluster.report.runs[0].step, calc::RunStep::ModelNotRun);
    }
}

TEST_F(SlurmTest, followsTheJobUntilEveryTaskHasEnded)
{
    // squeue answers from a file that each pause of the follower moves on by one state.
    const QStringList answers{
        QStringLiteral("7_[0-2]|PENDING"),
        QStringLiteral("7_0|RUNNING\n7_[1-2]|PENDING"),
        QStringLiteral("!fail"),
        QStringLiteral("7_0|COMPLETED\n7_1|FAILED\n7_2|RUNNING"),
        QStringLiteral("7_0|COMPLETED\n7_1|FAILED\n7_2|COMPLETED"),
    };
    // The fake squeue prints the content of the answer file, or fails with exit 1 when it reads
    // !fail.
    writeProgram(bin + QStringLiteral("/squeue"),
                 "a=$(cat \"" + bin.toUtf8() + "/answer\")\n"
                 "case \"$a\" in '!fail') echo 'squeue: error: timeout' >&2; exit 1 ;; esac\n"
                 "echo \"$a\"\n");
    int step = 0;
    std::vector<int> pauses;
    // Every pause the follower takes records its length and writes the next answer, so the query
    // after each pause sees the next state.
    const auto sleep = [&](int milliseconds) {
        pauses.push_back(milliseconds);
        test::writeAll(bin + QStringLiteral("/answer"), answers[step++].toUtf8());
    };
    std::vector<calc::JobState> seen;
    // Three tasks, a callback that collects each state shown, and the fake pause.
    const calc::JobState last = calc::followJob(
        calc::SlurmJobQuery(options), QStringLiteral("7"), 3,
        [&](const calc::JobState &state) { seen.push_back(state); }, sleep);

    EXPECT_TRUE(last.finished);
    EXPECT_EQ(last.unsuccessful, (std::vector<std::pair<int, QString>>{{1, QStringLiteral("FAILED")}}));
    // Five answers with one failed query give four reported states. The second state has one task
    // running and two pending from 7_[1-2].
    ASSERT_EQ(seen.size(), 4u); // the failed query shows nothing
    EXPECT_EQ(seen[1].running, 1);
    EXPECT_EQ(seen[1].waiting, 2);
    // The first pause is 1 s, and later pauses never get shorter.
    EXPECT_EQ(pauses.front(), 1000);
    EXPECT_TRUE(std::is_sorted(pauses.begin(), pauses.end()));

    // A scheduler that never answers ends the wait with an error.
    test::writeAll(bin + QStringLiteral("/answer"), "!fail");
    EXPECT_THROW(calc::followJob(calc::SlurmJobQuery(options), QStringLiteral("7"), 3, {},
                                 [](int) {}),
                 Error);
}

TEST_F(SlurmTest, aSubmittedJobKeepsCalculationsOutOfItsFoldersUntilItHasEnded)
{
    // sbatch answers a bare job id, and squeue prints the queue file, which here lists all three
    // tasks running.
    fakeSbatch("echo 4711\n");
    writeProgram(bin + QStringLiteral("/squeue"), "cat \"" + bin.toUtf8() + "/queue\"\n");
    test::writeAll(bin + QStringLiteral("/queue"), "4711_[0-2]|RUNNING\n");
    const calc::ClusterSubmission first = submit();
    ASSERT_TRUE(first.submission.submitted) << first.submission.message.toStdString();
    // The run folder's jobs file records the job id and its task count.
    EXPECT_EQ(test::readAll(calc::clusterJobsFilePath(runFolder)), "4711 3\n");

    // Neither a second submission nor a local calculation runs beside the job.
    EXPECT_THROW(
        {
            try {
                // A second submission while squeue still lists the job throws an Error naming the
                // job. The catch checks the message and rethrows for EXPECT_THROW.
                submit();
            } catch (const Error &error) {
                EXPECT_TRUE(error.message().contains(QStringLiteral("job 4711"))) << error.what();
                throw;
            }
        },
        Error);

    // Once the cluster has forgotten the job, it is done: the next submission gets a script of
    // its own.
    test::writeAll(bin + QStringLiteral("/queue"), "");
    fakeSbatch("echo 4712\n");
    const calc::ClusterSubmission second = submit();
    ASSERT_TRUE(second.submission.submitted) << second.submission.message.toStdString();
    // The new script gets a new name and the old one stays; the jobs file now holds only 4712.
    EXPECT_NE(second.script, first.script);
    EXPECT_TRUE(QFileInfo::exists(first.script));
    EXPECT_EQ(test::readAll(calc::clusterJobsFilePath(runFolder)), "4712 3\n");
    // Forgetting the only job removes the jobs file.
    calc::forgetClusterJob(runFolder, QStringLiteral("4712"));
    EXPECT_FALSE(QFileInfo::exists(calc::clusterJobsFilePath(runFolder)));
}

TEST_F(SlurmTest, anSbatchThatRunsOutOfTimeLeavesTheSubmissionUncertain)
{
    // sbatch takes 5 s but the submit timeout is 300 ms. The outcome is neither submitted nor
    // refused, and the message says the job may have been submitted.
    fakeSbatch("sleep 5\necho 4711\n");
    options.submitTimeoutMilliseconds = 300;
    const calc::ClusterSubmission cluster = submit();
    EXPECT_FALSE(cluster.submission.submitted);
    EXPECT_TRUE(cluster.submission.uncertain);
    EXPECT_TRUE(cluster.submission.message.contains(QStringLiteral("may have been submitted")));
}
