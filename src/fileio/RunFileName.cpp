/*
 * Checks whether a RunID may become a file name and builds the zero-padded base name from it;
 * paddedRunId expects a RunID that already passed isUsableRunId.
 */
#include "fileio/RunFileName.h"

#include <algorithm>

namespace keldar::fileio {

bool isUsableRunId(std::string_view runId)
{
    constexpr std::string_view forbidden = "/\\:*?\"<>|";
    // The blank test runs first, so front() and back() are never called on an empty RunID.
    if (runId.find_first_not_of(' ') == std::string_view::npos ||
        runId.find("..") != std::string_view::npos || runId.front() == '.' ||
        runId.front() == '-' || runId.back() == ' ' || runId.back() == '.') {
        return false;
    }
    return std::all_of(runId.begin(), runId.end(), [&](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x7f && forbidden.find(c) == std::string_view::npos;
    });
}

std::string paddedRunId(std::string_view runId)
{
    constexpr std::size_t width = 9;
    // Only the shortfall is padded: "42" gives "000000042", and a RunID of nine or more characters
    // is kept as it is.
    std::string padded(runId.size() < width ? width - runId.size() : 0, '0');
    padded.append(runId);
    return padded;
}

} // namespace keldar::fileio
