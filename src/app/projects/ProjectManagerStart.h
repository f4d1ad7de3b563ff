#pragma once

#include "app/shell/Startup.h"

#include <memory>

namespace keldar::app {

/// Connects the database (the one named in the options, else the one found beside the program),
/// installs its editing rules and builds the project manager on it, as the program's main
/// window. Throws a silent abort when no database could be connected (the user has been told).
std::unique_ptr<MainWindowOwner> createProjectManager(const StartOptions &options);

} // namespace keldar::app
