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
    return WaterBodyInfo{body->WaterBodyCode, body->Width, body->SegmentLength,
                         body->TotalLength,   body->Depth, body->DistanceBankWater};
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
