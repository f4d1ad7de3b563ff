// Opening a large project in the run browser, as the user does it: the project manager's Open
// (its checks, then the run browser window shown offscreen, which opens the scenario tables,
// brings the status of every run up to date and shows the first run). Measured for projects of
// 300, 1,000 and 5,000 runs (one sub-project per run, with their per-run lists), each against a
// reference taken in the same run: one plain SQL pass reading the project's runs with their
// simulation parameters and list rows, the least any open has to read.
//
//   run_browser_open_bench [RUNS...]     (default 300 1000 5000)

#include "BenchDatabase.h"
#include "app/projects/ProjectManagerWindow.h"
#include "app/projects/TfrmMain.h"
#include "core/database/Clock.h"
#include "core/database/EditRules.h"
#include "core/database/TdmKeldar.h"
#include "core/runs/RunFiles.h"
#include "core/shell/Paths.h"
#include "core/shell/ProcessRunner.h"
#include "core/shell/Prompter.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

namespace {

using namespace keldar;

class KeepingRecycler : public runs::Recycler
{
public:
    void recycle(const QString &) override {}
};

/// Reads every run of project 1 with its parameters and list rows in one pass; returns the
/// number of rows read.
long long referenceRead(const QSqlDatabase &database)
{
    long long rows = 0;
    QSqlQuery runs = db::sql::run(
        database, QStringLiteral("SELECT r.*, s.* FROM MapxProject m JOIN Runs r ON r.ProjectID = "
                                 "m.ProjectID JOIN SimulationParameters s ON s.RunID = r.RunID "
                                 "WHERE m.MapID = 1"));
    while (runs.next()) {
        ++rows;
    }
    for (const char *table :
         {"SegmentOutput", "HydrologyOutput", "InitialConcWL", "InitialConcSediment"}) {
        QSqlQuery list = db::sql::run(
            database, QStringLiteral("SELECT l.* FROM MapxProject m JOIN Runs r ON r.ProjectID = "
                                     "m.ProjectID JOIN %1 l ON l.RunID = r.RunID WHERE m.MapID = 1")
                          .arg(QLatin1String(table)));
        while (list.next()) {
            ++rows;
        }
    }
    return rows;
}

struct Figures
{
    int runs = 0;
    double openWall = 0, openCpu = 0, referenceCpu = 0;
};

Figures measure(int runCount)
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("Data/MIRLE_db.sqlite"));
    const QString projects = dir.filePath(QStringLiteral("projects"));
    db::initDatabaseFile(database, true, projects);
    QDir().mkpath(projects + QStringLiteral("/Demo/keldar"));
    QDir().mkpath(dir.filePath(QStringLiteral("program")));
    QFile::copy(QStringLiteral(KELDAR_SOURCE_DIR "/data/Param.for"),
                dir.filePath(QStringLiteral("program/Param.for")));

    DefaultAnswerPrompter prompter;
    KeepingRecycler recycler;
    db::SystemClock clock;
    shell::QProcessRunner runner;
    db::TdmKeldar dm(prompter, db::DatabaseOptions{{}, database});
    bench::growDemoProject(dm.database(), runCount);
    const auto rules = db::install(dm, recycler, clock);

    Figures figures;
    figures.runs = runCount;
    // Warm the page cache and the statement caches of SQLite the same way for both.
    referenceRead(dm.database());
    bench::Stopwatch reference;
    referenceRead(dm.database());
    figures.referenceCpu = reference.cpu();

    // The open brings the status of every run up to date: mark them all as not yet known.
    db::sql::run(dm.database(), QStringLiteral("UPDATE Runs SET RunResults = 'unknown'"));

    app::ProjectManagerHooks hooks;
    bench::Stopwatch open;
    int shownRuns = -1;
    hooks.openRunBrowser = [&](QWidget *owner) {
        app::TfrmMain window({dm, prompter, recycler, clock, runner,
                              shell::Paths(dir.filePath(QStringLiteral("program")))},
                             owner);
        window.show(); // the first activation opens the project
        figures.openWall = open.wall();
        figures.openCpu = open.cpu();
        shownRuns = dm.dataSet(QStringLiteral("qryRuns")).recordCount();
        window.hide();
        return false;
    };
    app::ProjectManagerWindow manager(dm, prompter, std::move(hooks));
    manager.show();
    QApplication::processEvents();
    open.restart();
    manager.sbtKeldarStartClick();
    if (shownRuns != runCount) {
        std::fprintf(stderr, "run_browser_open_bench: the window showed %d runs, not %d\n",
                     shownRuns, runCount);
        std::exit(1);
    }
    QSqlQuery stale = db::sql::run(
        dm.database(), QStringLiteral("SELECT COUNT(*) FROM Runs WHERE RunResults = 'unknown'"));
    if (!stale.next() || stale.value(0).toLongLong() != 0) {
        std::fprintf(stderr, "run_browser_open_bench: the open left run statuses not updated\n");
        std::exit(1);
    }
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) {
        sizes = {300, 1000, 5000};
    }
    try {
        std::vector<Figures> all;
        std::printf("%8s %12s %12s %14s %12s %14s\n", "runs", "open wall s", "open CPU s",
                    "reference s", "open/ref", "CPU per run ms");
        for (const int n : sizes) {
            const Figures f = measure(n);
            all.push_back(f);
            std::printf("%8d %12.3f %12.3f %14.4f %12.1f %14.3f\n", f.runs, f.openWall, f.openCpu,
                        f.referenceCpu, f.openCpu / std::max(f.referenceCpu, 1e-6),
                        f.openCpu / f.runs * 1e3);
        }
        if (all.size() > 1) {
            const Figures &small = all.front();
            const Figures &large = all.back();
            std::printf("growth from %d to %d runs: %.1f times the CPU for %.1f times the runs\n",
                        small.runs, large.runs, large.openCpu / small.openCpu,
                        double(large.runs) / small.runs);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "run_browser_open_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
