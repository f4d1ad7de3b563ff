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

constexpr std::array<double, 23> powersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr std::uint64_t maxExactMantissa = std::uint64_t(1) << 53;

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal numbers whose digits form an integer below 2^53 and whose power of ten is at most 22
// in size are exact as a mantissa and a power; one multiplication or division then rounds
// correctly, giving the same double as a full conversion. Everything else takes the full path.
bool parseFast(std::string_view token, double &value)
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

} // namespace

double ParseFloatToken(std::string_view token)
{
    double value = 0.0;
    if (parseFast(token, value)) {
        return value;
    }
    const auto parsed = shell::parseDouble(token);
    if (!parsed) {
        throwFloat(token);
    }
    return *parsed;
}

std::int32_t ParseIntToken(std::string_view token)
{
    const auto parsed = shell::parseInteger(token);
    if (!parsed || *parsed < std::numeric_limits<std::int32_t>::min() ||
        *parsed > std::numeric_limits<std::int32_t>::max()) {
        throw ConversionError(QLatin1Char('\'') +
                              QString::fromLatin1(token.data(),
                                                  static_cast<qsizetype>(token.size())) +
                              QLatin1String("' is not a valid integer value"));
    }
    return static_cast<std::int32_t>(*parsed);
}

} // namespace keldar::graphs
