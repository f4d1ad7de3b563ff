#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace qvr::cli {

/// Exit codes of qvr-cli.
enum ExitCode : int {
    exitOk = 0,
    exitFailed = 1,
    exitUsage = 2,
    exitUnknownSelection = 2, ///< unknown crop, technique or water body, or a limit that is no
                              ///< number: a wrong command line too
    exitNoDrift = 3,          ///< FOCUS-like crop without an equivalent NL crop type
    exitIo = 4,               ///< I/O or run-index error
    exitIndexExhausted = 5,   ///< the family's run index passed 9999
    exitTargetExists = 6,     ///< the numbered result file exists and --overwrite was not given
};

/// Runs qvr-cli with `args` (without the program name). Results go to `out`, diagnostics to `err`.
int runQvrCli(const std::vector<std::string> &args, std::ostream &out, std::ostream &err);

/// As above; `batch -` reads its lines from `in`.
int runQvrCli(const std::vector<std::string> &args, std::istream &in, std::ostream &out,
              std::ostream &err);

} // namespace qvr::cli
