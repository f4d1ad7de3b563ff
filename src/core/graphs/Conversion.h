#pragma once

#include "core/shell/Errors.h"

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

inline constexpr std::array<double, 23> powersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

inline constexpr std::uint64_t maxExactMantissa = std::uint64_t(1) << 53;

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Decimal numbers whose digits form an integer below 2^53 and whose power of ten is at most 22
// in size are exact as a mantissa and a power; one multiplication or division then rounds
// correctly, giving the same double as a full conversion. Everything else takes the full path.
inline bool parseFast(std::string_view token, double &value)
{
    const char *p = token.data();
    const char *const end = p + token.size();
    bool negative = false;
    if (p != end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    std::uint64_t mantissa = 0;
    int digits = 0;
    int exponent = 0;
    bool anyDigit = false;
    while (p != end && isDigit(*p)) {
        if (mantissa != 0 || *p != '0') {
            if (++digits > 19) {
                return false;
            }
        }
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
        anyDigit = true;
        ++p;
    }
    if (p != end && *p == '.') {
        ++p;
        while (p != end && isDigit(*p)) {
            if (mantissa != 0 || *p != '0') {
                if (++digits > 19) {
                    return false;
                }
            }
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
            --exponent;
            anyDigit = true;
            ++p;
        }
    }
    if (!anyDigit) {
        return false;
    }
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negativeExponent = false;
        if (p != end && (*p == '-' || *p == '+')) {
            negativeExponent = *p == '-';
            ++p;
        }
        if (p == end) {
            return false;
        }
        int e = 0;
        while (p != end && isDigit(*p)) {
            if (e > 1000) {
                return false;
            }
            e = e * 10 + (*p - '0');
            ++p;
        }
        exponent += negativeExponent ? -e : e;
    }
    if (p != end || mantissa > maxExactMantissa || exponent < -22 || exponent > 22) {
        return false;
    }
    double result = static_cast<double>(mantissa);
    if (exponent < 0) {
        result /= powersOfTen[static_cast<std::size_t>(-exponent)];
    } else {
        result *= powersOfTen[static_cast<std::size_t>(exponent)];
    }
    value = negative ? -result : result;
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
