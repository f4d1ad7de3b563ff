// Calculates the demo project on a private single-node Slurm cluster that the test starts on
// 127.0.0.1 (munge, controller and node daemon from Debian's packages, everything under the
// test's temporary folder) and stops afterwards. Needs root and the slurm-wlm and munge
// packages; skips with a message where they are missing.

#include "core/calc/Calculation.h"
#include "core/calc/Slurm.h"
#include "core/database/RunServices.h"
#include "core/shell/ProcessRunner.h"

#include "DemoProject.h"

#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace keldar;

namespace {

/// A TCP port on 127.0.0.1 that nothing listens on right now.
int freePort()
{
    // Binding to port 0 lets the kernel choose an unused loopback port, and getsockname reads
    // which one. The socket is closed before returning so the daemon can take the port. The result
    // is 0 when bind or getsockname fails.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

/// The programs of a private cluster: started in the constructor's `start`, ended (by their
/// process ids) when the object goes.
class PrivateSlurm
{
public:
    // Only stores the folder; nothing runs until start.
    explicit PrivateSlurm(const QString &folder) : m_folder(folder) {}

    // Each daemon still running gets terminate and up to 10 s to end, then kill and a wait without
    // limit, so none outlives the test's temporary folder.
    ~PrivateSlurm()
    {
        // The node daemon first, then the controller, then munge.
        for (auto it = m_daemons.rbegin(); it != m_daemons.rend(); ++it) {
            QProcess &daemon = **it;
            if (daemon.state() != QProcess::NotRunning) {
                daemon.terminate();
                if (!daemon.waitForFinished(10000)) {
                    daemon.kill();
                    daemon.waitForFinished(-1);
                }
            }
        }
        // Undoes the qputenv in start, so Slurm commands started later by this process do not read
        // the removed configuration.
        qunsetenv("SLURM_CONF");
    }

    /// Starts munge, the controller and the node daemon; false with `error` set when the node
    /// is not idle within 30 s.
    bool start(QString &error)
    {
        // munged gets a folder of its own for key, socket, pid, log and seed files, open to the
        // owner only.
        const QString munge = m_folder + QStringLiteral("/munge");
        QDir().mkpath(munge);
        QFile::setPermissions(munge, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile key(munge + QStringLiteral("/munge.key"));
        // 1024 random bytes become the munge key. A failed open or a short write ends start with
        // false before any daemon runs.
        QFile random(QStringLiteral("/dev/urandom"));
        if (!random.open(QIODevice::ReadOnly) || !key.open(QIODevice::WriteOnly) ||
            key.write(random.read(1024)) != 1024) {
            error = QStringLiteral("cannot write the munge key");
            return false;
        }
        key.close();
        // After writing, the key is made readable by the owner only.
        key.setPermissions(QFile::ReadOwner);
        const QString socket = munge + QStringLiteral("/munge.socket");
        // --foreground keeps munged as the child QProcess so the destructor can stop it. It is
        // m_daemons[0], whose output log(0) reads.
        launch(QStringLiteral("munged"),
               {QStringLiteral("--foreground"), QStringLiteral("--force"),
                QStringLiteral("--key-file=") + key.fileName(), QStringLiteral("--socket=") + socket,
                QStringLiteral("--pid-file=") + munge + QStringLiteral("/munged.pid"),
                QStringLiteral("--log-file=") + munge + QStringLiteral("/munged.log"),
                QStringLiteral("--seed-file=") + munge + QStringLiteral("/munged.seed")});
        // The socket file appears once munged listens; 10 s without it counts as failure.
        if (!waitFor([&] { return QFileInfo::exists(socket); }, 10000)) {
            error = QStringLiteral("munged did not start: ") + log(0);
            return false;
        }

        // The short host name, up to the first dot, names both the controller host and the node.
        // It is passed to slurmd with -N so the two match.
        const QString host = QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0);
        const QString conf = m_folder + QStringLiteral("/slurm.conf");
        QDir().mkpath(m_folder + QStringLiteral("/state"));
        QDir().mkpath(m_folder + QStringLiteral("/spool"));
        // Two free ports are drawn, and the node port is redrawn until it differs from the
        // controller's.
        const int controllerPort = freePort();
        int nodePort = freePort();
        while (nodePort == controllerPort) {
            nodePort = freePort();
        }
        // Each QString::arg fills the lowest-numbered placeholder left. Host goes into every %1
        // and the ports into %2 and %3. One call fills socket and folder into %4 and %5, and the
        // CPU count, kept at least 1, goes into %6.
        const QString text =
            QStringLiteral("ClusterName=keldartest\n"
                           "SlurmctldHost=%1(127.0.0.1)\n"
                           "SlurmctldPort=%2\n"
                           "SlurmdPort=%3\n"
                           "AuthType=auth/munge\n"
                           "CredType=cred/munge\n"
                           "AuthInfo=socket=%4\n"
                           "SlurmUser=root\n"
                           "SlurmdUser=root\n"
                           "StateSaveLocation=%5/state\n"
                           "SlurmdSpoolDir=%5/spool\n"
                           "SlurmctldPidFile=%5/slurmctld.pid\n"
                           "SlurmdPidFile=%5/slurmd.pid\n"
                           "SlurmctldLogFile=%5/slurmctld.log\n"
                           "SlurmdLogFile=%5/slurmd.log\n"
                           "ProctrackType=proctrack/linuxproc\n"
                           "TaskPlugin=task/none\n"
                           "JobAcctGatherType=jobacct_gather/none\n"
                           "AccountingStorageType=accounting_storage/none\n"
                           "JobCompType=jobcomp/none\n"
                           "SwitchType=switch/none\n"
                           "MpiDefault=none\n"
                           "SchedulerType=sched/builtin\n"
                           "SelectType=select/cons_tres\n"
                           "SelectTypeParameters=CR_Core\n"
                           "ReturnToService=2\n"
                           "NodeName=%1 NodeAddr=127.0.0.1 CPUs=%6 State=UNKNOWN\n"
                           "PartitionName=keldar Nodes=ALL Default=YES MaxTime=INFINITE "
                           "State=UP\n")
                .arg(host)
                .arg(controllerPort)
                .arg(nodePort)
                .arg(socket, m_folder)
                .arg(std::max(1, QThread::idealThreadCount()));
        // The file must exist and SLURM_CONF must point at it before the daemons start. The sinfo,
        // sbatch and squeue that this process runs later find the cluster through the variable.
        test::writeAll(conf, text.toUtf8());
        qputenv("SLURM_CONF", conf.toLocal8Bit());
        // -D keeps each daemon in the foreground under its QProcess. The controller becomes
        // m_daemons[1] and the node daemon m_daemons[2].
        launch(QStringLiteral("slurmctld"),
               {QStringLiteral("-D"), QStringLiteral("-i"), QStringLiteral("-f"), conf});
        launch(QStringLiteral("slurmd"), {QStringLiteral("-D"), QStringLiteral("-f"), conf,
                                          QStringLiteral("-N"), host});
        // Polls sinfo every 200 ms for up to 30 s. With one node and one partition, its single
        // state line must read idle. An sinfo that hangs for 5 s counts as not yet idle.
        const bool idle = waitFor(
            [] {
                QProcess sinfo;
                sinfo.start(QStringLiteral("sinfo"),
                            {QStringLiteral("--noheader"), QStringLiteral("--format=%T")});
                return sinfo.waitForFinished(5000) &&
                       sinfo.readAllStandardOutput().trimmed() == "idle";
            },
            30000);
        if (!idle) {
            // On failure, the controller and node daemon output goes into the error for the
            // assertion message.
            error = QStringLiteral("the node did not become idle:\n") + log(1) + log(2);
        }
        return idle;
    }

private:
    // Merged channels let log read stdout and stderr together. The program is looked up only in
    // /usr/sbin and /usr/bin. The process is stored even when it failed to start, so the indices
    // keep matching the launch order.
    void launch(const QString &program, const QStringList &arguments)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QStandardPaths::findExecutable(program,
                                                      {QStringLiteral("/usr/sbin"),
                                                       QStringLiteral("/usr/bin")}),
                       arguments);
        process->waitForStarted();
        m_daemons.push_back(std::move(process));
    }

    // Reads what the daemon has written since the last read; an index beyond the launched daemons
    // gives an empty string.
    QString log(std::size_t daemon)
    {
        return daemon < m_daemons.size()
                   ? QString::fromLocal8Bit(m_daemons[daemon]->readAll())
                   : QString();
    }

    // Checks first, so a condition that already holds returns at once. Otherwise it sleeps 200 ms
    // between checks and gives up once more than the given milliseconds have passed, so a wait can
    // run slightly past the limit.
    template <typename Check> static bool waitFor(Check &&check, int milliseconds)
    {
        QElapsedTimer timer;
        timer.start();
        while (!check()) {
            if (timer.elapsed() > milliseconds) {
                return false;
            }
            QThread::msleep(200);
        }
        return true;
    }

    QString m_folder;
    // Owned processes in launch order; the destructor walks them backwards.
    std::vector<std::unique_ptr<QProcess>> m_daemons;
};

class SlurmClusterTest : public test::DemoProjectTest
{
protected:
    // Maps each file directly in the run folder with one of the suffixes to its bytes. The map is
    // keyed by name so two calculations can be compared file by file.
    std::map<QString, QByteArray> runFolderFiles(const QStringList &suffixes) const
    {
        std::map<QString, QByteArray> files;
        for (QDirIterator it(runFolder, QDir::Files); it.hasNext();) {
            it.next();
            if (suffixes.contains(it.fileInfo().suffix())) {
                files[it.fileName()] = test::readAll(it.filePath());
            }
        }
        return files;
    }

    // The local and the cluster calculation share these settings so both write the same input
    // files.
    calc::CalculationSettings settings() const
    {
        calc::CalculationSettings s;
        // The model program is the built keldar_focus in the folder KELDAR_BIN_DIR names.
        s.modelProgram = QStringLiteral(KELDAR_BIN_DIR "/keldar_focus");
        s.today = QDate(2026, 1, 2);
        // A fixed creation stamp: the two calculations compared byte for byte may straddle a
        // minute.
        s.exportEnvironment.now = QDateTime(QDate(2026, 1, 2), QTime(10, 0));
        s.prepare.graphicalOutput = false;
        return s;
    }
};

} // namespace

TEST_F(SlurmClusterTest, calculatesTheDemoOnAPrivateClusterWithTheFilesOfALocalCalculation)
{
    // Skips instead of failing when any Slurm or munge program is missing or the test is not root,
    // since the configuration runs the daemons as root.
    for (const char *program : {"munged", "slurmctld", "slurmd", "sbatch", "squeue", "sinfo"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program),
                                           {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")})
                .isEmpty()) {
            GTEST_SKIP() << program << " is missing: install the slurm-wlm and munge packages "
                                       "(scripts/install-deps.sh) to run the cluster test";
        }
    }
    if (::geteuid() != 0) {
        GTEST_SKIP() << "the private Slurm cluster needs root";
    }
    // The model must be built, since both calculations really run it.
    ASSERT_TRUE(QFileInfo(settings().modelProgram).isExecutable()) << "build keldar_focus first";

    // The local calculation the cluster's files are compared with.
    ASSERT_TRUE(calc::OpenProjectNamed(*dm, QStringLiteral("demo")));
    shell::QProcessRunner runner(50);
    {
        // The scope ends the local Calculation before the cluster one is made. All three demo runs
        // must start the model.
        calc::Calculation local(*dm, prompter, runner, recycler, settings());
        const calc::CalculationReport report = local.calculateSelected();
        ASSERT_EQ(report.modelStarts, 3);
    }
    const QStringList suffixes{QStringLiteral("txw"), QStringLiteral("met"),
                               QStringLiteral("err"), QStringLiteral("sum"),
                               QStringLiteral("ech")};
    // These are the reference files of the local calculation. The cluster writes into the same
    // folder and must produce the same names and bytes.
    const std::map<QString, QByteArray> localFiles = runFolderFiles(suffixes);
    // Marking every run Error means only results the cluster produces can make them Available
    // again.
    execute(QStringLiteral("UPDATE Runs SET RunResults = 'Error'"));

    // The daemons live under the temporary folder and stop when cluster leaves scope at the end of
    // the test.
    PrivateSlurm cluster(path(QStringLiteral("slurm")));
    QString error;
    ASSERT_TRUE(cluster.start(error)) << error.toStdString();

    calc::Calculation onCluster(*dm, prompter, runner, recycler, settings());
    // Submits the selected runs with default SlurmOptions; one task per run is expected.
    const calc::ClusterSubmission submission =
        onCluster.submitToSlurm(calc::SelectedRunIds(*dm), {});
    ASSERT_TRUE(submission.submission.submitted) << submission.submission.message.toStdString();
    EXPECT_EQ(submission.tasks.size(), 3u);

    // Follows the job's 3 tasks with no progress callback and a pause capped at 1 s. A false known
    // means squeue no longer listed the job at the first query.
    const calc::JobState state =
        calc::followJob(calc::SlurmJobQuery({}), submission.submission.jobId, 3, {},
                        [](int milliseconds) { QThread::msleep(unsigned(std::min(milliseconds, 1000))); });
    EXPECT_TRUE(state.finished);
    EXPECT_TRUE(state.known) << "squeue lost the job at once";
    // Each task that ended unsuccessfully is reported with its Slurm state and the content of its
    // output file.
    for (const auto &[task, slurmState] : state.unsuccessful) {
        ADD_FAILURE() << "task " << task << " ended " << slurmState.toStdString() << ":\n"
                      << test::readAll(calc::taskOutputFile(runFolder,
                                                            submission.submission.jobId, task))
                             .toStdString();
    }

    // Recomputes RunResults for all runs, and each must be Available; on failure, the output of
    // task 0 is printed.
    db::UpdateAllRunResults(*dm);
    for (const char *runId : {"000000001", "000000002", "000000003"}) {
        EXPECT_EQ(scalar(QStringLiteral("SELECT RunResults FROM Runs WHERE RunID = ?"),
                         {QString::fromLatin1(runId)})
                      .toString(),
                  QStringLiteral("Available"))
            << runId << "\n"
            << test::readAll(calc::taskOutputFile(runFolder, submission.submission.jobId, 0))
                   .toStdString();
    }
    EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().front().toStdString();
    // The cluster must produce as many files as the local run and identical bytes for each local
    // name. at throws if a name is missing, and gtest reports that as a failure.
    const std::map<QString, QByteArray> clusterFiles = runFolderFiles(suffixes);
    ASSERT_EQ(clusterFiles.size(), localFiles.size());
    for (const auto &[name, bytes] : localFiles) {
        EXPECT_TRUE(clusterFiles.at(name) == bytes) << name.toStdString();
    }
}
