/*
 * Answers the drift lookups by linear scans of the public tables. The first matching row wins when
 * there are duplicates, and a table without a match gives nothing.
 */
#include "core/drift/FocusDriftData.h"

namespace keldar::drift {

QStringList InMemoryFocusDriftData::waterBodyCodes()
{
    QStringList codes;
    for (const auto &body : waterBodies) {
        codes.append(body.waterBodyCode);
    }
    return codes;
}

std::optional<WaterBodyInfo> InMemoryFocusDriftData::waterBodyInfo(const QString &code)
{
    for (const auto &body : waterBodies) {
        // Codes match without regard to case, so "r1" finds "R1".
        if (body.waterBodyCode.compare(code, Qt::CaseInsensitive) == 0) {
            return body;
        }
    }
    return std::nullopt;
}

std::optional<RegressionParameters>
InMemoryFocusDriftData::regressionParameters(int ganzelmeierCode, int nrOfApplications)
{
    // Drift class 7 reads the row for 1 application, whatever number is asked for.
    const int applications = ganzelmeierCode == 7 ? 1 : nrOfApplications;
    for (const auto &row : regressions) {
        if (row.ganzelmeierCode == ganzelmeierCode && row.nrOfApplications == applications) {
            return row.parameters;
        }
    }
    return std::nullopt;
}

std::optional<int> InMemoryFocusDriftData::driftPercentage(int nrOfApplications)
{
    // The first pair with that number of applications wins.
    for (const auto &[applications, percentile] : percentiles) {
        if (applications == nrOfApplications) {
            return percentile;
        }
    }
    return std::nullopt;
}

} // namespace keldar::drift
