#include "cli/Command.h"
#include "core/database/DatabaseSetup.h"
#include "core/database/SqlUtil.h"
#include "support/SmallTmpfs.h"
#include "support/TempDir.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

using namespace keldar::cli;

namespace {

class CalcCommandTest : public keldar::test::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        database = path(QStringLiteral("Data/MIRLE_db.sqlite"));
        keldar::db::initDatabaseFile(database, true, path(QStringLiteral("projects")));
        runFolder = path(QStringLiteral("projects/Demo/keldar"));
        ASSERT_TRUE(QDir().mkpath(runFolder));
        // Unsetting KELDAR_MODEL keeps a value from the environment or an earlier test from
        // choosing the model; the default then finds keldar_focus.
        qunsetenv("KELDAR_MODEL");
    }

    void TearDown() override { qunsetenv("KELDAR_MODEL"); }

    int run(const QStringList &args)
    {
        // Empties both streams so each call's output is checked on its own.
        out.str("");
        err.str("");
        return runCommandLine(QStringList{QStringLiteral("--database"), database} + args, out, err);
    }

    /// Runs statements on the test database through a connection of its own.
    void execute(const QStringList &statements)
    {
        // The inner block destroys the QSqlDatabase handle before removeDatabase, which Qt needs
        // in order to drop the connection while no handle uses it.
        const QString name = QStringLiteral("calc-test");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(database);
            ASSERT_TRUE(db.open());
            for (const QString &statement : statements) {
                keldar::db::sql::run(db, statement);
            }
        }
        QSqlDatabase::removeDatabase(name);
    }
    void execute(const QString &statement) { execute(QStringList{statement}); }

    QString database, runFolder;
    std::ostringstream out, err;
};

// Counts occurrences of part, overlapping ones included, because the search resumes one character
// past each match; for example, 'aaa' holds 'aa' twice.
std::size_t count(const std::string &text, const std::string &part)
{
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

} // namespace

TEST_F(CalcCommandTest, calculatesTheDemoWithTheStandInModel)
{
    // The stand-in lies beside the test program, as beside the keldar program.
    ASSERT_TRUE(QFileInfo(QStringLiteral(KELDAR_BIN_DIR "/keldar_focus")).isExecutable())
        << "build keldar_focus first";
    // One model run (at the lowest priority, as always): the pond. The core tests run all three.
    execute(QStringLiteral("UPDATE Runs SET Selected = 'No' WHERE RunID <> '000000002'"));
    // out lists the status of every run of the project, not only the one calculated, while err
    // gets one progress line per calculated run.
    ASSERT_EQ(run({QStringLiteral("calc"), QStringLiteral("Demo")}), ExitOk) << err.str();
    EXPECT_EQ(out.str(), "000000001\tNot available\n"
                         "000000002\tAvailable\n"
                         "000000003\tNot available\n");
    EXPECT_EQ(err.str(), "keldar calc: Run 1 of 1: 000000002\n");
    EXPECT_TRUE(QFileInfo::exists(runFolder + QStringLiteral("/000000002.sum")));

    // The stored statuses are what `status` then lists.
    ASSERT_EQ(run({QStringLiteral("status"), QStringLiteral("Demo")}), ExitOk) << err.str();
    EXPECT_EQ(count(out.str(), "\tAvailable\n"), 1u);
}

TEST_F(CalcCommandTest, reportAndResultsGiveTheFiguresAsNumbers)
{
    // The short run number 2 names run 000000002, as the report's RunID shows.
    ASSERT_EQ(run({QStringLiteral("calc"), QStringLiteral("Demo"), QStringLiteral("2")}), ExitOk)
        << err.str();

    ASSERT_EQ(run({QStringLiteral("report"), QStringLiteral("2"), QStringLiteral("--json")}),
              ExitOk)
        << err.str();
    const QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).object();
    EXPECT_EQ(report[QStringLiteral("project")].toString(), QStringLiteral("Demo"));
    EXPECT_EQ(report[QStringLiteral("RunID")].toString(), QStringLiteral("000000002"));
    const QJsonObject water = report[QStringLiteral("water")].toObject();
    const QJsonObject sediment = report[QStringLiteral("sediment")].toObject();
    EXPECT_EQ(water[QStringLiteral("unit")].toString(), QStringLiteral("µg.L-1"));
    EXPECT_EQ(sediment[QStringLiteral("unit")].toString(), QStringLiteral("µg.kg-1 DW"));
    const QJsonArray pec = water[QStringLiteral("PEC")].toArray();
    // Ten PEC points, from day 1 up to day 100.
    ASSERT_EQ(pec.size(), 10) << out.str();
    EXPECT_EQ(pec[0].toObject()[QStringLiteral("days")], QJsonValue(1));
    EXPECT_EQ(pec[9].toObject()[QStringLiteral("days")], QJsonValue(100));
    EXPECT_TRUE(pec[0].toObject()[QStringLiteral("value")].isDouble());
    EXPECT_EQ(water[QStringLiteral("TWAEC")].toArray().size(), 10);
    EXPECT_EQ(sediment[QStringLiteral("TWAEC")].toArray().size(), 10);
    const QJsonValue maximum =
        water[QStringLiteral("globalMaximum")].toObject()[QStringLiteral("value")];
    ASSERT_TRUE(maximum.isDouble());
    EXPECT_GT(maximum.toDouble(), 0.0);

    ASSERT_EQ(run({QStringLiteral("results"), QStringLiteral("Demo"), QStringLiteral("--json")}),
              ExitOk)
        << err.str();
    const QJsonArray rows = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).array();
    ASSERT_EQ(rows.size(), 3);
    // Run 1 was not calculated, so its figures are JSON null rather than zero.
    EXPECT_TRUE(rows[0].toObject()[QStringLiteral("maxPECWater")].isNull());
    const QJsonObject pond = rows[1].toObject();
    EXPECT_EQ(pond[QStringLiteral("RunResults")].toString(), QStringLiteral("Available"));
    // The pond's maximum in results equals the global maximum given by report.
    EXPECT_EQ(pond[QStringLiteral("maxPECWater")], maximum);
    EXPECT_EQ(pond[QStringLiteral("TWAECSediment")].toArray().size(), 10);

    ASSERT_EQ(run({QStringLiteral("results"), QStringLiteral("Demo"), QStringLiteral("--csv")}),
              ExitOk);
    const QStringList lines = QString::fromStdString(out.str()).split(QLatin1Char('\n'),
                                                                      Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << out.str();
    EXPECT_TRUE(lines[0].startsWith(
        QStringLiteral("RunID,RunResults,Max PEC water (µg.L-1),Max PEC sediment (µg.kg-1 DW),")))
        << lines[0].toStdString();
    // Header and data rows hold the same number of commas, so empty fields keep their columns, as
    // in run 1's 'Not available,,,'.
    EXPECT_EQ(lines[0].count(QLatin1Char(',')), lines[2].count(QLatin1Char(',')));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("000000001,Not available,,,")));
    // Asking for CSV and JSON at once is a usage error.
    EXPECT_EQ(run({QStringLiteral("results"), QStringLiteral("Demo"), QStringLiteral("--csv"),
                   QStringLiteral("--json")}),
              ExitUsage);
}

TEST_F(CalcCommandTest, aMissingModelGivesOneMessageAndNoRunIsAvailable)
{
    const QString missing = path(QStringLiteral("nowhere/model"));
    // Points the model at a path that does not exist.
    qputenv("KELDAR_MODEL", missing.toLocal8Bit());
    // The project is written in lower case, yet all three runs are listed, so the name is matched
    // regardless of case.
    EXPECT_EQ(run({QStringLiteral("calc"), QStringLiteral("demo")}), ExitError);
    // One message for the whole calculation rather than one per run; the input file of run 3 is
    // still written.
    EXPECT_EQ(count(err.str(), "Unable to find the file"), 1u) << err.str();
    EXPECT_EQ(count(out.str(), "\tNot available\n"), 3u) << out.str();
    EXPECT_TRUE(QFileInfo::exists(runFolder + QStringLiteral("/000000003.txw")));
}

TEST_F(CalcCommandTest, runsNamedOnTheCommandLineAreCalculatedInsteadOfTheSelectedOnes)
{
    // A model that ends at once and writes nothing: no run becomes available.
    qputenv("KELDAR_MODEL", "/bin/false");
    // With nothing selected, only runs named on the command line can be calculated.
    execute(QStringLiteral("UPDATE Runs SET Selected = 'No'"));
    // The unknown run '9' rejects the whole command before any input file is written, even for the
    // valid run 1.
    ASSERT_EQ(run({QStringLiteral("calc"), QStringLiteral("Demo"), QStringLiteral("1"),
                   QStringLiteral("9"), QStringLiteral("--json")}),
              ExitUsage);
    EXPECT_NE(err.str().find("keldar calc: '9' is not a run of project 'Demo'"), std::string::npos)
        << err.str();
    EXPECT_FALSE(QFileInfo::exists(runFolder + QStringLiteral("/000000001.txw")));

    // The runs are calculated and listed in the order given, 3 before 1.
    ASSERT_EQ(run({QStringLiteral("calc"), QStringLiteral("Demo"), QStringLiteral("000000003"),
                   QStringLiteral("000000001"), QStringLiteral("--json")}),
              ExitError);
    EXPECT_EQ(count(err.str(), "keldar calc: Run "), 2u) << err.str();
    EXPECT_NE(err.str().find("The model wrote no results for run 000000003 (exit code 1).\n"
                             "What the model printed is in '" +
                             runFolder.toStdString() + "/000000003.log'."),
              std::string::npos)
        << err.str();
    EXPECT_TRUE(QFileInfo::exists(runFolder + QStringLiteral("/000000003.log")));
    const QJsonArray runs = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).array();
    ASSERT_EQ(runs.size(), 2) << out.str();
    const QJsonObject first = runs[0].toObject();
    EXPECT_EQ(first[QStringLiteral("RunID")].toString(), QStringLiteral("000000003"));
    EXPECT_EQ(first[QStringLiteral("RunResults")].toString(), QStringLiteral("Not available"));
    EXPECT_EQ(first[QStringLiteral("step")].toString(), QStringLiteral("calculated"));
    ASSERT_EQ(first[QStringLiteral("messages")].toArray().size(), 1);
    EXPECT_TRUE(first[QStringLiteral("messages")][0].toString().startsWith(
        QStringLiteral("The model wrote no results for run 000000003")));
    EXPECT_EQ(runs[1].toObject()[QStringLiteral("RunID")].toString(), QStringLiteral("000000001"));
    // Run 2 was not named, so none of its files are written.
    EXPECT_FALSE(QFileInfo::exists(runFolder + QStringLiteral("/000000002.txw")));
}

TEST_F(CalcCommandTest, oldOutputsGoToTheTrashUnlessTheyAreToBeDiscarded)
{
    qputenv("KELDAR_MODEL", "/bin/false");
    const QString trash = path(QStringLiteral("share"));
    // Saved so that XDG_DATA_HOME can point the trash into the temporary folder and be restored at
    // the end, unset again if it was unset.
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", trash.toLocal8Bit());
    const QString old = runFolder + QStringLiteral("/000000003.hyb");
    // Counts trashed files whose names start with the old output's name.
    const auto trashed = [&trash] {
        return QDir(trash + QStringLiteral("/Trash/files"))
            .entryList({QStringLiteral("000000003.hyb*")}, QDir::Files)
            .size();
    };

    keldar::test::writeAll(old, "old");
    EXPECT_EQ(run({QStringLiteral("calc"), QStringLiteral("Demo"), QStringLiteral("000000003")}),
              ExitError);
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_EQ(trashed(), 1);

    keldar::test::writeAll(old, "old");
    // With --discard-old-outputs the second old file is deleted outright, so the trash still holds
    // only the first copy.
    EXPECT_EQ(run({QStringLiteral("calc"), QStringLiteral("--discard-old-outputs"),
                   QStringLiteral("Demo"), QStringLiteral("000000003")}),
              ExitError);
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_EQ(trashed(), 1) << "deleted, not moved to the trash";
    savedDataHome.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", savedDataHome);
}

TEST_F(CalcCommandTest, anUnknownProjectFails)
{
    EXPECT_EQ(run({QStringLiteral("calc"), QStringLiteral("Nope")}), ExitError);
    EXPECT_EQ(err.str(), "keldar calc: there is no project named 'Nope'\n");
    // calc without a project is a usage error rather than a failed lookup.
    EXPECT_EQ(run({QStringLiteral("calc")}), ExitUsage);
}

TEST_F(CalcCommandTest, runsSeveralModelsAtOnceWithJobs)
{
    ASSERT_TRUE(QFileInfo(QStringLiteral(KELDAR_BIN_DIR "/keldar_focus")).isExecutable());
    // Three jobs at once, yet the progress lines and the statuses come out in RunID order.
    ASSERT_EQ(run({QStringLiteral("calc"), QStringLiteral("Demo"), QStringLiteral("--jobs"),
                   QStringLiteral("3"), QStringLiteral("--minimal-output")}),
              ExitOk)
        << err.str();
    EXPECT_EQ(out.str(), "000000001\tAvailable\n"
                         "000000002\tAvailable\n"
                         "000000003\tAvailable\n");
    EXPECT_EQ(err.str(), "keldar calc: Run 1 of 3: 000000001\n"
                         "keldar calc: Run 2 of 3: 000000002\n"
                         "keldar calc: Run 3 of 3: 000000003\n");
}

TEST_F(CalcCommandTest, wrongCalculationOptionsAreUsageErrors)
{
    // Rejected lists: zero jobs, a non-numeric count, a missing count, a partition or --wait given
    // without --slurm, and --slurm combined with --jobs.
    const std::vector<QStringList> cases{
        {QStringLiteral("--jobs"), QStringLiteral("0")},
        {QStringLiteral("--jobs=two")},
        {QStringLiteral("--jobs")},
        {QStringLiteral("--partition"), QStringLiteral("long")},
        {QStringLiteral("--wait")},
        {QStringLiteral("--slurm"), QStringLiteral("--jobs"), QStringLiteral("2")},
    };
    for (const QStringList &options : cases) {
        EXPECT_EQ(run(QStringList{QStringLiteral("calc"), QStringLiteral("Demo")} + options),
                  ExitUsage)
            << options.join(QLatin1Char(' ')).toStdString();
        // A rejected option list writes no input file.
        EXPECT_FALSE(QFileInfo::exists(runFolder + QStringLiteral("/000000001.txw")));
    }
}

TEST_F(CalcCommandTest, aClusterThatRefusesTheJobIsOneMessageAndExitOneWithTheInputsKept)
{
    // An sbatch that refuses the partition, found first in PATH.
    const QString bin = path(QStringLiteral("slurm-bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    QFile sbatch(bin + QStringLiteral("/sbatch"));
    ASSERT_TRUE(sbatch.open(QIODevice::WriteOnly));
    // The fake prints one error line on stderr and exits with 1.
    sbatch.write("#!/bin/sh\necho 'sbatch: error: invalid partition specified: nope' >&2\nexit 1\n");
    sbatch.close();
    sbatch.setPermissions(sbatch.permissions() | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    // The fake goes first in PATH; PATH is restored right after the run, before any assertion can
    // end the test.
    qputenv("PATH", bin.toLocal8Bit() + ':' + oldPath);

    const int code = run({QStringLiteral("calc"), QStringLiteral("Demo"), QStringLiteral("--slurm"),
                          QStringLiteral("--partition"), QStringLiteral("nope"),
                          QStringLiteral("--wait")});
    qputenv("PATH", oldPath);

    EXPECT_EQ(code, ExitError);
    const std::string message = "keldar calc: The cluster did not accept the job:\n"
                                "sbatch: error: invalid partition specified: nope\n"
                                "Nothing was submitted; the input files and the job script " +
                                (runFolder + QStringLiteral("/keldar-slurm-")).toStdString();
    EXPECT_NE(err.str().find(message), std::string::npos) << err.str();
    EXPECT_NE(err.str().find(".sh are kept.\n"), std::string::npos) << err.str();
    EXPECT_EQ(count(err.str(), "keldar calc: "), 4u) << err.str(); // three runs and the message
    EXPECT_EQ(count(err.str(), "submitted job"), 0u);
    EXPECT_EQ(count(out.str(), "\tNot available\n"), 3u) << out.str();
    EXPECT_TRUE(QFileInfo::exists(runFolder + QStringLiteral("/000000003.txw")));
}

namespace {

/// A model script: `body` runs with the RunID as $1 in the run-files folder.
QString writeModelScript(const QString &path, const QByteArray &body)
{
    // Prepends the sh interpreter line and makes the file executable by its owner.
    keldar::test::writeAll(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    return path;
}

bool processAlive(qint64 pid)
{
    // A zombie is dead too: its state in /proc is "Z".
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // A pid with no stat entry has ended and been reaped.
    if (!stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray line = stat.readAll();
    // The state field comes after the ')' that closes the command name and one space; the last ')'
    // is used because the name may itself contain one. For '123 (sh) S', close is 7 and index 9
    // holds 'S'.
    const auto close = line.lastIndexOf(')');
    return close > 0 && line.size() > close + 2 && line.at(close + 2) != 'Z';
}

// Polls every 20 ms; it returns false only when a check fails after the time limit has passed.
bool waitFor(const std::function<bool()> &condition, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds) {
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

} // namespace

TEST_F(CalcCommandTest, aRunNotCalculatedIsNeverSuccessEvenWithOldResultsInPlace)
{
    // An archived project: its run files lie on a file system mounted read-only.
    keldar::test::SmallTmpfs archive("1m");
    // Skips with the reason SmallTmpfs gives when it could not mount.
    if (!archive.isMounted()) {
        GTEST_SKIP() << archive.reason();
    }
    const QString project = QString::fromStdString(archive.path());
    // Points every project at the tmpfs, so the Demo run folder lives there.
    execute(QStringLiteral("UPDATE Projects SET Path = '%1'").arg(project));
    ASSERT_TRUE(QDir().mkpath(project + QStringLiteral("/keldar")));
    ASSERT_EQ(run({QStringLiteral("calc"), QStringLiteral("Demo"), QStringLiteral("1"),
                   QStringLiteral("--minimal-output")}),
              ExitOk)
        << err.str();
    // After the first calculation leaves its outputs, the folder turns read-only; the second calc
    // cannot remove them and must fail instead of reporting the old results.
    ASSERT_TRUE(archive.remountReadOnly());

    const int code = run({QStringLiteral("calc"), QStringLiteral("--json"), QStringLiteral("Demo"),
                          QStringLiteral("1")});
    EXPECT_EQ(code, ExitError) << err.str();
    const QJsonArray runs = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).array();
    ASSERT_EQ(runs.size(), 1) << out.str();
    EXPECT_EQ(runs[0][QStringLiteral("step")].toString(), QStringLiteral("failed"));
    EXPECT_NE(err.str().find("could not be removed; the run is not started"), std::string::npos)
        << err.str();
}

TEST_F(CalcCommandTest, aModelThatDiesAfterItsSummaryIsAnErrorLikeACancel)
{
    // The script writes a summary and then kills itself with SIGSEGV, so a summary exists although
    // the model crashed.
    qputenv("KELDAR_MODEL",
             writeModelScript(path(QStringLiteral("crashing-model")),
                              "echo 'Summary' > \"$1.sum\"\nkill -SEGV $$\n")
                 .toLocal8Bit());
    EXPECT_EQ(run({QStringLiteral("calc"), QStringLiteral("Demo"), QStringLiteral("1")}),
              ExitError);
    EXPECT_NE(out.str().find("000000001\tError\n"), std::string::npos) << out.str();
    // The summary left by the crash must be gone, and the .err file must name the abnormal end.
    EXPECT_FALSE(QFileInfo::exists(runFolder + QStringLiteral("/000000001.sum")));
    EXPECT_TRUE(keldar::test::readAll(runFolder + QStringLiteral("/000000001.err"))
                    .contains("The model ended abnormally"));
    // The stored status is what `status` finds in the files.
    ASSERT_EQ(run({QStringLiteral("status"), QStringLiteral("Demo")}), ExitOk) << err.str();
    EXPECT_NE(out.str().find("000000001\tError\n"), std::string::npos) << out.str();
}

TEST_F(CalcCommandTest, theModelsEndWithTheCalculationHoweverItEnds)
{
    // The real program runs as a child process so that it can be sent a signal.
    const QString keldar = QStringLiteral(KELDAR_BIN_DIR "/keldar");
    ASSERT_TRUE(QFileInfo(keldar).isExecutable());
    const QString pids = path(QStringLiteral("pids"));
    ASSERT_TRUE(QDir().mkpath(pids));
    // A slow model.
    const QString model = writeModelScript(
        path(QStringLiteral("slow-model")),
        QByteArray("echo $$ > '") + pids.toLocal8Bit() + "'/\"$1\"\nexec sleep 30\n");
    const auto modelPids = [&pids] {
        std::vector<qint64> found;
        for (const QString &name : QDir(pids).entryList(QDir::Files)) {
            found.push_back(keldar::test::readAll(pids + QLatin1Char('/') + name).trimmed().toLongLong());
        }
        return found;
    };
    // Both signals must take the models down with calc, including SIGKILL, which calc cannot
    // catch; after SIGTERM, calc also exits normally with ExitError.
    for (const int signal : {SIGKILL, SIGTERM}) {
        // Clears the pid files of the previous round, so only this round's two models are counted.
        for (const QString &name : QDir(pids).entryList(QDir::Files)) {
            QFile::remove(pids + QLatin1Char('/') + name);
        }
        QProcess calc;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KELDAR_MODEL"), model);
        calc.setProcessEnvironment(environment);
        calc.start(keldar, {QStringLiteral("--database"), database, QStringLiteral("calc"),
                            QStringLiteral("Demo"), QStringLiteral("--jobs"), QStringLiteral("2")});
        ASSERT_TRUE(calc.waitForStarted());
        // Waits up to 20 s until both jobs have started their models.
        ASSERT_TRUE(waitFor([&] { return modelPids().size() == 2; }, 20000)) << signal;
        ::kill(pid_t(calc.processId()), signal);
        ASSERT_TRUE(calc.waitForFinished(20000));
        for (const qint64 pid : modelPids()) {
            // Each model must be gone, zombies included, within 5 s of calc ending.
            EXPECT_TRUE(waitFor([pid] { return !processAlive(pid); }, 5000))
                << "model " << pid << " outlived its calculation (signal " << signal << ")";
        }
        if (signal == SIGTERM) {
            EXPECT_EQ(calc.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(calc.exitCode(), int(ExitError));
            const QByteArray listed = calc.readAllStandardOutput();
            EXPECT_TRUE(listed.contains("000000001\tNot available\n")) << listed.toStdString();
        }
    }
    // Every later calculation works.
    qputenv("KELDAR_MODEL", "/bin/true");
    // The killed calculations must not leave any run marked as being calculated.
    EXPECT_EQ(run({QStringLiteral("calc"), QStringLiteral("Demo"), QStringLiteral("1")}), ExitError)
        << "a model that writes nothing leaves the run not available";
    EXPECT_EQ(err.str().find("being calculated"), std::string::npos) << err.str();
}

TEST_F(CalcCommandTest, runFilesOfAnotherDatabaseAreNeitherCalculatedNorReadForStatus)
{
    qputenv("KELDAR_MODEL", "/bin/false");
    // A failed calc of run 3 leaves its input file; removing it lets the check below show that the
    // second database wrote nothing.
    ASSERT_EQ(run({QStringLiteral("calc"), QStringLiteral("Demo"), QStringLiteral("3")}),
              ExitError);
    ASSERT_TRUE(QFile::remove(runFolder + QStringLiteral("/000000003.txw")));
    // A second database whose demo points to the same folder.
    const QString first = database;
    // The second database's Demo project uses the same projects folder, so both databases point at
    // one run folder.
    database = path(QStringLiteral("Other/MIRLE_db.sqlite"));
    keldar::db::initDatabaseFile(database, true, path(QStringLiteral("projects")));
    for (const QStringList &command :
         {QStringList{QStringLiteral("calc"), QStringLiteral("Demo"), QStringLiteral("3")},
          QStringList{QStringLiteral("status"), QStringLiteral("Demo")}}) {
        // Both calc and status refuse, naming the first database as the owner of the run files.
        EXPECT_EQ(run(command), ExitError) << command.join(QLatin1Char(' ')).toStdString();
        EXPECT_NE(err.str().find("belong to the database '" + first.toStdString() + "'"),
                  std::string::npos)
            << err.str();
    }
    EXPECT_FALSE(QFileInfo::exists(runFolder + QStringLiteral("/000000003.txw")))
        << "the refused calculation wrote into the other database's folder";
    // A link to the owner's file is the owner.
    const QString link = path(QStringLiteral("linked.sqlite"));
    // A symbolic link to the first database is accepted as the owner.
    ASSERT_TRUE(QFile::link(first, link));
    database = link;
    EXPECT_EQ(run({QStringLiteral("status"), QStringLiteral("Demo")}), ExitOk) << err.str();
}

TEST_F(CalcCommandTest, aRunRefusedInTheMiddleLeavesTheOthersDoneAndExitsThreeOrOne)
{
    ASSERT_TRUE(QFileInfo(QStringLiteral(KELDAR_BIN_DIR "/keldar_focus")).isExecutable());
    // A RunID that cannot name a file, between two good runs.
    execute(QStringLiteral("UPDATE Runs SET RunID = 'a/b' WHERE RunID = '000000002'"));
    // The parameters follow the renamed run, so it stays a complete run whose RunID holds a slash.
    execute(QStringLiteral("UPDATE SimulationParameters SET RunID = 'a/b' WHERE RunID = "
                           "'000000002'"));
    // One run refused while the others succeed gives ExitRefused, and runs 1 and 3 are still
    // calculated.
    ASSERT_EQ(run({QStringLiteral("calc"), QStringLiteral("Demo"), QStringLiteral("--jobs"),
                   QStringLiteral("1"), QStringLiteral("--minimal-output")}),
              ExitRefused)
        << err.str();
    EXPECT_NE(out.str().find("000000001\tAvailable\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("000000003\tAvailable\n"), std::string::npos) << out.str();
    EXPECT_NE(err.str().find("'a/b' cannot be used as a file name"), std::string::npos)
        << err.str();

    // Refused and failed: the failure counts.
    qputenv("KELDAR_MODEL", "/bin/false");
    EXPECT_EQ(run({QStringLiteral("calc"), QStringLiteral("Demo")}), ExitError) << err.str();
}

TEST_F(CalcCommandTest, twoRunsWithTheSameFileNamesAreNeverBothCalculated)
{
    ASSERT_TRUE(QFileInfo(QStringLiteral(KELDAR_BIN_DIR "/keldar_focus")).isExecutable());
    // A database made before the rule: "2" is a copy of the pond run "000000002".
    execute({QStringLiteral("CREATE TEMP TABLE r AS SELECT * FROM Runs WHERE RunID = '000000002'"),
             QStringLiteral("UPDATE r SET RunID = '2'"),
             QStringLiteral("INSERT INTO Runs SELECT * FROM r"),
             QStringLiteral("CREATE TEMP TABLE p AS SELECT * FROM SimulationParameters WHERE "
                            "RunID = '000000002'"),
             QStringLiteral("UPDATE p SET RunID = '2'"),
             QStringLiteral("INSERT INTO SimulationParameters SELECT * FROM p")});
    EXPECT_EQ(run({QStringLiteral("calc"), QStringLiteral("Demo"), QStringLiteral("000000002"),
                   QStringLiteral("2"), QStringLiteral("--json"), QStringLiteral("--minimal-output")}),
              ExitRefused)
        << err.str();
    const QJsonArray runs = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).array();
    ASSERT_EQ(runs.size(), 2) << out.str();
    // The first run named is calculated; the second is refused by the checks before it can touch
    // the shared files.
    EXPECT_EQ(runs[0][QStringLiteral("step")].toString(), QStringLiteral("calculated"));
    EXPECT_EQ(runs[1][QStringLiteral("RunID")].toString(), QStringLiteral("2"));
    EXPECT_EQ(runs[1][QStringLiteral("step")].toString(), QStringLiteral("refused by the checks"));
    EXPECT_NE(err.str().find("The run '2' would use the files of the run '000000002'"),
              std::string::npos)
        << err.str();
}

TEST_F(CalcCommandTest, controlCharactersOfNamesAreEscapedOnTheTerminal)
{
    // The project name holds the ESC and BEL control characters; the message must show them as \x
    // escapes instead of raw bytes.
    EXPECT_EQ(run({QStringLiteral("calc"), QStringLiteral("No\x1b]2;pwned\x07pe")}), ExitError);
    EXPECT_EQ(err.str(), "keldar calc: there is no project named 'No\\x1b]2;pwned\\x07pe'\n");
}
