#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace keldar::drift {

/// A crop as the drift calculation needs it.
struct DriftCrop
{
    QString cropCode;
    QString name;                   ///< shown in the crop list
    int ganzelmeierCode = 0;        ///< drift class
    double distanceCropBankM = 0.0; ///< crop edge to top of bank
};

/// The dimensions of a water body.
struct WaterBodyInfo
{
    QString waterBodyCode;
    double widthM = 0; ///< whole metres from the table; else computed (widthComputed)
    int segmentLengthM = 0;
    int totalLengthM = 0;
    double depthM = 0.0;
    double distanceBankWaterM = 0.0; ///< top of bank to the water's edge
    /// The width has no table value and is the water surface computed from the bottom width,
    /// the side slope and the water depth.
    bool widthComputed = false;
    /// The fields a water body without a table width lacks for computing one (by their labels
    /// in the water-body editor); empty when the width is known.
    QStringList missingForWidth{};
};

/// One drift regression: drift % = A x^B before the hinge distance H, C x^D from it on.
struct RegressionParameters
{
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double d = 0.0;
    double hingeM = 0.0; ///< distance for the change in regression
};

/// The reference data of the FOCUS drift calculation, read from the scenario database (or from
/// tables in memory in tests).
class FocusDriftData
{
public:
    virtual ~FocusDriftData() = default;

    /// Every crop, in CropNr order.
    virtual std::vector<DriftCrop> cropList() = 0;
    /// Every water-body code, in table order.
    virtual QStringList waterBodyCodes() = 0;
    /// The water body of `code`; nothing when there is none.
    virtual std::optional<WaterBodyInfo> waterBodyInfo(const QString &code) = 0;
    /// The regression of a drift class for a number of applications (drift class 7 always reads
    /// the row of 1 application); nothing when there is no row.
    virtual std::optional<RegressionParameters> regressionParameters(int ganzelmeierCode,
                                                                     int nrOfApplications) = 0;
    /// The percentile the regression of `nrOfApplications` stands for; nothing when unknown.
    virtual std::optional<int> driftPercentage(int nrOfApplications) = 0;
    /// The mitigation distances offered (texts, in table order).
    virtual QStringList mitigationList() = 0;
};

/// FocusDriftData over plain tables, for tests and for callers that have the tables at hand.
class InMemoryFocusDriftData : public FocusDriftData
{
public:
    struct RegressionRow
    {
        int ganzelmeierCode;
        int nrOfApplications;
        RegressionParameters parameters;
    };

    std::vector<DriftCrop> crops;
    std::vector<WaterBodyInfo> waterBodies;
    std::vector<RegressionRow> regressions;
    std::vector<std::pair<int, int>> percentiles; ///< (number of applications, percentile)
    QStringList mitigations;

    std::vector<DriftCrop> cropList() override { return crops; }
    QStringList waterBodyCodes() override;
    std::optional<WaterBodyInfo> waterBodyInfo(const QString &code) override;
    std::optional<RegressionParameters> regressionParameters(int ganzelmeierCode,
                                                             int nrOfApplications) override;
    std::optional<int> driftPercentage(int nrOfApplications) override;
    QStringList mitigationList() override { return mitigations; }
};

} // namespace keldar::drift
