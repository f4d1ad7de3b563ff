#pragma once

#include "app/graphs/GraphRender.h"
#include "core/shell/Prompter.h"

class QWidget;

namespace keldar::app {

/// Prints `sheet` on the system's default printer, landscape, as one page with the heading, the
/// identification block of `run` and the charts. Without any installed printer it says "No
/// printer installed." and prints nothing. False when nothing was printed.
bool printSheet(Prompter &prompter, const Sheet &sheet, const graphs::RunIdentification &run);

} // namespace keldar::app
