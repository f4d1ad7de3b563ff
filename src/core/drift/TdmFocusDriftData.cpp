#include "core/drift/TdmFocusDriftData.h"

#include "core/database/DataSet.h"
#include "core/database/TdmKeldar.h"

namespace keldar::drift {
namespace {

/// Opens a parameter query of the module and closes it again when the scope ends, also on an
/// error, as the module's own lookups leave them.
class OpenQuery
{
public:
    OpenQuery(db::TdmKeldar &dm, const char *name,
              std::initializer_list<std::pair<const char *, QVariant>> params)
        : m_query(dm.dataSet(QString::fromLatin1(name)))
    {
        m_query.close();
        for (const auto &[param, value] : params) {
            m_query.setParam(QString::fromLatin1(param), value);
        }
        m_query.open();
    }
    ~OpenQuery() { m_query.close(); }
    OpenQuery(const OpenQuery &) = delete;
    OpenQuery &operator=(const OpenQuery &) = delete;

    db::DataSet *operator->() { return &m_query; }

private:
    db::DataSet &m_query;
};

} // namespace

std::vector<DriftCrop> TdmFocusDriftData::cropList()
{
    std::vector<DriftCrop> crops;
    for (const db::TCrop &crop : m_dm.CropList(true)) {
        crops.push_back({crop.CropCode, crop.Name, crop.GanzelmeierCode, crop.DistanceCropBank});
    }
    return crops;
}

QStringList TdmFocusDriftData::waterBodyCodes()
{
    return m_dm.WaterBodyCodes();
}

std::optional<WaterBodyInfo> TdmFocusDriftData::waterBodyInfo(const QString &code)
{
    const std::optional<db::TWaterBodyType> body = m_dm.WaterBodyInfo(code);
    if (!body) {
        return std::nullopt;
    }
    WaterBodyInfo info;
    info.waterBodyCode = body->WaterBodyCode;
    info.widthM = body->Width;
    info.segmentLengthM = body->SegmentLength;
    info.totalLengthM = body->TotalLength;
    info.depthM = body->Depth;
    info.distanceBankWaterM = body->DistanceBankWater;
    if (info.widthM > 0 && info.depthM > 0) {
        return info;
    }
    // A water body made by the user has the model's geometry but no drift dimensions: its water
    // surface follows from the bottom width, the side slope and the water depth.
    OpenQuery query(m_dm, "qryWaterBodyType", {{"pWaterbody", code}});
    if (query->isEmpty()) {
        return info;
    }
    const auto given = [&query](const char *column) -> std::optional<double> {
        const QString name = QString::fromLatin1(column);
        return query->isNull(name) ? std::nullopt : std::optional(query->number(name));
    };
    const std::optional<double> waterDepth = given("ConstWaterHeight");
    if (!(info.depthM > 0) && waterDepth && *waterDepth > 0) {
        info.depthM = *waterDepth;
    }
    if (info.widthM > 0) {
        return info;
    }
    const std::optional<double> bottomWidth = given("BottomWidth");
    const std::optional<double> sideSlope = given("SideSlope");
    if (!bottomWidth || !(*bottomWidth > 0)) {
        info.missingForWidth << QStringLiteral("Bottom width (m)");
    }
    if (!sideSlope || !(*sideSlope >= 0)) {
        info.missingForWidth << QStringLiteral("Side slope (hor/ver)");
    }
    if (!(info.depthM > 0)) {
        info.missingForWidth << QStringLiteral("Water depth (m)");
    }
    if (info.missingForWidth.isEmpty()) {
        info.widthM = *bottomWidth + 2.0 * *sideSlope * info.depthM;
        info.widthComputed = true;
    }
    return info;
}

std::optional<RegressionParameters> TdmFocusDriftData::regressionParameters(int ganzelmeierCode,
                                                                            int nrOfApplications)
{
    // The same query and columns as the module's lookup (coefficients in the third to sixth
    // column, the hinge distance in the seventh), but a missing row stays visible.
    OpenQuery query(
        m_dm, "qryRegParams",
        {{"pCode", ganzelmeierCode}, {"pNrOfApps", ganzelmeierCode == 7 ? 1 : nrOfApplications}});
    if (query->isEmpty() || query->columnCount() < 7) {
        return std::nullopt;
    }
    return RegressionParameters{query->valueAt(2).toDouble(), query->valueAt(3).toDouble(),
                                query->valueAt(4).toDouble(), query->valueAt(5).toDouble(),
                                query->valueAt(6).toDouble()};
}

std::optional<int> TdmFocusDriftData::driftPercentage(int nrOfApplications)
{
    OpenQuery query(m_dm, "qryDrift", {{"pNR", nrOfApplications}});
    if (query->isEmpty() || query->valueAt(0).isNull()) {
        return std::nullopt;
    }
    return int(query->valueAt(0).toLongLong());
}

QStringList TdmFocusDriftData::mitigationList()
{
    return m_dm.MitigationList();
}

} // namespace keldar::drift
