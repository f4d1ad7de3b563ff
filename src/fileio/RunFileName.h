#pragma once

#include <string>
#include <string_view>

namespace keldar::fileio {

/// True when a RunID can name the run's files. The one rule of every program that turns a RunID
/// into a file name (export, calculation, status, report, the model): printable ASCII only (so
/// that padding by characters and by bytes agree), not blank, no '/', '\', ':', "..", none of
/// * ? " < > |, no leading '.' or '-' (an option to a program) and no trailing blank or dot
/// (dropped by some file systems, so two RunIDs would meet).
bool isUsableRunId(std::string_view runId);

/// The base name of a run's files: the RunID left-padded with '0' to 9 characters, never cut.
/// Only for RunIDs that pass `isUsableRunId`.
std::string paddedRunId(std::string_view runId);

} // namespace keldar::fileio
