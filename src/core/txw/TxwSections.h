#pragma once

#include "core/txw/RunInput.h"

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The blocks of the model input file, each built as lines of Latin-1 text without line ends.
/// They read only the `RunInput` they are given: no database, clock, user or file system.
namespace keldar::txw {

/// How the paths the model reads (the lateral-entry file) are written.
enum class ModelPathStyle {
    Windows, ///< "\" joins and lower case, as the model on Windows expects
    Native,  ///< "/" joins, case kept
};

/// The rule for the path style: the model on Windows gets Windows paths, a model elsewhere
/// native ones. `keldar export/calc --path-style` choose another.
ModelPathStyle defaultModelPathStyle();
/// "windows" or "native", the names on the command line.
QString modelPathStyleName(ModelPathStyle style);
/// The style of that name (without regard to case); nothing for another name.
std::optional<ModelPathStyle> modelPathStyleNamed(const QString &name);

/// "*" followed by 78 "-".
std::string dashLine();
/// The last line of every file the model reads.
std::string endOfFileLine();

/// The 22 header lines. `fileName` is the full path shown in line 6, `creationStamp` the text of
/// line 8 ("dd-mmm-yyyy, hh:nn" with the user's month name).
std::vector<std::string> headerLines(const RunInput &input, const QString &fileName,
                                     const QString &creationStamp);

/// The four frame lines of a section: dash line, "*", "*   Section n: title", dash line.
std::vector<std::string> sectionFrame(int number, std::string_view title);

/// Section 1, run characteristics. `layers` is the sediment the file uses (the location's, or
/// the high-Koc sediment after a switch).
std::vector<std::string> runSectionLines(const RunInput &input,
                                         const std::vector<SedimentLayer> &layers,
                                         ModelPathStyle pathStyle);

/// Section 2, water layer and sediment. `highKoc` is true when the sediment was switched.
std::vector<std::string> waterLayerSectionLines(const RunInput &input,
                                                const std::vector<SedimentLayer> &layers,
                                                bool highKoc);

/// Section 3, hydrology of the water body (pond or watercourse).
std::vector<std::string> hydrologySectionLines(const RunInput &input);

/// Section 4, pesticide loadings.
std::vector<std::string> loadingsSectionLines(const RunInput &input,
                                              const std::vector<SedimentLayer> &layers);

/// Section 5, substance properties.
std::vector<std::string> substanceSectionLines(const RunInput &input);

/// The lateral-entry path of the "rodr" line. A locked run whose `LatEntryFile` has no folder
/// gets the project's PRZM (runoff) or MACRO (drainage) folder of its crop.
std::string lateralEntryPath(const RunInput &input, ModelPathStyle pathStyle);

/// ktop: the number of sediment segments from the top whose top lies above the thickness used
/// for output (`ThicknessSedimentOutput`), with thicknesses rounded to 5 decimals.
int countTopSegments(double thicknessOutput, const std::vector<SedimentLayer> &layers);

/// nsewbldro: the number of sediment segments from the top whose top lies at or above the depth
/// that receives eroded mass.
int countErosionSegments(double erodedThickness, const std::vector<SedimentLayer> &layers);

/// True when lateral entries come by runoff, false for drainage.
bool isRunoffRoute(const RunInput &input);

} // namespace keldar::txw
