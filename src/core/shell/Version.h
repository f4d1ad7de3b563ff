#pragma once

#include <QString>

namespace keldar::shell {

/// The front end's version text, "Keldar Gui " followed by the first three parts of the program
/// version ("Keldar Gui 2.4.2"). Shown in the splash and about windows and written into the
/// input-file header and chart titles.
QString guiVersionText();

/// The version text of the model the front end writes input for ("Keldar 2.1.1.F1"); written
/// into the input-file header and shown in the about window.
QString modelVersionText();

/// One line naming the maker, shown in the splash and about windows.
QString noticeText();

/// The full program version ("2.4.2.0") and the product version ("2.4").
QString fileVersionText();
QString productVersionText();

/// The product name of the version block, "Keldar GUI".
QString productName();

} // namespace keldar::shell
