#pragma once

#include "core/graphs/GraphLoaders.h"

#include "support/TempDir.h"

#include <vector>

namespace keldar::test {

/// The reader fixtures tests/data/graphs/run1.* as a run's output, with round factors.
inline graphs::RunOutput fixtureRun()
{
    graphs::RunOutput run;
    run.runFile = fixture(QStringLiteral("graphs/run1.dum"));
    run.concSuspSolid = 15.0;
    run.porosity = 0.6;
    run.bulkDensity = 800.0;
    return run;
}

/// The series titles of a chart, in order.
inline std::vector<QString> titles(const graphs::ChartModel &chart)
{
    std::vector<QString> result;
    for (const graphs::Series &s : chart.series) {
        result.push_back(s.title);
    }
    return result;
}

} // namespace keldar::test
