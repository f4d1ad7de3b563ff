/*
 * Maps each Kom or Koc edit to the data set and column of its partner, computes the partner's
 * value, and pulls a value that missed a range bound by only a rounding error back onto that
 * bound. `couplingFor` fixes the direction, and `coupledValue` follows it: a Kom edit multiplies
 * by kocPerKom and a Koc edit divides. `newSubstanceValues` lists the starting columns of a new
 * substance in a fixed order.
 */
#include "core/editors/Sorption.h"

#include <algorithm>
#include <cmath>

namespace keldar::editors {

Coupling couplingFor(SorptionEdit edit)
{
    const QString substances = QStringLiteral("tblSubstances");
    switch (edit) {
    case SorptionEdit::KomSus:
        return {substances, QStringLiteral("KocSus"), true};
    case SorptionEdit::KocSus:
        return {substances, QStringLiteral("KomSus"), false};
    case SorptionEdit::KomSed:
        return {substances, QStringLiteral("KocSed"), true};
    case SorptionEdit::KocSed:
        return {substances, QStringLiteral("KomSed"), false};
    case SorptionEdit::Kom:
        // The general Kom is the one pair that crosses tables: its partner Koc is in the MACRO
        // row, and KocMacro leads back to Kom in tblSubstances.
        return {QStringLiteral("tblSubstance_Macro"), QStringLiteral("Koc"), true};
    case SorptionEdit::KocMacro:
        return {substances, QStringLiteral("Kom"), false};
    }
    // A value outside the enum gets an empty Coupling, whose `multiply` is true.
    return {};
}

double coupledValue(SorptionEdit edit, double value)
{
    // For example, KomSus 2.0 gives KocSus 3.448, and KocSus 3.448 gives KomSus 2.0.
    return couplingFor(edit).multiply ? value * kocPerKom : value / kocPerKom;
}

double snapToRange(double value, std::optional<double> minValue, std::optional<double> maxValue)
{
    // Both bounds must be present; 0 to 0 means the column has no range.
    if (!minValue || !maxValue || (*minValue == 0 && *maxValue == 0)) {
        return value;
    }
    const auto near = [](double a, double bound) {
        const double scale = std::max(std::fabs(a), std::fabs(bound));
        // The tolerance is relative to the larger magnitude: with bound 0.3 and value
        // 0.30000000000000004 the gap is about 6e-17, under 3e-13, so the value snaps. A value
        // clearly outside is returned unchanged.
        return std::fabs(a - bound) <= scale * 1e-12;
    };
    if (value > *maxValue && near(value, *maxValue)) {
        return *maxValue;
    }
    if (value < *minValue && near(value, *minValue)) {
        return *minValue;
    }
    return value;
}

std::vector<std::pair<QString, QVariant>> newSubstanceValues()
{
    return {
        {QStringLiteral("IsParent"), false},
        {QStringLiteral("DetailedSorption"), true},
        {QStringLiteral("MolEntVap"), 95000.0},
        {QStringLiteral("MolEntSlb"), 27000.0},
        {QStringLiteral("ExpFre"), 0.9},
        {QStringLiteral("ConLiqRef"), 1.0},
        {QStringLiteral("ExpFreSus"), 0.9},
        {QStringLiteral("ConLiqRefSus"), 1.0},
        {QStringLiteral("ExpFreSed"), 0.9},
        {QStringLiteral("ConLiqRefSed"), 1.0},
        {QStringLiteral("KsorMph"), 0.0},
        {QStringLiteral("MolEntTra"), 54000.0},
        {QStringLiteral("Locked"), false},
        {QStringLiteral("SubSource"), keldarSubstanceSource},
    };
}

} // namespace keldar::editors
