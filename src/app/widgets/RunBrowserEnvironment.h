#pragma once

#include "core/shell/Paths.h"

#include <QString>

namespace keldar {
class Prompter;
}
namespace keldar::db {
class Clock;
class TdmKeldar;
} // namespace keldar::db
namespace keldar::runs {
class Recycler;
}
namespace keldar::shell {
class ProcessPool;
class ProcessRunner;
} // namespace keldar::shell

namespace keldar::app {

class Settings;

/// What the run browser works with; everything must outlive the window.
struct RunBrowserEnvironment
{
    db::TdmKeldar &dm;            ///< the database module, with the editing rules installed
    Prompter &prompter;           ///< every message and question of the window
    runs::Recycler &recycler;     ///< where old run files go
    const db::Clock &clock;       ///< date of new runs
    shell::ProcessRunner &runner; ///< starts the model
    shell::Paths paths;           ///< program folder: model executable and range file
    /// Where model runs go on side by side; null: one after the other on `runner`.
    shell::ProcessPool *pool = nullptr;
    /// What the window remembers (how many runs at once); null: nothing is remembered.
    Settings *settings = nullptr;
};

/// The hint of the buttons and menu items whose windows are not part of the program yet:
/// "This window is not available yet." (shared with the project manager, which defines it).
QString notAvailableYetHint();

} // namespace keldar::app
