// The cost of one run must not depend on the other runs of the database: `keldar export` of one
// run, run as a process as the user does, in the demo database (3 runs) and in one grown to
// 5,000 runs (one sub-project per run, with their per-run lists). The figure is the ratio of the
// two, taken in the same run; each side is the best of several rounds.
//
//   run_export_bench [RUNS] [ROUNDS] [FOLDER]     (default 5000, 7 and a temporary folder)
//
// With a FOLDER, the two databases are made there and kept, for profiling.

#include "BenchDatabase.h"
#include "core/database/TdmKeldar.h"
#include "core/shell/Prompter.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

using namespace keldar;

struct Cost
{
    double wall = 1e9, cpu = 1e9;
};

/// Best wall and CPU time of `rounds` runs of `keldar export 000000001` on `database`.
Cost exportCost(const QString &database, const QString &folder, int rounds)
{
    Cost best;
    for (int round = 0; round < rounds; ++round) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KELDAR_DATABASE"), database);
        process.setProcessEnvironment(environment);
        const double cpuBefore = bench::cpuSeconds(true);
        bench::Stopwatch wall;
        process.start(QStringLiteral(KELDAR_CLI),
                      {QStringLiteral("export"), QStringLiteral("000000001"),
                       QStringLiteral("--dir"), folder});
        if (!process.waitForFinished(120000) || process.exitCode() != 0) {
            throw std::runtime_error("keldar export failed: " +
                                     process.readAllStandardError().toStdString());
        }
        best.wall = std::min(best.wall, wall.wall());
        best.cpu = std::min(best.cpu, bench::cpuSeconds(true) - cpuBefore);
    }
    return best;
}

QString makeDatabase(const QDir &dir, const QString &name, int runs)
{
    const QString database = dir.filePath(name + QStringLiteral("/Data/MIRLE_db.sqlite"));
    const QString projects = dir.filePath(name + QStringLiteral("/projects"));
    db::initDatabaseFile(database, true, projects);
    QDir().mkpath(projects + QStringLiteral("/Demo/keldar"));
    if (runs > 3) {
        DefaultAnswerPrompter prompter;
        db::TdmKeldar dm(prompter, db::DatabaseOptions{{}, database});
        bench::growDemoProject(dm.database(), runs);
    }
    return database;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
    try {
        QTemporaryDir temporary;
        const QDir dir(argc > 3 ? QString::fromLocal8Bit(argv[3]) : temporary.path());
        const QString small = makeDatabase(dir, QStringLiteral("small"), 3);
        const QString large = makeDatabase(dir, QStringLiteral("large"), runs);
        const QString out = dir.filePath(QStringLiteral("export"));
        exportCost(small, out, 1); // warm the program and the page cache
        const Cost a = exportCost(small, out, rounds);
        const Cost b = exportCost(large, out, rounds);
        std::printf("keldar export of one run, best of %d:\n", rounds);
        std::printf("  %5d runs in the database: %.3f s wall, %.3f s CPU\n", 3, a.wall, a.cpu);
        std::printf("  %5d runs in the database: %.3f s wall, %.3f s CPU\n", runs, b.wall, b.cpu);
        std::printf("  ratio %d / 3 runs: %.2f (wall), %.2f (CPU)\n", runs, b.wall / a.wall,
                    b.cpu / std::max(a.cpu, 1e-6));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "run_export_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
