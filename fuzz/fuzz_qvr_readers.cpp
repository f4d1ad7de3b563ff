// QVR's run-index reader and batch reader on any bytes.
#include "driftcalc/cli/QvrCli.h"
#include "driftcalc/model/ResultFiles.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Both readers get the same bytes: parseRunIndex directly, and the batch command as standard
    // input, named by "-".
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    (void)qvr::parseRunIndex(text);
    std::istringstream in{std::string(text)};
    // Output and errors are collected and dropped. An odd input size picks JSON output and an even
    // one picks text.
    std::ostringstream out;
    std::ostringstream err;
    (void)qvr::cli::runQvrCli({"batch", "-", "--format", (size % 2) ? "json" : "text"}, in, out,
                              err);
    return 0;
}
