// Times calculating 40 runs with one model run at a time against several at once, with a small
// model that burns a fixed processor time per run (calc_bench_model), and optionally with the
// stand-in model, which measures the disk more than the sharing out over the cores.
//
//   calc_parallel_bench [--runs N] [--jobs J] [--cpu-ms MS] [--repeat K] [--standin]
//                       [--normal-priority]
//
// Defaults: 40 runs, --jobs 2 against --jobs 1, 500 ms per run, measured once (--repeat: K
// times, alternating, each pair with its speed-up). The calculation starts models at
// the lowest priority, as the program does; on a machine busy with other work that measures the
// other work, so --normal-priority starts them at normal priority.

#include "core/calc/Calculation.h"
#include "core/database/DataSet.h"
#include "core/database/DatabaseSetup.h"
#include "core/database/EditRules.h"
#include "core/database/SqlUtil.h"
#include "core/database/Clock.h"
#include "core/database/TdmKeldar.h"
#include "core/database/Transaction.h"
#include "core/runs/RunFiles.h"
#include "core/shell/ProcessPool.h"
#include "core/shell/Prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <exception>

using namespace keldar;

namespace {

/// Removes old run files instead of filling the user's trash.
class RemovingRecycler : public runs::Recycler
{
public:
    void recycle(const QString &path) override { QFile::remove(path); }
};

class BenchPool : public shell::QProcessPool
{
public:
    explicit BenchPool(bool normalPriority) : m_normalPriority(normalPriority) {}
    shell::ProcessResult start(int id, const shell::ProcessRequest &request,
                               const shell::ProcessRunner::SliceCallback &onSlice) override
    {
        shell::ProcessRequest changed = request;
        changed.lowestPriority = !m_normalPriority;
        return QProcessPool::start(id, changed, onSlice);
    }

private:
    bool m_normalPriority;
};

/// Copies run 000000001 with every per-run row until the demo project holds `runs` runs.
void growDemo(db::TdmKeldar &dm, int runs)
{
    db::Transaction transaction(dm.database());
    const QStringList tables{QStringLiteral("Runs"), QStringLiteral("SimulationParameters"),
                             QStringLiteral("SegmentOutput"), QStringLiteral("HydrologyOutput"),
                             QStringLiteral("InitialConcWL"),
                             QStringLiteral("InitialConcSediment")};
    for (int i = 4; i <= runs; ++i) {
        const QString runId = QString::number(i).rightJustified(9, QLatin1Char('0'));
        for (const QString &table : tables) {
            // Table names come from the fixed list above.
            db::sql::run(dm.database(), QStringLiteral("CREATE TEMP TABLE copy AS SELECT * FROM ") +
                                            table + QStringLiteral(" WHERE RunID = '000000001'"));
            db::sql::run(dm.database(), QStringLiteral("UPDATE copy SET RunID = ?"), {runId});
            db::sql::run(dm.database(),
                         QStringLiteral("INSERT INTO ") + table + QStringLiteral(" SELECT * FROM copy"));
            db::sql::run(dm.database(), QStringLiteral("DROP TABLE copy"));
        }
    }
    transaction.commit();
}

/// Seconds for one calculation of every run of the demo project with `jobs` at once.
double timeCalculation(const QString &model, int runs, int jobs, bool normalPriority,
                       int &available)
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("Data/MIRLE_db.sqlite"));
    db::initDatabaseFile(database, true, dir.filePath(QStringLiteral("projects")));
    QDir().mkpath(dir.filePath(QStringLiteral("projects/Demo/keldar")));
    DefaultAnswerPrompter prompter([](const QString &text) {
        std::fprintf(stderr, "message: %s\n", text.toLocal8Bit().constData());
    });
    RemovingRecycler recycler;
    db::SystemClock clock;
    std::unique_ptr<db::EditRules> rules;
    db::TdmKeldar dm(prompter, db::DatabaseOptions{{}, database});
    rules = db::install(dm, recycler, clock);
    growDemo(dm, runs);
    if (!calc::OpenProjectNamed(dm, QStringLiteral("Demo"))) {
        throw std::runtime_error("no demo project");
    }
    calc::CalculationSettings settings;
    settings.modelProgram = model;
    settings.jobs = jobs;
    BenchPool pool(normalPriority);
    calc::Calculation calculation(dm, prompter, pool, recycler, settings);
    QElapsedTimer timer;
    timer.start();
    const calc::CalculationReport report = calculation.calculateSelected();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    available = 0;
    for (const calc::RunOutcome &outcome : report.runs) {
        available += outcome.status == QLatin1String("Available") ? 1 : 0;
    }
    rules.reset();
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 40;
    int jobs = 2;
    int cpuMs = 500;
    int repeat = 1;
    bool standin = false;
    bool normalPriority = false;
    for (int i = 1; i < argc; ++i) {
        const auto value = [&] { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
        if (std::strcmp(argv[i], "--runs") == 0) {
            runs = value();
        } else if (std::strcmp(argv[i], "--jobs") == 0) {
            jobs = value();
        } else if (std::strcmp(argv[i], "--cpu-ms") == 0) {
            cpuMs = value();
        } else if (std::strcmp(argv[i], "--repeat") == 0) {
            repeat = value();
        } else if (std::strcmp(argv[i], "--standin") == 0) {
            standin = true;
        } else if (std::strcmp(argv[i], "--normal-priority") == 0) {
            normalPriority = true;
        } else {
            std::fprintf(stderr, "Usage: calc_parallel_bench [--runs N] [--jobs J] [--cpu-ms MS] "
                                 "[--repeat K] [--standin] [--normal-priority]\n");
            return 2;
        }
    }
    if (runs < 3 || jobs < 1 || repeat < 1) {
        std::fprintf(stderr, "calc_parallel_bench: at least 3 runs, 1 job and 1 repeat\n");
        return 2;
    }
    qputenv("KELDAR_BENCH_CPU_MS", QByteArray::number(cpuMs));
    const QString model = QCoreApplication::applicationDirPath() +
                          (standin ? QStringLiteral("/keldar_focus")
                                   : QStringLiteral("/calc_bench_model"));
    try {
        std::printf("%d runs of %s (%s priority) on %d cores\n", runs,
                    standin ? "the stand-in model"
                            : qPrintable(QStringLiteral("a %1 ms model").arg(cpuMs)),
                    normalPriority ? "normal" : "lowest", QThread::idealThreadCount());
        bool allAvailable = true;
        for (int round = 0; round < repeat; ++round) {
            int availableOne = 0;
            int availableMany = 0;
            const double one = timeCalculation(model, runs, 1, normalPriority, availableOne);
            std::printf("  --jobs 1: %8.2f s (%d available)\n", one, availableOne);
            const double many = timeCalculation(model, runs, jobs, normalPriority, availableMany);
            std::printf("  --jobs %d: %8.2f s (%d available)\n", jobs, many, availableMany);
            std::printf("  speed-up: %.2f\n", one / many);
            std::fflush(stdout);
            allAvailable = allAvailable && availableOne == runs && availableMany == runs;
        }
        return allAvailable ? 0 : 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "calc_parallel_bench: %s\n", e.what());
        return 1;
    }
}
