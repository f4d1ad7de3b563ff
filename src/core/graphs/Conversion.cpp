/*
 * Holds the out-of-line parts of token conversion: the full float path and integer parsing, both
 * throwing ConversionError with the token quoted.
 */
#include "core/graphs/Conversion.h"

#include "core/shell/Numbers.h"

#include <array>
#include <limits>

namespace keldar::graphs {
namespace {

[[noreturn]] void throwFloat(std::string_view token)
{
    throw ConversionError(QLatin1Char('\'') +
                          QString::fromLatin1(token.data(), static_cast<qsizetype>(token.size())) +
                          QLatin1String("' is not a valid floating point value"));
}

} // namespace

// Used when the inline fast path refuses a token; the value is shell::parseDouble's result
// unchanged.
double detail::parseFloatSlow(std::string_view token)
{
    const auto parsed = shell::parseDouble(token);
    if (!parsed) {
        throwFloat(token);
    }
    return *parsed;
}

std::int32_t ParseIntToken(std::string_view token)
{
    const auto parsed = shell::parseInteger(token);
    // Values outside the int32_t range, such as 3000000000, get the same message as text that is
    // no number.
    if (!parsed || *parsed < std::numeric_limits<std::int32_t>::min() ||
        *parsed > std::numeric_limits<std::int32_t>::max()) {
        throw ConversionError(
            QLatin1Char('\'') +
            QString::fromLatin1(token.data(), static_cast<qsizetype>(token.size())) +
            QLatin1String("' is not a valid integer value"));
    }
    return static_cast<std::int32_t>(*parsed);
}

} // namespace keldar::graphs
