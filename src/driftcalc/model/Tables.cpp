/*
 * Holds the compiled-in reference data for the calculator and two accessors over it. The NL crop
 * types and the reference crop records share one type index, which the FOCUS-like crops' EquivCrop
 * also refers to. referenceRecord turns one reference slot into a TCropRec, and supplementFor adds
 * the potato edge-to-bank supplement.
 */
#include "driftcalc/model/Tables.h"

#include <stdexcept>

namespace qvr {

// Each entry holds the name, the number of techniques in use, the crop mode and the NL
// edge-to-bank distance (m). The order is the crop type index used by referenceCrops, focusCrops
// and supplementFor. Index 0 must stay potato, the only type with 6 techniques. Only the two fruit
// tree types count from the last crop row.
const std::array<NlCropType, nlCropTypeCount> nlCropTypes{{
    {"potato", 6, fromLastNozzle, 0.125},
    {"flower bulb", 1, fromLastNozzle, 1.5},
    {"sugar beet", 1, fromLastNozzle, 0.0},
    {"cereals", 1, fromLastNozzle, 0.25},
    {"fruit trees, in leaf", 1, fromLastCropRow, 1.5},
    {"fruit trees, leafless", 1, fromLastCropRow, 1.5},
    {"bare soil", 1, fromLastNozzle, 0.25},
}};

namespace {
// Marks an unused technique slot. referenceRecord returns a default TCropRec for it.
constexpr ReferenceCrop empty{false, "", 0, 0, 0, 0, 0, {0, 0, 0, 0}};

// Builds a filled record named "conventional" with the double exponential curve, the form used by
// every type except potato.
constexpr ReferenceCrop conventional(double nozzleToEdge, double rowToEdge, double nozzleHeight,
                                     double equivHeight, std::array<double, 4> coef)
{
    return {true, "conventional", nozzleToEdge, rowToEdge, nozzleHeight, equivHeight,
            curveDoubleExponential, coef};
}
} // namespace

// Rows follow nlCropTypes. The potato row fills all six techniques, and its second record is the
// only one with the power curve. Every other row fills slot 0 only.
const std::array<std::array<ReferenceCrop, maxTechniques>, nlCropTypeCount> referenceCrops{{
    {{
        {true, "conventional", 0.5, 0.625, 0.5, 0.5, curveDoubleExponential, {114, 1.74, 1.29, 0.139}},
        {true, "+raised boom", 0.5, 0.625, 0.7, 0.5, curvePower, {3.53, 0, 2.18, 0}},
        {true, "+air assistance", 0.5, 0.625, 0.5, 0.5, curveDoubleExponential, {550, 3.23, 0.126, 0.074}},
        {true, "+raised boom & air assist.", 0.5, 0.625, 0.7, 0.5, curveDoubleExponential,
         {250, 2.23, 0.86, 0.286}},
        {true, "+drift reducing nozzles", 0.5, 0.625, 0.5, 0.5, curveDoubleExponential,
         {80, 1.8, 1.05, 0.14}},
        {true, "+dr.red.nozz. & air assist.", 0.5, 0.625, 0.5, 0.5, curveDoubleExponential,
         {100, 2.2, 0.2, 0.12}},
    }},
    {{conventional(-0.25, 0, 0.5, 0.3, {84, 1.79, 1.3, 0.153}), empty, empty, empty, empty, empty}},
    {{conventional(0.75, 0.5, 0.5, 0.5, {294, 2.39, 2.44, 0.147}), empty, empty, empty, empty, empty}},
    {{conventional(0.25, 0, 0.5, 0.5, {39, 0.9, 2.28, 0.147}), empty, empty, empty, empty, empty}},
    {{conventional(0, 1.5, 0, 2.5, {48, 0.45, 2.7, 0.091}), empty, empty, empty, empty, empty}},
    {{conventional(0, 1.5, 0, 2.5, {120, 0.45, 6.75, 0.091}), empty, empty, empty, empty, empty}},
    {{conventional(0.25, 0, 0.5, 0.05, {25, 1.5, 1.54, 0.133}), empty, empty, empty, empty, empty}},
}};

// Only techniques 4 and 5, the ones with drift reducing nozzles, add 0.75 m.
const std::array<double, maxTechniques> potatoSupplement{0, 0, 0, 0, 0.75, 0.75};

// Fields are name, single bank width, surface width and depth below ground. Each body is flagged
// for exactly one family: the first for NL, the other three for FOCUS-like.
const std::array<ReferenceWaterBody, 4> referenceWaterBodies{{
    {"ditch (Dutch std.)", 1.5, 1, 1.5, true, false},
    {"ditch (FOCUS-like)", 0.5, 1, 0.5, false, true},
    {"stream (FOCUS-like)", 1, 1, 0.5, false, true},
    {"pond (FOCUS-like)", 3, 30, 0.5, false, true},
}};

// Fields are name, edge-to-bank distance, crop height and EquivCrop. EquivCrop is an index into
// nlCropTypes, or -1 when no equivalent exists, 13 times here.
const std::array<TFocusCrop, 28> focusCrops{{
    {"cereals, spring", 0.5, 0.8, 3},
    {"cereals, winter", 0.5, 0.8, 3},
    {"citrus", 3, 3, -1},
    {"cotton", 0.8, 1.2, -1},
    {"field beans", 0.8, 0.6, 0},
    {"grass/alfalfa", 0.5, 0.2, 6},
    {"hops", 3, 2.5, -1},
    {"legumes", 0.8, 0.6, 3},
    {"maize", 0.8, 1.8, -1},
    {"oil seed rape, spring", 0.5, 0.7, 3},
    {"oil seed rape, winter", 0.5, 0.7, 3},
    {"olives", 3, 3, -1},
    {"pome/stone fruit, early applns", 3, 5, -1},
    {"pome/stone fruit, late applns", 3, 5, -1},
    {"potatoes", 0.75, 0.6, 0},
    {"soybeans", 0.75, 1.7, -1},
    {"sugar beets", 0.75, 0.6, 2},
    {"sunflowers", 0.75, 1.8, -1},
    {"tobacco", 1, 2.5, -1},
    {"vegetables, bulb", 0.5, 0.3, 1},
    {"vegetables, fruiting", 0.5, 0.6, 0},
    {"vegetables, leafy", 0.5, 0.3, 1},
    {"vegetables, root", 0.5, 0.3, 1},
    {"vines, early applns", 3, 0.5, -1},
    {"vines, late applns", 3, 1.8, -1},
    {"appln, aerial", 5, 1, -1},
    {"appln, hand (crop < 50 cm)", 0.5, 0.5, 0},
    {"appln, hand (crop > 50 cm)", 3, 1, 3},
}};

// Fields are name, whether stages apply, in-leaf drift and leafless drift. Rows without stages
// repeat the same value in both drift columns.
const std::array<TCTBrec, 13> ctbTable{{
    {"field crops", false, 1, 1},
    {"bulb crops", false, 1, 1},
    {"nursery trees, spindles", false, 0.8, 0.8},
    {"nursery trees, transplanted", false, 2.8, 2.8},
    {"bush and hedge shrubbery", false, 1, 1},
    {"fruit trees; conventional", true, 7, 17},
    {"fruit trees; tunnel sprayer", true, 1, 2.5},
    {"fruit trees; windbreak", true, 0.7, 5.1},
    {"fruit trees; sensor-equipped", true, 3.4, 13.6},
    {"fruit trees; single-sided", true, 4.2, 11},
    {"fruit trees; emission shield", true, 2.8, 6.8},
    {"fruit trees; reflection shield", true, 3.2, 7.7},
    {"fruit trees; 6m crop-free", true, 2.7, 6.7},
}};

TCropRec referenceRecord(int type, int technique)
{
    // Bounds are checked against maxTechniques, not the type's own technique count, so unfilled
    // slots are reachable and yield a default record.
    if (type < 0 || type >= nlCropTypeCount || technique < 0 || technique >= maxTechniques)
        throw std::out_of_range("crop type or technique out of range");
    const auto ut = static_cast<std::size_t>(type);
    const ReferenceCrop &r = referenceCrops[ut][static_cast<std::size_t>(technique)];
    TCropRec crop;
    if (!r.filled)
        return crop;
    crop.CropType = std::string(nlCropTypes[ut].name);
    crop.ApplicationType = std::string(r.applicationType);
    crop.NozzleToEdge = r.nozzleToEdge;
    crop.RowToEdge = r.rowToEdge;
    crop.NozzleHeight = r.nozzleHeight;
    crop.EquivHeight = r.equivHeight;
    // Every filled record gets the same curve type text.
    crop.CurveType = std::string(curveTypeText);
    crop.CurveCode = r.curveCode;
    crop.CurveCoef = r.coef;
    return crop;
}

double supplementFor(int type, int technique)
{
    // Out-of-range input returns 0 rather than throwing, unlike referenceRecord. Any type other
    // than potato also gets 0.
    if (type != 0 || technique < 0 || technique >= maxTechniques)
        return 0.0;
    return potatoSupplement[static_cast<std::size_t>(technique)];
}

} // namespace qvr
