#pragma once

#include "driftcalc/model/Drift.h"
#include "driftcalc/model/Message.h"
#include "driftcalc/model/Situation.h"
#include "driftcalc/model/Tables.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace qvr {

/// The three scenario families of the calculator.
enum class Family { Ctb, Nl, Focus };

/// The NL working crop table: 7 crop types x 6 techniques with EdgeToBank and CropFreeZone set.
using WorkingCropTable = std::array<std::array<TCropRec, maxTechniques>, nlCropTypeCount>;

/// Builds the NL working crop table from the reference records.
WorkingCropTable PrepareNLScenarios();

/// The water bodies offered to a family (NL: the Dutch ditch; FOCUS-like: the other three), with
/// BankToBankWidth set.
std::vector<TWaterBodyRec> PrepareWaterBodies(Family family);

/// Resets the situation and gives it the drift case of the family's window.
void OpenScenario(TSituation &situation, Family family);

/// CTB selection: row of the CTB table and stage (leafless or in leaf, used for rows with stages).
void AssembleCTB(TSituation &situation, int row, bool leafless);

/// NL selection of crop type `type` and technique `technique` from the working table; computes the
/// drift. Returns the range texts.
RangeTexts AssembleNL(TSituation &situation, const WorkingCropTable &working, int type,
                      int technique);

/// Copies a water body into the situation.
void SelectWaterBody(TSituation &situation, const TWaterBodyRec &waterBody);

/// Outcome of a FOCUS-like selection.
struct FocusAssembly
{
    bool hasEquivalent = false; ///< false: no drift, shown " xxx"
    RangeTexts ranges;          ///< valid when hasEquivalent
    std::optional<Message> message; ///< the crop message, only when the crop changed
};

inline constexpr const char *noBestFitText =
    "No best fitting crop available.\r\nCrop is too high (>1m) to estimate spray drift.";
inline constexpr const char *bestFitPrefix = "Best fitting crop: ";

/// FOCUS-like selection of crop k with the technique at position `technique` of its technique
/// list; `cropChanged` says whether the selection came from a change of crop (then the crop message
/// is returned).
FocusAssembly AssembleFocus(TSituation &situation, int crop, int technique, bool cropChanged);

/// Entries of the technique list (without the windows' leading blank).
std::vector<std::string> nlTechniqueList(const WorkingCropTable &working, int type);
std::vector<std::string> focusTechniqueList(int crop, bool extended);

/// Whether the technique list of a FOCUS-like crop can be used: extended ticked and more than one
/// technique for the equivalent crop type.
bool focusTechniqueListEnabled(int crop, bool extended);

/// Drift case text as written in result files.
std::string driftCaseText(int driftCase);

/// A table grid: header cells and data rows, without the windows' leading blanks.
struct TableGrid
{
    std::vector<std::string> header;
    std::vector<std::string> hints; ///< explanation per column
    std::vector<std::vector<std::string>> rows;
};

/// Selection table of the NL crop types and techniques (12 rows).
TableGrid nlCropGrid(const WorkingCropTable &working);
/// Selection table of the FOCUS-like crops, with the extended techniques (48 rows).
TableGrid focusCropGrid();
/// Selection table of the water bodies of a family.
TableGrid waterGrid(const std::vector<TWaterBodyRec> &waterBodies, Family family);

} // namespace qvr
