#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace keldar::runs {

/// "c_" + n + "_" + code for the first n from 1 not in `taken` (exact, case-sensitive).
QString UniqueCopyCode(const QStringList &taken, const QString &code);

/// n + code ("1D1", "2D1", ...) for the first n from 1 not in `taken`.
QString UniqueNumberedCode(const QStringList &taken, const QString &code);

/// n + the RunID without its first character ("000000012" -> "100000012", "200000012", ...;
/// from n = 10 on the result is one character longer), first n from 1 not in `taken`.
QString UniqueRunId(const QStringList &taken, const QString &runId);

/// The number of a new application in a scheme: the smallest positive number not among the
/// existing ones (1,2,3 -> 4; 1,3 -> 2; 2,1 -> 3).
int nextApplicationNumber(const std::vector<int> &numbersInOrder);

/// The RunID of a run made in the program: its sub-project number with leading zeros to 9.
QString newRunId(int projectId);

/// Which substance a run of a Focus project simulates: 0 the parent, 1 or 2 a metabolite,
/// decided from the RunID's suffix ("pa", "m1", "m2"), the location (runoff locations start
/// with "R") and, for other locations, whether the previous run of the series exists.
/// `runExists(runId, waterbodyCode)` answers the latter. A runoff suffix without a digit gives 0;
/// a RunID without a five-digit number (or a water body code too short) gives 1.
int metaboliteIndex(const QString &runId, const QString &locationCode,
                    const QString &waterbodyCode,
                    const std::function<bool(const QString &, const QString &)> &runExists);

} // namespace keldar::runs
