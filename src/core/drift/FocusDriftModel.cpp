/*
 * Holds the drift window's state without any widgets. Every control's text is kept in m_fields,
 * ordered as fieldOrder. The selected crop, number, water body and mitigation are kept as indices.
 * Crops, water-body codes and mitigations are copied from the FocusDriftData once, at
 * construction. Regressions, percentiles and water-body details are queried again on each change.
 * Each setter writes its own control's text, refreshes the fields that depend on it and ends in
 * recalculate, which rebuilds the result fields and the messages. The first entries are selected
 * only by activate; before that only the constructor's defaults are set.
 */
#include "core/drift/FocusDriftModel.h"

#include "core/drift/DriftFormat.h"
#include "core/drift/FocusDriftMath.h"

#include <QJsonArray>

namespace keldar::drift {
namespace {

// Fixes the order of m_fields and of the "fields" array in toJson. A name missing from this list
// can never be set or read.
const char *const fieldOrder[] = {"cmbCrop",
                                  "cmbNumber",
                                  "cmbWater",
                                  "cmbMitigation",
                                  "edtRate",
                                  "edtWidth",
                                  "edtDepth",
                                  "edtLength",
                                  "edtDistanceCrop",
                                  "edtDistance",
                                  "edtRegA",
                                  "edtRegB",
                                  "edtRegC",
                                  "edtRegD",
                                  "edtChange",
                                  "edtDrift",
                                  "edtApplications",
                                  "edtDistanceCropDrift1",
                                  "edtDistanceCropDrift2",
                                  "edtDrift1",
                                  "edtDrift2",
                                  "edtDrift3",
                                  "edtMassLoading",
                                  "edtConcentration"};

// Cleared at the start of every recalculate.
const char *const resultFields[] = {
    "edtDistanceCropDrift1", "edtDistanceCropDrift2", "edtDrift1", "edtDrift2", "edtDrift3",
    "edtMassLoading",        "edtConcentration"};

QString name(const char *controlName)
{
    return QString::fromLatin1(controlName);
}

QString notANumberMessage(const QString &text)
{
    return QStringLiteral("'%1' is not a valid floating point value").arg(text);
}

} // namespace

// Later changes to the data's crop, code and mitigation lists are not seen, since these are copied
// here. edtChange shows "13.6" until a regression is read.
FocusDriftModel::FocusDriftModel(FocusDriftData &data)
    : m_data(data), m_crops(data.cropList()), m_waterBodyCodes(data.waterBodyCodes()),
      m_mitigations(data.mitigationList())
{
    for (const char *field : fieldOrder) {
        m_fields.emplace_back(name(field), QString());
    }
    set(QStringLiteral("cmbNumber"), numberItems().front());
    set(QStringLiteral("cmbMitigation"), focusValuesItem());
    set(QStringLiteral("edtRate"), m_rate);
    set(QStringLiteral("edtChange"), QStringLiteral("13.6"));
}

void FocusDriftModel::activate()
{
    // Later calls do nothing, so the user's selections are not reset.
    if (m_activated) {
        return;
    }
    m_activated = true;
    // setCropIndex already reads the regression and the percentile for number index 0.
    // setNumberIndex(0) also succeeds for drift class 7, because index 0 is always allowed.
    if (!m_crops.empty()) {
        setCropIndex(0);
    }
    setNumberIndex(0);
    if (!m_waterBodyCodes.isEmpty()) {
        setWaterBodyIndex(0);
    }
}

void FocusDriftModel::set(const QString &controlName, const QString &text)
{
    // Names not in fieldOrder are ignored silently.
    for (auto &[control, value] : m_fields) {
        if (control == controlName) {
            value = text;
            return;
        }
    }
}

QString FocusDriftModel::text(const QString &controlName) const
{
    for (const auto &[control, value] : m_fields) {
        if (control == controlName) {
            return value;
        }
    }
    return {};
}

const DriftCrop *FocusDriftModel::crop() const
{
    // A null result means "no crop". Every caller tests for it before using the crop.
    if (m_cropIndex < 0 || m_cropIndex >= static_cast<int>(m_crops.size())) {
        return nullptr;
    }
    return &m_crops[static_cast<std::size_t>(m_cropIndex)];
}

QStringList FocusDriftModel::cropNames() const
{
    QStringList names;
    for (const auto &c : m_crops) {
        names.append(c.name);
    }
    return names;
}

QStringList FocusDriftModel::numberItems()
{
    return {QStringLiteral("1"), QStringLiteral("2"),        QStringLiteral("3"),
            QStringLiteral("4"), QStringLiteral("5"),        QStringLiteral("6"),
            QStringLiteral("7"), QStringLiteral("8 or more")};
}

QStringList FocusDriftModel::mitigationItems() const
{
    return QStringList{focusValuesItem()} + m_mitigations;
}

void FocusDriftModel::setCropIndex(int index)
{
    // An index out of range selects no crop and empties cmbCrop.
    m_cropIndex = index >= 0 && index < static_cast<int>(m_crops.size()) ? index : -1;
    const DriftCrop *current = crop();
    set(QStringLiteral("cmbCrop"), current ? current->name : QString());
    // Drift class 7 forces "1" and locks the number, so setNumberIndex then refuses any other
    // index.
    if (current && current->ganzelmeierCode == 7) {
        m_numberIndex = 0;
        m_numberEnabled = false;
    } else {
        m_numberEnabled = true;
    }
    // numberChanged must run after the new index is stored, so that readRegression reads the new
    // crop's row.
    numberChanged();
    showDistanceSource();
    recalculate();
}

bool FocusDriftModel::setNumberIndex(int index)
{
    // numberItems has 8 entries; index 7 is "8 or more".
    if (index < 0 || index >= numberItems().size() || (!m_numberEnabled && index != 0)) {
        return false;
    }
    m_numberIndex = index;
    numberChanged();
    return true;
}

void FocusDriftModel::numberChanged()
{
    const QString item = numberItems()[m_numberIndex];
    set(QStringLiteral("cmbNumber"), item);
    readRegression();
    set(QStringLiteral("edtApplications"), item);
    // An unknown number of applications shows "0" as the percentile.
    const std::optional<int> percentile = m_data.driftPercentage(applications());
    set(QStringLiteral("edtDrift"), QString::number(percentile.value_or(0)));
    recalculate();
}

void FocusDriftModel::readRegression()
{
    const DriftCrop *current = crop();
    // Without a crop, the regression fields are emptied and no regression message is given,
    // because recalculate asks for a crop first.
    if (!current) {
        m_regression = {};
        m_regressionFound = false;
        for (const char *field : {"edtRegA", "edtRegB", "edtRegC", "edtRegD"}) {
            set(name(field), QString());
        }
        set(QStringLiteral("edtChange"), QString());
        return;
    }
    const int nrOfApplications = current->ganzelmeierCode == 7 ? 1 : applications();
    const auto found = m_data.regressionParameters(current->ganzelmeierCode, nrOfApplications);
    m_regressionFound = found.has_value();
    // A missing row leaves all coefficients at 0, shown as "0.0000" with the hinge as "0.0". With
    // C = 0 every point drift is 0, which recalculate's message reports.
    m_regression = found.value_or(RegressionParameters{});
    set(QStringLiteral("edtRegA"), formatDriftNumber(m_regression.a, 8, 4));
    set(QStringLiteral("edtRegB"), formatDriftNumber(m_regression.b, 8, 4));
    set(QStringLiteral("edtRegC"), formatDriftNumber(m_regression.c, 8, 4));
    set(QStringLiteral("edtRegD"), formatDriftNumber(m_regression.d, 8, 4));
    set(QStringLiteral("edtChange"), formatDriftNumber(m_regression.hingeM, 6, 1));
}

void FocusDriftModel::setWaterBodyIndex(int index)
{
    // An index out of range selects no water body. A listed code whose lookup finds nothing keeps
    // its index, but m_waterBody stays empty, which recalculate reports as not found.
    m_waterBodyIndex = index >= 0 && index < m_waterBodyCodes.size() ? index : -1;
    const QString code = m_waterBodyIndex >= 0 ? m_waterBodyCodes[m_waterBodyIndex] : QString();
    set(QStringLiteral("cmbWater"), code);
    m_waterBody = code.isEmpty() ? std::nullopt : m_data.waterBodyInfo(code);
    if (m_waterBody) {
        set(QStringLiteral("edtWidth"), m_waterBody->widthComputed
                                            ? formatDriftNumber(m_waterBody->widthM, 6, 2)
                                            : QString::number(m_waterBody->widthM));
        set(QStringLiteral("edtDepth"), formatDriftNumber(m_waterBody->depthM, 4, 2, true));
        set(QStringLiteral("edtLength"), QString::number(m_waterBody->totalLengthM));
        set(QStringLiteral("edtDistance"),
            formatDriftNumber(m_waterBody->distanceBankWaterM, 4, 2, true));
    } else {
        for (const char *field : {"edtWidth", "edtDepth", "edtLength", "edtDistance"}) {
            set(name(field), QString());
        }
    }
    recalculate();
}

void FocusDriftModel::setMitigationIndex(int index)
{
    // Index 0 is the FOCUS item, and 1 to size pick m_mitigations[index - 1]. This is why index ==
    // size is still accepted.
    if (index < 0 || index > m_mitigations.size()) {
        return;
    }
    m_mitigationIndex = index;
    set(QStringLiteral("cmbMitigation"), mitigationItems()[index]);
    showDistanceSource();
    recalculate();
}

void FocusDriftModel::showDistanceSource()
{
    // A mitigation's text is shown as it is. Without one, the crop's bank distance is shown with 2
    // decimals, and the field is empty when there is no crop.
    if (m_mitigationIndex > 0) {
        set(QStringLiteral("edtDistanceCrop"), m_mitigations[m_mitigationIndex - 1]);
    } else {
        const DriftCrop *current = crop();
        set(QStringLiteral("edtDistanceCrop"),
            current ? formatDriftNumber(current->distanceCropBankM, 6, 2) : QString());
    }
}

void FocusDriftModel::setRate(const QString &text)
{
    // The raw text is kept and is parsed only in recalculate.
    m_rate = text;
    set(QStringLiteral("edtRate"), text);
    recalculate();
}

bool FocusDriftModel::selectCrop(const QString &codeOrName)
{
    // The first crop whose code or name matches without regard to case is selected. No match
    // changes nothing.
    for (std::size_t i = 0; i < m_crops.size(); ++i) {
        if (m_crops[i].cropCode.compare(codeOrName, Qt::CaseInsensitive) == 0 ||
            m_crops[i].name.compare(codeOrName, Qt::CaseInsensitive) == 0) {
            setCropIndex(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

bool FocusDriftModel::selectWaterBody(const QString &code)
{
    for (int i = 0; i < m_waterBodyCodes.size(); ++i) {
        if (m_waterBodyCodes[i].compare(code, Qt::CaseInsensitive) == 0) {
            setWaterBodyIndex(i);
            return true;
        }
    }
    return false;
}

bool FocusDriftModel::selectMitigation(const QString &text)
{
    const QStringList items = mitigationItems();
    for (int i = 0; i < items.size(); ++i) {
        // The FOCUS item is one of the candidates, so its text selects index 0.
        if (items[i].compare(text.trimmed(), Qt::CaseInsensitive) == 0) {
            setMitigationIndex(i);
            return true;
        }
    }
    return false;
}

QJsonObject FocusDriftModel::toJson() const
{
    QJsonArray fieldArray;
    for (const auto &[control, value] : m_fields) {
        fieldArray.append(
            QJsonObject{{QStringLiteral("control"), control}, {QStringLiteral("text"), value}});
    }
    return QJsonObject{{QStringLiteral("fields"), fieldArray},
                       {QStringLiteral("messages"), QJsonArray::fromStringList(m_messages)},
                       {QStringLiteral("numberEnabled"), m_numberEnabled},
                       {QStringLiteral("bankDistanceVisible"), isBankDistanceVisible()}};
}

void FocusDriftModel::recalculate()
{
    // Messages describe only the latest calculation.
    m_messages.clear();
    // Without a rate the loading and the concentration keep the values they had.
    const QString loadingBefore = text(QStringLiteral("edtMassLoading"));
    const QString concentrationBefore = text(QStringLiteral("edtConcentration"));
    for (const char *field : resultFields) {
        set(name(field), QString());
    }
    // The previous loading and concentration are put back at once. Every later return, including
    // 1074, leaves them in place.
    if (m_rate.trimmed().isEmpty()) {
        set(QStringLiteral("edtMassLoading"), loadingBefore);
        set(QStringLiteral("edtConcentration"), concentrationBefore);
    }
    const DriftCrop *current = crop();
    // Reported only when a crop is chosen.
    if (current && !m_regressionFound) {
        m_messages.append(QStringLiteral("No drift regression found for drift class %1 and %2 "
                                         "application(s): the drift is taken as 0.")
                              .arg(current->ganzelmeierCode)
                              .arg(current->ganzelmeierCode == 7 ? 1 : applications()));
    }
    // Without a crop or a water body every result stays empty. A message is given only when a
    // selected code was not found.
    if (!current || !m_waterBody) {
        if (m_waterBodyIndex >= 0 && !m_waterBody) {
            m_messages.append(QStringLiteral("Water body '%1' not found.")
                                  .arg(m_waterBodyCodes[m_waterBodyIndex]));
        }
        return;
    }

    // Distance from the crop edge to the near water edge, as shown and as used for the mean.
    const double width = m_waterBody->widthM;
    double nearShownM = 0.0;
    double nearM = 0.0;
    // A mitigation distance that is not a number stops the calculation, with all results empty.
    if (m_mitigationIndex > 0) {
        const QString text = m_mitigations[m_mitigationIndex - 1];
        const auto distance = readDriftNumber(text);
        if (!distance) {
            m_messages.append(notANumberMessage(text));
            return;
        }
        nearShownM = *distance;
        nearM = *distance;
    } else {
        // The shown distance adds the rounded parts, while the one used for the mean adds the
        // exact ones. For example, 0.5 and 1.234 give 1.73 shown (1.234 at (4, 2) becomes 1.23)
        // and 1.734 used.
        const double cropBank = shownValue(current->distanceCropBankM, 6, 2);
        nearShownM = cropBank + shownValue(m_waterBody->distanceBankWaterM, 4, 2);
        nearM = cropBank + m_waterBody->distanceBankWaterM;
    }
    set(QStringLiteral("edtDistanceCropDrift1"), formatDriftNumber(nearShownM, 6, 2));
    set(QStringLiteral("edtDistanceCropDrift2"), formatDriftNumber(nearShownM + width, 6, 2));
    if (!(nearShownM > 0.0) || !(nearM > 0.0)) {
        m_messages.append(
            QStringLiteral("The distance from the crop to the water must be more than 0 m."));
        return;
    }

    // Point drifts use the rounded hinge and edges, as shown. The mean uses the unrounded near
    // distance and width with the rounded hinge.
    const double hingeM = shownValue(m_regression.hingeM, 6, 1);
    const double nearEdge = shownValue(nearShownM, 6, 2);
    const double farEdge = shownValue(nearShownM + width, 6, 2);
    set(QStringLiteral("edtDrift1"),
        formatDriftNumber(driftAt(nearEdge, m_regression, hingeM), 8, 4));
    set(QStringLiteral("edtDrift2"),
        formatDriftNumber(driftAt(farEdge, m_regression, hingeM), 8, 4));

    // Both point drifts are already shown. Only the mean and everything after it are skipped.
    if (width <= 0) {
        QString message = QStringLiteral("Water body '%1' has no width: no mean deposition can "
                                         "be calculated.")
                              .arg(m_waterBody->waterBodyCode);
        if (!m_waterBody->missingForWidth.isEmpty()) {
            message += QStringLiteral(" Its width is computed from the bottom width, side slope "
                                      "and water depth; enter its %1 in the water-body editor.")
                           .arg(m_waterBody->missingForWidth.join(QStringLiteral(", ")));
        }
        m_messages.append(message);
        return;
    }
    const std::optional<double> mean = areicMeanDrift(nearM, width, m_regression, hingeM);
    // areicMeanDrift gives nothing when the mean is not a finite number.
    if (!mean) {
        m_messages.append(QStringLiteral("No mean deposition can be calculated for these data."));
        return;
    }
    set(QStringLiteral("edtDrift3"), formatDriftNumber(*mean, 8, 4));

    if (m_rate.trimmed().isEmpty()) {
        return;
    }
    const auto rate = readDriftNumber(m_rate);
    // An unparseable rate leaves loading and concentration empty, since they were cleared above.
    if (!rate) {
        m_messages.append(notANumberMessage(m_rate));
        return;
    }
    // For example, a rate of 100 and a mean of 2.5 give 0.25, and a depth of 0.3 then gives
    // "0.8333". At (8, 4), exponent -1 allows all 4 decimals.
    const double loading = massLoadingMgPerM2(*rate, *mean);
    set(QStringLiteral("edtMassLoading"), formatDriftNumber(loading, 8, 4));
    const std::optional<double> concentration = concentrationUgPerL(loading, m_waterBody->depthM);
    // A depth of 0 or less keeps the mass loading shown and leaves the concentration empty.
    if (!concentration) {
        m_messages.append(QStringLiteral("Water body '%1' has no depth: no concentration can be "
                                         "calculated. Enter its Water depth (m) in the "
                                         "water-body editor.")
                              .arg(m_waterBody->waterBodyCode));
        return;
    }
    set(QStringLiteral("edtConcentration"), formatDriftNumber(*concentration, 8, 4));
}

} // namespace keldar::drift
