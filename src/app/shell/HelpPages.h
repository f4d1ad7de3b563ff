#pragma once

#include "core/shell/Prompter.h"
#include "manual/ContextHelp.h"

#include <QList>

namespace keldar::app {

/// Each window of the front end with its page of the manual (for F1).
const QList<manual::PageOfWindow> &helpPagesOfWindows();

/// Opens a page of the manual for a help command; tells the user when the manual is missing.
void showHelpPage(Prompter &prompter, const char *page);

} // namespace keldar::app
