#pragma once

#include "core/drift/FocusDriftData.h"

namespace keldar::db {
class TdmKeldar;
}

namespace keldar::drift {

/// The reference data of the FOCUS drift calculation read from the scenario database through
/// the database module's lookups: all crops in CropNr order, the water bodies, the regressions of
/// the drift classes, the drift percentiles and the mitigation distances.
///
/// Unlike the module's own lookups, a regression or percentile that has no row is reported as
/// nothing rather than as 0, so the calculation can say why it shows zeros. Every query it opens
/// is closed again. The module must outlive this object; database errors pass on as DbError.
class TdmFocusDriftData : public FocusDriftData
{
public:
    explicit TdmFocusDriftData(db::TdmKeldar &dm) : m_dm(dm) {}

    std::vector<DriftCrop> cropList() override;
    QStringList waterBodyCodes() override;
    std::optional<WaterBodyInfo> waterBodyInfo(const QString &code) override;
    std::optional<RegressionParameters> regressionParameters(int ganzelmeierCode,
                                                             int nrOfApplications) override;
    std::optional<int> driftPercentage(int nrOfApplications) override;
    QStringList mitigationList() override;

private:
    db::TdmKeldar &m_dm;
};

} // namespace keldar::drift
