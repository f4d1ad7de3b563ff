#pragma once

// Shared by the database benchmarks: a demo database grown to a project of many runs laid out
// as users' projects are (one sub-project per run, each run with its simulation parameters and
// per-run lists), and the timers that report CPU time next to wall time.

#include "core/database/DatabaseSetup.h"
#include "core/database/SqlUtil.h"
#include "core/database/Transaction.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <chrono>
#include <ctime>
#include <sys/resource.h>

namespace keldar::bench {

/// CPU time of this process (user + system) in seconds; with `children`, that of the child
/// processes waited for.
inline double cpuSeconds(bool children = false)
{
    rusage usage{};
    getrusage(children ? RUSAGE_CHILDREN : RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

/// Wall and CPU time since construction (or `restart`).
class Stopwatch
{
public:
    Stopwatch() { restart(); }
    void restart()
    {
        m_wall = std::chrono::steady_clock::now();
        m_cpu = cpuSeconds();
    }
    double wall() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_wall).count();
    }
    double cpu() const { return cpuSeconds() - m_cpu; }

private:
    std::chrono::steady_clock::time_point m_wall;
    double m_cpu = 0.0;
};

inline QString columnsOf(const QSqlDatabase &db, const QString &table, const QString &except)
{
    QSqlQuery info = db::sql::run(db, QStringLiteral("PRAGMA table_info(%1)").arg(table));
    QStringList names;
    while (info.next()) {
        if (info.value(1).toString() != except) {
            names << info.value(1).toString();
        }
    }
    return names.join(QStringLiteral(", "));
}

/// Grows demo project 1 (three runs in three sub-projects) to `runs` runs: run n (RunID n padded
/// to nine digits) in sub-project n, a copy of the demo's first run with its simulation
/// parameters, output segment, two hydrology curves, ten initial concentrations in the water
/// layer and five in the sediment.
inline void growDemoProject(const QSqlDatabase &db, int runs)
{
    db::Transaction transaction(db);
    const auto sql = [&db](const QString &text, const std::vector<QVariant> &binds = {}) {
        db::sql::run(db, text, binds);
    };
    for (int n = 1; n <= 10; ++n) {
        sql(QStringLiteral("INSERT INTO InitialConcWL (Concentration, RunID, WaterSegmentNr) "
                           "VALUES (0, '000000001', ?)"),
            {n});
    }
    for (int n = 1; n <= 5; ++n) {
        sql(QStringLiteral("INSERT INTO InitialConcSediment (Concentration, RunID, "
                           "SedimentSegmentNr) VALUES (0, '000000001', ?)"),
            {n});
    }
    const QString projectColumns = columnsOf(db, QStringLiteral("Projects"),
                                             QStringLiteral("ProjectID"));
    const QString runColumns = columnsOf(db, QStringLiteral("Runs"), QStringLiteral("RunID"));
    const QString runColumnsBut = QString(runColumns).replace(QStringLiteral("ProjectID"),
                                                              QStringLiteral("?"));
    const QString parameterColumns =
        columnsOf(db, QStringLiteral("SimulationParameters"), QStringLiteral("RunID"));
    QSqlQuery project(db), link(db), run(db), parameters(db), lists[4] = {
        QSqlQuery(db), QSqlQuery(db), QSqlQuery(db), QSqlQuery(db)};
    project.prepare(QStringLiteral("INSERT INTO Projects (ProjectID, %1) SELECT ?, %1 FROM "
                                   "Projects WHERE ProjectID = 1")
                        .arg(projectColumns));
    link.prepare(QStringLiteral("INSERT INTO MapxProject (MapID, ProjectID) VALUES (1, ?)"));
    run.prepare(QStringLiteral("INSERT INTO Runs (RunID, %1) SELECT ?, %2 FROM Runs WHERE "
                               "RunID = '000000001'")
                    .arg(runColumns, runColumnsBut));
    parameters.prepare(QStringLiteral("INSERT INTO SimulationParameters (RunID, %1) SELECT ?, %1 "
                                      "FROM SimulationParameters WHERE RunID = '000000001'")
                           .arg(parameterColumns));
    const char *listTables[4][2] = {{"SegmentOutput", "SegmentNr"},
                                    {"HydrologyOutput", "Hour, CurveDate"},
                                    {"InitialConcWL", "Concentration, WaterSegmentNr"},
                                    {"InitialConcSediment", "Concentration, SedimentSegmentNr"}};
    for (int i = 0; i < 4; ++i) {
        lists[i].prepare(QStringLiteral("INSERT INTO %1 (RunID, %2) SELECT ?, %2 FROM %1 WHERE "
                                        "RunID = '000000001'")
                             .arg(QLatin1String(listTables[i][0]),
                                  QLatin1String(listTables[i][1])));
    }
    const auto exec = [](QSqlQuery &q, const QVariantList &values) {
        for (qsizetype v = 0; v < values.size(); ++v) {
            q.bindValue(int(v), values[v]);
        }
        if (!q.exec()) {
            throw db::sql::errorOf(q, QStringLiteral("Growing the bench project failed."));
        }
    };
    for (int n = 4; n <= runs; ++n) {
        const QString runId = QString::number(n).rightJustified(9, QLatin1Char('0'));
        exec(project, {n});
        exec(link, {n});
        exec(run, {runId, n});
        exec(parameters, {runId});
        for (QSqlQuery &list : lists) {
            exec(list, {runId});
        }
    }
    transaction.commit();
}

} // namespace keldar::bench
