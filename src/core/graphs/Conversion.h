#pragma once

#include "core/shell/Errors.h"
#include "core/shell/Numbers.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace keldar::graphs {

/// A token of a model file that is not the number it should be. The message is the platform's
/// text ("'x' is not a valid floating point value"); the record lists add the file and line.
class ConversionError : public keldar::Error
{
public:
    using Error::Error;
};

namespace detail {

using shell::exactPowersOfTen;

inline constexpr std::uint64_t maxExactMantissa = std::uint64_t(1) << 53;

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Decimal numbers whose digits form an integer below 2^53 and whose power of ten is at most 22
// in size are exact as a mantissa and a power; one multiplication or division then rounds
// correctly, giving the same double as a full conversion. Everything else takes the full path.
//
// Converts the number that starts at `p`, leaving `p` where it stopped reading; true when what
// was read is such a number. The caller decides whether the token ended there. `wholeNumber`
// tells whether it was a sign and digits only (no point, no exponent).
template <bool Bounded = true>
[[gnu::always_inline]] inline bool parseFastPrefix(const char *&p, const char *const end,
                                                  double &value, bool &wholeNumber)
{
    // Unbounded: the byte at `end` may be read and is a line end, which stops every loop.
    const auto more = [&p, end] { return !Bounded || p != end; };
    bool negative = false;
    if (more() && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    // Leading zeros leave the mantissa 0, so it cannot overflow before its 20th significant
    // digit; only a number with more than 19 digit characters needs them counted.
    std::uint64_t mantissa = 0;
    const char *const intStart = p;
    while (more() && isDigit(*p)) {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
        ++p;
    }
    const char *const intEnd = p;
    const char *fractionStart = p;
    wholeNumber = true;
    if (more() && *p == '.') {
        wholeNumber = false;
        ++p;
        fractionStart = p;
        while (more() && isDigit(*p)) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
            ++p;
        }
    }
    const auto fractionDigits = static_cast<int>(p - fractionStart);
    const auto allDigits = static_cast<int>(intEnd - intStart) + fractionDigits;
    int exponent = -fractionDigits;
    if (allDigits > 19) {
        int zeros = 0;
        const char *z = intStart;
        while (z != intEnd && *z == '0') {
            ++z;
            ++zeros;
        }
        if (z == intEnd) {
            for (z = fractionStart; z != p && *z == '0'; ++z) {
                ++zeros;
            }
        }
        if (allDigits - zeros > 19) {
            return false;
        }
    }
    const bool anyDigit = allDigits > 0;
    if (!anyDigit) {
        return false;
    }
    if (more() && (*p == 'e' || *p == 'E')) {
        wholeNumber = false;
        ++p;
        bool negativeExponent = false;
        if (more() && (*p == '-' || *p == '+')) {
            negativeExponent = *p == '-';
            ++p;
        }
        if (!more() || !isDigit(*p)) {
            return false; // an exponent needs a digit
        }
        int e = 0;
        while (more() && isDigit(*p)) {
            if (e > 1000) {
                return false;
            }
            e = e * 10 + (*p - '0');
            ++p;
        }
        exponent += negativeExponent ? -e : e;
    }
    if (mantissa > maxExactMantissa || exponent < -22 || exponent > 22) {
        return false;
    }
    double result = static_cast<double>(mantissa);
    if (exponent < 0) {
        result /= exactPowersOfTen[static_cast<std::size_t>(-exponent)];
    } else {
        result *= exactPowersOfTen[static_cast<std::size_t>(exponent)];
    }
    value = negative ? -result : result;
    return true;
}

inline bool parseFast(std::string_view token, double &value)
{
    const char *p = token.data();
    const char *const end = p + token.size();
    bool wholeNumber = false;
    double result = 0.0;
    if (!parseFastPrefix(p, end, result, wholeNumber) || p != end) {
        return false;
    }
    value = result;
    return true;
}

double parseFloatSlow(std::string_view token);

} // namespace detail

/// Converts a whole token to a double ('.' decimal separator, whatever the locale); throws
/// ConversionError "'tok' is not a valid floating point value" otherwise. Gives exactly the
/// value of keldar::shell::parseDouble (correctly rounded), with a fast path for the short
/// decimal numbers of model files.
inline double ParseFloatToken(std::string_view token)
{
    double value = 0.0;
    return detail::parseFast(token, value) ? value : detail::parseFloatSlow(token);
}

/// Converts a whole token to a signed 32-bit integer; throws ConversionError
/// "'tok' is not a valid integer value" otherwise.
std::int32_t ParseIntToken(std::string_view token);

} // namespace keldar::graphs
