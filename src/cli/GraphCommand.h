#pragma once

#include "cli/Command.h"

#include <QStringList>

namespace keldar::cli {

/// `keldar graph RUNID KIND [selectors] --out FILE`: draws one graph window's charts of a run
/// offscreen and writes them as PNG, SVG, PDF (the printed page) or JSON (the chart model).
int graphCommand(CommandContext &context);

/// What the graph command does, as its help says it.
extern const char *const graphSummary;

/// True when the command line `args` (without the program name) runs the graph command, which
/// draws with fonts and so needs a GUI application object (on the offscreen platform when
/// nothing else is asked for).
bool needsGuiApplication(const QStringList &args);

} // namespace keldar::cli
