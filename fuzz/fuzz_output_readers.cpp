// The model output and measured-data readers on any bytes: a reader may refuse the file with an
// error, never crash. The first byte picks the kind of file.
#include "FuzzSupport.h"
#include "core/graphs/OutputFile.h"
#include "core/shell/Errors.h"

#include <QFile>
#include <QString>
#include <array>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const std::array<const char *, 12> extensions = {
        ".hyb", ".mfl", ".mob", ".mwa", ".msa", ".dba", ".db2", ".cwa", ".cs1", ".dat", ".db9",
        ".cs9"};
    if (size == 0) {
        return 0;
    }
    const std::string path =
        keldar::fuzz::inputFile(data + 1, size - 1, extensions[data[0] % extensions.size()]);
    keldar::graphs::OutputReadOptions options;
    options.pond = (data[0] & 0x80) != 0;
    try {
        const keldar::graphs::OutputContents contents =
            keldar::graphs::readOutputFile(QFile::decodeName(path.c_str()), options);
        (void)contents.recordCount();
        (void)contents.columnBlocks();
        (void)contents.warnings();
    } catch (const keldar::Error &) {
    }
    return 0;
}
