// The stand-in model's input-file and meteo readers on any text, and the run set-up taken from
// the input: an InputError or a set-up, never a crash.
#include "InputFile.h"
#include "RunSetup.h"
#include "Text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    try {
        const keldar::standin::InputFile input =
            keldar::standin::InputFile::parse(text, "000000012.txw");
        std::vector<std::string> warnings;
        (void)keldar::standin::readRunSetup(input, "12", warnings);
    } catch (const std::runtime_error &) {
    }
    try {
        (void)keldar::standin::MeteoData::parse(text, "D1.met");
    } catch (const std::runtime_error &) {
    }
    return 0;
}
