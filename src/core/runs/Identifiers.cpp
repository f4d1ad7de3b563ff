/*
 * Derives codes and RunIDs that do not clash with ones already taken, and numbers a new
 * application. Also decides from a RunID which substance of a series a run simulates. The three
 * Unique functions share firstFree, which tries n = 1, 2, … against the taken list.
 */
#include "core/runs/Identifiers.h"

#include <algorithm>

namespace keldar::runs {
namespace {

QString firstFree(const QStringList &taken, const std::function<QString(int)> &candidate)
{
    // The loop has no bound but ends: each n gives a different string, so at most taken.size() + 1
    // candidates are tried.
    for (int n = 1;; ++n) {
        const QString text = candidate(n);
        if (!taken.contains(text, Qt::CaseSensitive)) {
            return text;
        }
    }
}

} // namespace

QString UniqueCopyCode(const QStringList &taken, const QString &code)
{
    return firstFree(taken, [&code](int n) { return QStringLiteral("c_%1_%2").arg(n).arg(code); });
}

QString UniqueNumberedCode(const QStringList &taken, const QString &code)
{
    return firstFree(taken, [&code](int n) { return QString::number(n) + code; });
}

QString UniqueRunId(const QStringList &taken, const QString &runId)
{
    // An empty runId leaves rest empty, so the candidates are just "1", "2", ...
    const QString rest = runId.mid(1);
    return firstFree(taken, [&rest](int n) { return QString::number(n) + rest; });
}

int nextApplicationNumber(const std::vector<int> &numbersInOrder)
{
    // The smallest positive number not yet used in the scheme, whatever the order of the rows:
    // (SchemeID, ApplicationNr) is the key, so a number already taken must never come back.
    int candidate = 1;
    while (std::find(numbersInOrder.begin(), numbersInOrder.end(), candidate) !=
           numbersInOrder.end()) {
        ++candidate;
    }
    return candidate;
}

QString newRunId(int projectId)
{
    // Project 42 gives "000000042"; a number longer than nine digits is not cut.
    return QString::number(projectId).rightJustified(9, QLatin1Char('0'));
}

int metaboliteIndex(const QString &runId, const QString &locationCode, const QString &waterbodyCode,
                    const std::function<bool(const QString &, const QString &)> &runExists)
{
    const QString suffix = runId.right(2).toLower();
    // A "pa" suffix, in any case, means the parent.
    if (suffix == QLatin1String("pa") || runId.size() < 2) {
        return 0;
    }
    if (locationCode.toUpper().startsWith(QLatin1Char('R'))) {
        // For runoff, the second suffix character's digit is the index: "m2" gives 2, "mx" gives
        // 0.
        const int digit = suffix.at(1).digitValue();
        return digit < 0 ? 0 : digit;
    }
    bool ok = false;
    const int number = runId.left(5).toInt(&ok);
    if (!ok || waterbodyCode.size() < 7) {
        return 1;
    }
    // RunID "00012d_m1" with a water body code whose seventh character is 'D' looks for
    // "00011d_m1"; if it exists the result is 2.
    const QString previous = QString::number(number - 1).rightJustified(5, QLatin1Char('0')) +
                             waterbodyCode.at(6).toLower() + QLatin1Char('_') + suffix;
    return runExists(previous, waterbodyCode) ? 2 : 1;
}

} // namespace keldar::runs
