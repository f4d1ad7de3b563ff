#include "core/calc/Calculation.h"
#include "core/calc/CalculationLock.h"
#include "core/database/DataSet.h"
#include "core/shell/Paths.h"
#include "core/shell/ProcessRunner.h"

#include "DemoProject.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <functional>
#include <gtest/gtest.h>

using namespace keldar;

namespace {

/// Stands in for the model: remembers each start and does what the test asks in the working
/// folder.
class FakeRunner : public shell::ProcessRunner
{
public:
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
        const QString base = request.workingFolder + QLatin1Char('/') + request.arguments.front();
        test::writeAll(base + QStringLiteral(".err"),
                       normalEnd ? QByteArray("Fake model\r\nEnd of simulation\r\n")
                                 : QByteArray("Fake model\r\nError: stopped\r\n"));
        if (normalEnd) {
            test::writeAll(base + QStringLiteral(".sum"), QByteArray("Fake summary\r\n"));
        }
        shell::ProcessResult result;
        result.started = true;
        result.exitCode = normalEnd ? 0 : 1;
        return result;
    }

    std::function<shell::ProcessResult(const shell::ProcessRequest &)> behaviour;
    std::vector<shell::ProcessRequest> requests;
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
        QFile::setPermissions(fakeModel, QFile::permissions(fakeModel) | QFile::ExeOwner);
    }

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

    QString status(const QString &runId)
    {
        return scalar(QStringLiteral("SELECT RunResults FROM Runs WHERE RunID = ?"), {runId})
            .toString();
    }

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
    execute(QStringLiteral("UPDATE Runs SET Selected = 'No' WHERE RunID = '000000002'"));
    execute(QStringLiteral("UPDATE Runs SET RunResults = 'Available'"));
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
    EXPECT_EQ(progress[1].index, 2);
    EXPECT_EQ(progress[1].count, 2);
    EXPECT_EQ(progress[1].runId, QStringLiteral("000000003"));
    EXPECT_EQ(slices, 2);
    EXPECT_EQ(report.modelStarts, 2);
    EXPECT_FALSE(report.cancelled || report.stopped);

    // Every run's status follows its files, the unselected one included.
    EXPECT_EQ(status(QStringLiteral("000000001")), QStringLiteral("Available"));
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
    EXPECT_EQ(test::readAll(runFile(QStringLiteral("keldar.sh"))),
              calc::startScriptText(fakeModel, QStringLiteral("000000003")));
    EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().front().toStdString();
    // The run browser stays on the run it stood on.
    EXPECT_EQ(dm->dataSet(QStringLiteral("qryRuns")).text(QStringLiteral("RunID")),
              QStringLiteral("000000001"));
}

TEST_F(CalculationTest, aRefusedRunIsSkippedWithItsOldFilesGoneAndTheNextRunGoesOn)
{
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
    test::writeAll(runFile(QStringLiteral("000000002.sum")), "old summary\r\n");
    const QString missing = path(QStringLiteral("bin/no_model"));

    const calc::CalculationReport report = calculate(missing);

    ASSERT_EQ(prompter.shown.size(), 1u);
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
    EXPECT_EQ(prompter.shown[1].text,
              QStringLiteral("The model wrote no results for run 000000002 (exit code 2)."));
    EXPECT_EQ(report.runs[0].step, calc::RunStep::ModelCrashed);
    EXPECT_EQ(status(QStringLiteral("000000001")), QStringLiteral("Not available"));
    EXPECT_EQ(status(QStringLiteral("000000002")), QStringLiteral("Not available"));
    EXPECT_EQ(status(QStringLiteral("000000003")), QStringLiteral("Available"));
}

TEST_F(CalculationTest, aMeteoFailureIsReportedAndTheModelStillRuns)
{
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
    callbacks.cancelRequested = [] { return true; };

    const calc::CalculationReport report = calculate(fakeModel, callbacks);

    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(startedRuns(), QStringList{QStringLiteral("000000001")});
    EXPECT_EQ(report.runs[1].step, calc::RunStep::NotReached);
    EXPECT_EQ(status(QStringLiteral("000000001")), QStringLiteral("Available"));
    EXPECT_EQ(status(QStringLiteral("000000002")), QStringLiteral("Not available"));
}

TEST_F(CalculationTest, aMissingRunFilesFolderStopsTheCalculation)
{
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

TEST_F(CalculationTest, aSecondCalculationOfTheSameProjectIsRefusedAndALeftLockIsTakenOver)
{
    execute(QStringLiteral("UPDATE Runs SET RunResults = 'Available'"));
    ASSERT_TRUE(calc::OpenProjectNamed(*dm, QStringLiteral("demo")));
    const QString lockPath = calc::CalculationLock::lockFilePath(
        dm->state().databasePath,
        dm->dataSet(QStringLiteral("tblKeldarMap")).value(QStringLiteral("MapID")).toLongLong());
    {
        // Another program is calculating the project.
        QLockFile other(lockPath);
        ASSERT_TRUE(other.tryLock(0));
        try {
            calculate(fakeModel);
            ADD_FAILURE() << "a second calculation of the project ran";
        } catch (const keldar::Error &error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("is being calculated by another program")))
                << error.what();
        }
        EXPECT_TRUE(runner.requests.empty());
        EXPECT_EQ(status(QStringLiteral("000000001")), QStringLiteral("Available"));
    }
    // A lock left behind by a process that was killed does not block the project.
    test::writeAll(lockPath, QByteArray("2147483000\nkeldar\n") + QSysInfo::machineHostName().toUtf8() + "\n");
    calculate(fakeModel);
    EXPECT_FALSE(runner.requests.empty());
    EXPECT_FALSE(QFileInfo::exists(lockPath)) << "the lock goes with its owner";
}
