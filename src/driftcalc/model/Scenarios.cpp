/*
 * Builds the working data for the three scenario families from the compiled-in tables and fills a
 * shared TSituation from a user's selection. PrepareNLScenarios and PrepareWaterBodies produce the
 * lists once. OpenScenario resets the situation and sets the family's drift case. One of
 * AssembleCTB, AssembleNL or AssembleFocus then writes the crop and, for NL and FOCUS-like, the
 * drift. The remaining functions turn the same tables into technique lists, result-file texts and
 * selection grids. Invalid indices throw std::out_of_range rather than reading past the tables.
 */
#include "driftcalc/model/Scenarios.h"

#include "driftcalc/model/Format.h"

#include <stdexcept>

namespace qvr {

namespace {

std::size_t index(int i) { return static_cast<std::size_t>(i); }

void checkType(int type)
{
    // Checks against the number of NL crop types, so every later nlCropTypes[index(type)] is
    // within bounds.
    if (type < 0 || type >= nlCropTypeCount)
        throw std::out_of_range("crop type out of range");
}

void checkTechnique(int type, int technique)
{
    checkType(type);
    // Uses the type's own technique count, not maxTechniques, so only filled reference slots pass.
    // For example, technique 1 passes for potato (6 techniques) but throws for cereals (1
    // technique).
    if (technique < 0 || technique >= nlCropTypes[index(type)].techniques)
        throw std::out_of_range("technique out of range");
}

const TFocusCrop &focusCrop(int crop)
{
    if (crop < 0 || crop >= static_cast<int>(focusCrops.size()))
        throw std::out_of_range("FOCUS-like crop out of range");
    return focusCrops[index(crop)];
}

} // namespace

WorkingCropTable PrepareNLScenarios()
{
    WorkingCropTable working;
    for (int i = 0; i < nlCropTypeCount; ++i) {
        for (int n = 0; n < maxTechniques; ++n) {
            TCropRec crop = referenceRecord(i, n);
            // Potato gets its per-technique supplement on top of the type's NL edge-to-bank
            // distance. For example, potato technique 4: 0.125 + 0.75 = 0.875, then CropFreeZone =
            // 0.625 + 0.875 = 1.5. Technique 0 gives 0.125 and 0.75.
            crop.EdgeToBank = nlCropTypes[index(i)].nlEdgeToBank + supplementFor(i, n);
            // Unfilled slots are computed too, so they are not all-zero. For example, flower bulb
            // technique 1 gets EdgeToBank 1.5 and CropFreeZone 0 + 1.5 = 1.5.
            crop.CropFreeZone = crop.RowToEdge + crop.EdgeToBank;
            working[index(i)][index(n)] = crop;
        }
    }
    return working;
}

std::vector<TWaterBodyRec> PrepareWaterBodies(Family family)
{
    std::vector<TWaterBodyRec> list;
    for (const ReferenceWaterBody &w : referenceWaterBodies) {
        // Nl takes the bodies flagged nl and Focus those flagged focus. Ctb matches neither, so it
        // gets an empty list.
        const bool offered = family == Family::Nl ? w.nl : family == Family::Focus && w.focus;
        if (!offered)
            continue;
        TWaterBodyRec rec;
        rec.WaterBodyType = std::string(w.type);
        rec.BankWidth = w.bankWidth;
        rec.SurfaceWidth = w.surfaceWidth;
        rec.SurfaceBelowGround = w.surfaceBelowGround;
        // Two banks plus the water surface. The Dutch ditch gives 2 * 1.5 + 1 = 4 m and the pond
        // gives 2 * 3 + 30 = 36 m.
        rec.BankToBankWidth = 2.0 * w.bankWidth + w.surfaceWidth;
        list.push_back(rec);
    }
    return list;
}

void OpenScenario(TSituation &situation, Family family)
{
    // Clears crop, water body, drifts and crop mode before the family's drift case is set, so
    // nothing from another window carries over.
    situation.reset();
    switch (family) {
    case Family::Ctb:
        situation.DriftCase = caseCtb;
        break;
    case Family::Nl:
        situation.DriftCase = caseNlRefined;
        break;
    case Family::Focus:
        situation.DriftCase = caseFocusStandard;
        break;
    }
}

// Does not reset the situation. Only CropType, CropStage and SurfaceWaterDrift are written, and
// the other fields keep what OpenScenario or earlier calls left.
void AssembleCTB(TSituation &situation, int row, bool leafless)
{
    if (row < 0 || row >= static_cast<int>(ctbTable.size()))
        throw std::out_of_range("CTB row out of range");
    const TCTBrec &rec = ctbTable[index(row)];
    situation.Crop.CropType = std::string(rec.CropName);
    if (rec.HasStages) {
        situation.Crop.CropStage = leafless ? "leafless" : "in leaf";
        // For example, row 5 ("fruit trees; conventional") gives 17 when leafless and 7 in leaf.
        situation.SurfaceWaterDrift = leafless ? rec.DriftLeafless : rec.DriftInLeaf;
    } else {
        situation.Crop.CropStage = "undefined";
        // The leafless flag is ignored here. The rows without stages carry the same value in both
        // columns.
        situation.SurfaceWaterDrift = rec.DriftInLeaf;
    }
}

RangeTexts AssembleNL(TSituation &situation, const WorkingCropTable &working, int type,
                      int technique)
{
    // Throws before the situation is touched, so an invalid selection leaves it unchanged.
    checkTechnique(type, technique);
    situation.CropMode = nlCropTypes[index(type)].cropMode;
    // Replaces the whole crop with the prepared record, including EdgeToBank and CropFreeZone from
    // PrepareNLScenarios.
    situation.Crop = working[index(type)][index(technique)];
    situation.Crop.CropEquiv = std::string(nlCropTypes[index(type)].name);
    situation.Crop.CropStage = "undefined";
    // NL crops are their own equivalent, so the actual height is the equivalent height.
    situation.Crop.ActualHeight = situation.Crop.EquivHeight;
    // The crop and crop mode must be complete before this call. Its range texts are returned
    // unchanged.
    return WidthAveragedDrift(situation);
}

void SelectWaterBody(TSituation &situation, const TWaterBodyRec &waterBody)
{
    situation.WaterBody = waterBody;
}

FocusAssembly AssembleFocus(TSituation &situation, int crop, int technique, bool cropChanged)
{
    const TFocusCrop &focus = focusCrop(crop);
    const int e = focus.EquivCrop;
    FocusAssembly result;
    // Technique 0 is the standard case and any other position is the extended case. This is set
    // before the equivalent check.
    situation.DriftCase = technique != 0 ? caseFocusExtended : caseFocusStandard;
    // No equivalent crop: the crop is rebuilt from the FOCUS-like entry alone and both drifts are
    // zeroed. CropMode keeps its previous value and hasEquivalent stays false.
    if (e < 0) {
        situation.Crop.reset();
        situation.Crop.CropType = std::string(focus.CropName);
        situation.Crop.CropStage = "undefined";
        situation.Crop.ActualHeight = focus.CropHeight;
        situation.Crop.EdgeToBank = focus.EdgeToBank;
        situation.BankToBankDrift = 0.0;
        situation.SurfaceWaterDrift = 0.0;
        if (cropChanged)
            result.message = Message{Severity::Error, noBestFitText, true};
        return result;
    }
    // Validates against the equivalent NL type's techniques. For example, a crop whose equivalent
    // is cereals throws for any technique other than 0.
    checkTechnique(e, technique);
    situation.CropMode = nlCropTypes[index(e)].cropMode;
    situation.Crop = referenceRecord(e, technique);
    situation.Crop.CropType = std::string(focus.CropName);
    situation.Crop.CropStage = "undefined";
    situation.Crop.CropEquiv = std::string(nlCropTypes[index(e)].name);
    situation.Crop.ActualHeight = focus.CropHeight;
    // Uses the FOCUS-like crop's own edge-to-bank distance, not the NL one, plus the potato
    // supplement. For example, "potatoes" (0.75, equivalent 0) with technique 5 gives 1.5 and
    // CropFreeZone 0.625 + 1.5 = 2.125.
    situation.Crop.EdgeToBank = focus.EdgeToBank + supplementFor(e, technique);
    situation.Crop.CropFreeZone = situation.Crop.RowToEdge + situation.Crop.EdgeToBank;
    result.hasEquivalent = true;
    result.ranges = WidthAveragedDrift(situation);
    if (cropChanged) {
        result.message = Message{Severity::Information,
                                 bestFitPrefix + std::string(nlCropTypes[index(e)].name), true};
    }
    return result;
}

std::vector<std::string> nlTechniqueList(const WorkingCropTable &working, int type)
{
    checkType(type);
    std::vector<std::string> list;
    for (int n = 0; n < nlCropTypes[index(type)].techniques; ++n)
        list.push_back(working[index(type)][index(n)].ApplicationType);
    return list;
}

std::vector<std::string> focusTechniqueList(int crop, bool extended)
{
    const int e = focusCrop(crop).EquivCrop;
    if (e < 0)
        return {"(undef)"};
    // Without extended only the first technique is listed. The names come straight from
    // referenceCrops, not from a working table.
    const int count = extended ? nlCropTypes[index(e)].techniques : 1;
    std::vector<std::string> list;
    for (int n = 0; n < count; ++n)
        list.emplace_back(referenceCrops[index(e)][index(n)].applicationType);
    return list;
}

bool focusTechniqueListEnabled(int crop, bool extended)
{
    const int e = focusCrop(crop).EquivCrop;
    // Only crops whose equivalent is potato have more than one technique, so only they enable the
    // list, and only when extended is set.
    return extended && e >= 0 && nlCropTypes[index(e)].techniques > 1;
}

std::string driftCaseText(int driftCase)
{
    switch (driftCase) {
    case caseCtb:
        return "CTB table";
    case caseNlRefined:
        return "NL refined";
    case caseFocusStandard:
        return "FOCUS-like standard";
    case caseFocusExtended:
        return "FOCUS-like extended";
    case caseUserDefined:
        return "User defined";
    default:
        // Also covers caseNone.
        return "undefined";
    }
}

TableGrid nlCropGrid(const WorkingCropTable &working)
{
    TableGrid grid;
    grid.header = {"Crop type", "Application technique", "Noz-Edg", "Edg-Bnk",
                   "Row-Bnk",   "Hnozz",                 "Hcrop"};
    grid.hints = {"crop type",
                  "spray application technique",
                  "distance from last nozzle\r\nto edge of crop",
                  "distance from edge of crop\r\nto top of bank",
                  "crop free zone:\r\ndistance from last row\r\nto top of bank",
                  "height of nozzle\r\nabove crop canopy",
                  "height of crop\r\nabove ground level"};
    for (int i = 0; i < nlCropTypeCount; ++i) {
        // Iterates only the techniques in use, so unfilled slots are skipped: 6 potato rows plus 1
        // for each other type, 12 in all.
        for (int n = 0; n < nlCropTypes[index(i)].techniques; ++n) {
            const TCropRec &c = working[index(i)][index(n)];
            // The Row-Bnk column shows CropFreeZone and the Hcrop column shows the equivalent
            // height.
            grid.rows.push_back({c.CropType, c.ApplicationType, formatLength(c.NozzleToEdge),
                                 formatLength(c.EdgeToBank), formatLength(c.CropFreeZone),
                                 formatLength(c.NozzleHeight), formatLength(c.EquivHeight)});
        }
    }
    return grid;
}

TableGrid focusCropGrid()
{
    TableGrid grid;
    grid.header = {"Crop type", "Equiv crop", "Appl technique", "Noz-Edg", "Edg-Bnk",
                   "Row-Bnk",   "Hnozz",      "Hcrop",          "Hequiv"};
    grid.hints = {"crop type (FOCUS-like)",
                  "equivalent crop\r\nfor drift calculation",
                  "spray application technique",
                  "distance from last nozzle\r\nto edge of crop",
                  "distance from edge of crop\r\nto top of bank",
                  "crop free zone:\r\ndistance from last row\r\nto top of bank",
                  "height of nozzle\r\nabove crop canopy",
                  "actual height of crop\r\nabove ground level",
                  "height of equiv.crop"};
    for (const TFocusCrop &f : focusCrops) {
        const std::string name(f.CropName);
        // Entries without an equivalent get one row, showing only their own edge-to-bank distance
        // and crop height.
        if (f.EquivCrop < 0) {
            grid.rows.push_back({name, "(no equiv fit)", "(undef)", "(undef)",
                                 formatLength(f.EdgeToBank), "(undef)", "(undef)",
                                 formatLength(f.CropHeight), "(undef)"});
            continue;
        }
        const int e = f.EquivCrop;
        for (int n = 0; n < nlCropTypes[index(e)].techniques; ++n) {
            // Computed from the reference records rather than a working table, with the same
            // edge-to-bank and crop-free-zone formula as AssembleFocus.
            const TCropRec r = referenceRecord(e, n);
            const double edgeToBank = f.EdgeToBank + supplementFor(e, n);
            // Only the first technique carries the plain crop name. Further techniques are marked
            // as extended. For example, "potatoes" yields 6 rows.
            grid.rows.push_back({n == 0 ? name : name + " (ext.)", r.CropType, r.ApplicationType,
                                 formatLength(r.NozzleToEdge), formatLength(edgeToBank),
                                 formatLength(r.RowToEdge + edgeToBank),
                                 formatLength(r.NozzleHeight), formatLength(f.CropHeight),
                                 formatLength(r.EquivHeight)});
        }
    }
    return grid;
}

TableGrid waterGrid(const std::vector<TWaterBodyRec> &waterBodies, Family family)
{
    TableGrid grid;
    grid.header = {"Water body description", "Bnk", "SrfWa", "WaLvl", "Bnk-Bnk"};
    // The two hint sets differ only in wording and line breaks.
    if (family == Family::Focus) {
        grid.hints = {"water body description", "(horizontal) width of bank",
                      "width of water surface", "depth of water surface below ground level",
                      "bank to bank width"};
    } else {
        grid.hints = {"water body description", "width of bank (horizontal)",
                      "width of water surface", "depth of water surface\r\nbelow ground level",
                      "bank to bank width"};
    }
    for (const TWaterBodyRec &w : waterBodies) {
        grid.rows.push_back({w.WaterBodyType, formatLength(w.BankWidth),
                             formatLength(w.SurfaceWidth),
                             family == Family::Focus ? std::string("(var)")
                                                     : formatLength(w.SurfaceBelowGround),
                             formatLength(w.BankToBankWidth)});
    }
    return grid;
}

} // namespace qvr
