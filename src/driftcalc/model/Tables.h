#pragma once

#include "driftcalc/model/Situation.h"

#include <array>
#include <string_view>

namespace qvr {

/// An NL crop type: its name, number of application techniques, crop mode and NL edge-to-bank
/// distance (m).
struct NlCropType
{
    std::string_view name;
    int techniques;
    int cropMode;
    double nlEdgeToBank;
};

/// A compiled-in reference crop record (one crop type with one technique).
struct ReferenceCrop
{
    bool filled;
    std::string_view applicationType;
    double nozzleToEdge;
    double rowToEdge;
    double nozzleHeight;
    double equivHeight;
    std::int32_t curveCode;
    std::array<double, 4> coef;
};

/// A compiled-in water body with the scenario families it is offered in.
struct ReferenceWaterBody
{
    std::string_view type;
    double bankWidth;
    double surfaceWidth;
    double surfaceBelowGround;
    bool nl;
    bool focus;
};

/// A FOCUS-like crop (`TFocusCrop`): EquivCrop is an NL crop type index or -1.
struct TFocusCrop
{
    std::string_view CropName;
    double EdgeToBank;
    double CropHeight;
    int EquivCrop;
};

/// A row of the CTB drift table (`TCTBrec`).
struct TCTBrec
{
    std::string_view CropName;
    bool HasStages;
    double DriftInLeaf;
    double DriftLeafless;
};

inline constexpr int nlCropTypeCount = 7;
inline constexpr int maxTechniques = 6;
inline constexpr std::string_view curveTypeText = "50%ile";

extern const std::array<NlCropType, nlCropTypeCount> nlCropTypes;
/// Reference crop records, crop type major: referenceCrops[type][technique].
extern const std::array<std::array<ReferenceCrop, maxTechniques>, nlCropTypeCount> referenceCrops;
/// Added to EdgeToBank of potato (crop type 0) per technique.
extern const std::array<double, maxTechniques> potatoSupplement;
extern const std::array<ReferenceWaterBody, 4> referenceWaterBodies;
extern const std::array<TFocusCrop, 28> focusCrops;
extern const std::array<TCTBrec, 13> ctbTable;

/// The reference record [type][technique] as a `TCropRec` (EdgeToBank, CropFreeZone, CropStage,
/// CropEquiv and ActualHeight left empty).
TCropRec referenceRecord(int type, int technique);

/// Potato supplement for crop type `type` and technique `technique` (0 for other types).
double supplementFor(int type, int technique);

} // namespace qvr
