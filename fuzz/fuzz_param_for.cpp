// The reader of the model's parameter-range file (Param.for) on any bytes.
#include "FuzzSupport.h"
#include "core/editors/Parameters.h"
#include "core/shell/Errors.h"

#include <QFile>

namespace {

// Discards every range it is given, so the run exercises only the parsing inside ReadRanges and
// nothing that a consumer would do with the ranges.
class NullSink : public keldar::editors::RangeSink
{
public:
    void setFieldRange(const QString &, const QString &, std::optional<double>,
                       std::optional<double>) override
    {
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // There is no guard for empty input: zero bytes give an empty .for file, and that file is
    // parsed too.
    const std::string path = keldar::fuzz::inputFile(data, size, ".for");
    try {
        const keldar::editors::TParameters parameters(QFile::decodeName(path.c_str()));
        NullSink sink;
        (void)parameters.ReadRanges(sink);
    } catch (const keldar::Error &) {
    }
    return 0;
}
