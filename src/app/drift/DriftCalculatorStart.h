#pragma once

#include <QString>

namespace keldar {
class Prompter;
}
namespace keldar::shell {
class Paths;
class ProcessRunner;
} // namespace keldar::shell

namespace keldar::app {

/// The warning shown before the drift calculator starts.
QString driftCalculatorWarning();

/// Starts the drift calculator program (QVR, beside this program) with no arguments in its
/// working folder "~/QVR" (made when missing) and waits for it, keeping the windows painted. A
/// missing program is reported ("Unable to find the file : ...") and nothing starts; before the
/// start the warning that it is not a FOCUS tool is shown; a program that cannot be started
/// gives "Ulmo drift calculator not found". Returns whether it was started.
bool startDriftCalculator(Prompter &prompter, shell::ProcessRunner &runner,
                          const shell::Paths &paths);

} // namespace keldar::app
