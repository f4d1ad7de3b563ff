// Exporting a project to a project file and importing it again, on projects laid out as users'
// are (one sub-project per run, each run with its simulation parameters and per-run lists).
// The import is measured twice: into a fresh database (everything added) and into the database
// the project came from (every scenario record compared and reused, every RunID taken and
// renamed), the slower case.
//
//   project_file_bench [RUNS...]     (default 1000 5000)

#include "BenchDatabase.h"
#include "core/projectfile/ProjectFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

namespace {

using namespace keldar;

long long count(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query = db::sql::run(db, sql);
    return query.next() ? query.value(0).toLongLong() : -1;
}

/// Opens a database file on a connection of its own for the life of the object.
struct Connection
{
    Connection(const QString &path, const QString &connectionName) : name(connectionName)
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.open();
    }
    ~Connection()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    QString name;
    QSqlDatabase db;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) {
        sizes = {1000, 5000};
    }
    try {
        std::printf("%8s %12s %12s %16s %16s %10s\n", "runs", "export s", "export CPU",
                    "import fresh s", "import same s", "file kB");
        for (const int n : sizes) {
            QTemporaryDir dir;
            const QString source = dir.filePath(QStringLiteral("a/MIRLE_db.sqlite"));
            const QString fresh = dir.filePath(QStringLiteral("b/MIRLE_db.sqlite"));
            const QString file = dir.filePath(QStringLiteral("bench.keldar"));
            db::initDatabaseFile(source, true, dir.filePath(QStringLiteral("projects")));
            db::initDatabaseFile(fresh, false);
            Connection a(source, QStringLiteral("bench-a"));
            Connection b(fresh, QStringLiteral("bench-b"));
            bench::growDemoProject(a.db, n);

            bench::Stopwatch exportTime;
            const projectfile::ExportSummary exported =
                projectfile::exportProject(a.db, QStringLiteral("Demo"), file, false);
            const double exportWall = exportTime.wall();
            const double exportCpu = exportTime.cpu();
            if (exported.runs != n) {
                std::fprintf(stderr, "project_file_bench: exported %d runs, not %d\n",
                             exported.runs, n);
                return 1;
            }

            projectfile::ImportOptions options;
            options.projectsFolder = dir.filePath(QStringLiteral("imported"));
            bench::Stopwatch freshTime;
            const projectfile::ImportSummary intoFresh = projectfile::importProject(b.db, file, options);
            const double freshWall = freshTime.wall();

            bench::Stopwatch sameTime;
            const projectfile::ImportSummary intoSame = projectfile::importProject(a.db, file, options);
            const double sameWall = sameTime.wall();

            if (intoFresh.runs != n || intoSame.runs != n ||
                int(intoSame.renamedRuns.size()) != n ||
                count(a.db, QStringLiteral("SELECT COUNT(*) FROM Runs")) != 2LL * n ||
                count(b.db, QStringLiteral("SELECT COUNT(*) FROM SimulationParameters")) != n) {
                std::fprintf(stderr, "project_file_bench: the imports are incomplete\n");
                return 1;
            }
            std::printf("%8d %12.3f %12.3f %16.3f %16.3f %10lld\n", n, exportWall, exportCpu,
                        freshWall, sameWall, QFileInfo(file).size() / 1024);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "project_file_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
