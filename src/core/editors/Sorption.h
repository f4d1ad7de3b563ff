#pragma once

#include <QString>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

namespace keldar::editors {

// A substance's sorption values as the substance window keeps them. Each Kom (sorption
// coefficient on organic matter) has its Koc (on organic carbon): Koc = 1.724 x Kom. Leaving
// one edit of a pair updates the other; the general pair spans two tables (the Koc of the
// general sorption lives in the MACRO row of the substance).

/// Organic carbon in organic matter: Koc = kocPerKom x Kom.
constexpr double kocPerKom = 1.724;

/// The six edits of the Kom-Koc pairs.
enum class SorptionEdit { KomSus, KocSus, KomSed, KocSed, Kom, KocMacro };

/// What leaving one edit of a pair updates: the data set and column of its partner, and
/// whether the partner is the left value times kocPerKom (a Kom was left) or divided by it.
struct Coupling
{
    QString dataSet; ///< "tblSubstances" or "tblSubstance_Macro"
    QString column;  ///< "KocSus"
    bool multiply = true;
};

/// The partner of an edit.
Coupling couplingFor(SorptionEdit edit);

/// The partner's value for the value left in `edit` (Kom x 1.724 or Koc / 1.724).
double coupledValue(SorptionEdit edit, double value);

/// A partner computed from a value at the edge of its own range can land a rounding error
/// outside the partner's range (0.3 x 1.724 / 1.724 is not 0.3). Such a value, outside by no
/// more than a few units in the last place, is taken as the bound it missed; any other value
/// is returned as it is. No bound (0 to 0) changes nothing.
double snapToRange(double value, std::optional<double> minValue, std::optional<double> maxValue);

/// The values of a new substance after its code and name, column by column, in the order they
/// are set.
std::vector<std::pair<QString, QVariant>> newSubstanceValues();

/// The diffusion coefficient in water (m2/d) of a new substance's MACRO row.
constexpr double newSubstanceDiffusion = 4.3E-05;

/// The source of a substance made in this program; only those can be changed or deleted.
constexpr int keldarSubstanceSource = 4;

} // namespace keldar::editors
