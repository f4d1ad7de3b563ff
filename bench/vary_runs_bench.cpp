// Making runs from a table of parameter values (`keldar vary`), as the user runs it: 1,000 rows
// varying the substance's DT50 and Kom, on the demo project grown to several sizes, to show that
// the cost of a run does not grow with the project. Each size is measured on a fresh database.
//
//   vary_runs_bench [ROWS [RUNS...]]     (default 1000 3 5000 20000)

#include "BenchDatabase.h"
#include "core/database/TdmKeldar.h"
#include "core/shell/Prompter.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <vector>

int main(int argc, char **argv)
{
    using namespace keldar;
    QCoreApplication app(argc, argv);
    int rows = 1000;
    std::vector<int> sizes = {3, 5000, 20000};
    if (argc > 1) {
        rows = std::atoi(argv[1]);
    }
    if (argc > 2) {
        sizes.clear();
        for (int i = 2; i < argc; ++i) {
            sizes.push_back(std::atoi(argv[i]));
        }
    }
    try {
        std::printf("%10s %8s %10s %12s\n", "project", "rows", "wall s", "ms per run");
        for (const int size : sizes) {
            QTemporaryDir dir;
            const QString database = dir.filePath(QStringLiteral("Data/MIRLE_db.sqlite"));
            db::initDatabaseFile(database, true, dir.filePath(QStringLiteral("projects")));
            if (size > 3) {
                DefaultAnswerPrompter prompter;
                db::TdmKeldar dm(prompter, db::DatabaseOptions{{}, database});
                bench::growDemoProject(dm.database(), size);
            }
            // DT50 from 5 to 200 d and Kom from 10 to 10,000 L/kg on a grid.
            QString table = QStringLiteral("substance.DT50WatRef,substance.Kom\n");
            for (int r = 0; r < rows; ++r) {
                table += QStringLiteral("%1,%2\n").arg(5 + (r % 40) * 5).arg(10 * (1 + r / 40));
            }
            const QString tableFile = dir.filePath(QStringLiteral("table.csv"));
            QFile file(tableFile);
            if (!file.open(QIODevice::WriteOnly) || file.write(table.toUtf8()) < 0) {
                throw std::runtime_error("cannot write the table");
            }
            file.close();
            QProcess process;
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            bench::Stopwatch watch;
            process.start(QStringLiteral(KELDAR_CLI),
                          {QStringLiteral("--database"), database, QStringLiteral("vary"),
                           QStringLiteral("Demo"), QStringLiteral("000000001"), tableFile});
            if (!process.waitForFinished(600000) || process.exitCode() != 0) {
                throw std::runtime_error("keldar vary failed");
            }
            const double wall = watch.wall();
            const int made = int(process.readAllStandardOutput().count('\n'));
            if (made != rows) {
                std::fprintf(stderr, "vary_runs_bench: made %d runs, not %d\n", made, rows);
                return 1;
            }
            std::printf("%10d %8d %10.3f %12.3f\n", size, rows, wall, 1000.0 * wall / rows);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vary_runs_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
