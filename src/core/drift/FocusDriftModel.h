#pragma once

#include "core/drift/FocusDriftData.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace keldar::drift {

/// The FOCUS drift calculation behind the window "Calculation of drift loading into surface
/// water", without the window: the choices go in through the setters (each runs what the
/// matching control's change runs), and every field's text comes out under its control name.
///
/// Every field that a pass does not compute is empty, so no figure of an earlier choice is ever
/// shown beside new ones; the reasons are in `messages()`. Distances are recomputed on every
/// pass from the current choices. Nothing here divides by zero: a water body of width or depth 0
/// or a distance of 0 leaves the affected fields empty with a message.
class FocusDriftModel
{
public:
    /// The item of the mitigation list that means "use the FOCUS distances of crop and water".
    static QString focusValuesItem() { return QStringLiteral("FOCUS values"); }

    /// Reads the crop list, the water-body codes and the mitigation distances; selects
    /// "FOCUS values". The data provider must outlive the model.
    explicit FocusDriftModel(FocusDriftData &data);

    /// Selects the first crop, "1" application and the first water body, as the window does
    /// when it first shows. Only the first call does something.
    void activate();

    /// Crop change: drift class 7 forces one application and locks the number list.
    void setCropIndex(int index);
    /// Number change: item `index` means index + 1 applications ("8 or more" is 8). Ignored while
    /// the number list is locked or for an index outside the list; returns whether it was taken.
    bool setNumberIndex(int index);
    void setWaterBodyIndex(int index);
    /// 0 is "FOCUS values", 1.. the mitigation distances.
    void setMitigationIndex(int index);
    /// The application rate in g ai/ha as typed; the calculation runs as when the field is left.
    void setRate(const QString &text);

    /// Selections by text, for callers without lists (command line): a crop by code or name, a
    /// water body by code, a mitigation item by its text ("FOCUS values" or a distance). All
    /// compare without regard to case; false when nothing matches (nothing changes then).
    bool selectCrop(const QString &codeOrName);
    bool selectWaterBody(const QString &code);
    bool selectMitigation(const QString &text);

    QStringList cropNames() const;
    static QStringList numberItems();
    const QStringList &waterBodyCodes() const { return m_waterBodyCodes; }
    QStringList mitigationItems() const;

    int cropIndex() const { return m_cropIndex; }
    int numberIndex() const { return m_numberIndex; }
    int waterBodyIndex() const { return m_waterBodyIndex; }
    int mitigationIndex() const { return m_mitigationIndex; }
    const QString &rate() const { return m_rate; }

    /// Whether the number list can be changed (not for drift class 7).
    bool isNumberEnabled() const { return m_numberEnabled; }
    /// Whether the bank-to-water distance and its "--> Top of bank <--" label show (not with a
    /// mitigation distance).
    bool isBankDistanceVisible() const { return m_mitigationIndex == 0; }
    /// The x position of the "--> Water" label: 226 with a mitigation distance, else 385.
    int waterLabelX() const { return m_mitigationIndex == 0 ? 385 : 226; }

    /// The text of a field by control name (empty for an unknown name).
    QString text(const QString &controlName) const;
    /// Every field as (control name, text): the choices (cmbCrop, cmbNumber, cmbWater,
    /// cmbMitigation, edtRate) followed by the shown fields, in the order of the window.
    const std::vector<std::pair<QString, QString>> &fields() const { return m_fields; }
    /// Why fields are empty, or that a lookup found nothing; empty when all is well.
    const QStringList &messages() const { return m_messages; }

    /// The state for a script: {"fields": [{"control": name, "text": text}, ...] in window
    /// order, "messages": [...], "numberEnabled": bool, "bankDistanceVisible": bool}.
    QJsonObject toJson() const;

private:
    void set(const QString &controlName, const QString &text);
    void numberChanged();
    void readRegression();
    void showDistanceSource();
    void recalculate();
    const DriftCrop *crop() const;
    int applications() const { return m_numberIndex + 1; }

    FocusDriftData &m_data;
    std::vector<DriftCrop> m_crops;
    QStringList m_waterBodyCodes;
    QStringList m_mitigations;
    int m_cropIndex = -1;
    int m_numberIndex = 0;
    int m_waterBodyIndex = -1;
    int m_mitigationIndex = 0;
    QString m_rate = QStringLiteral("1000");
    bool m_numberEnabled = true;
    bool m_activated = false;
    std::optional<WaterBodyInfo> m_waterBody;
    RegressionParameters m_regression;
    bool m_regressionFound = false;
    std::vector<std::pair<QString, QString>> m_fields;
    QStringList m_messages;
};

} // namespace keldar::drift
