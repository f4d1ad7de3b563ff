#include "core/shell/Numbers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace keldar::shell {

std::optional<double> parseDouble(std::string_view token)
{
    if (token.empty()) {
        return std::nullopt;
    }
    if (token.front() == '+') {
        token.remove_prefix(1);
        if (token.empty() || token.front() == '-' || token.front() == '+') {
            return std::nullopt;
        }
    }
    // from_chars would take "inf" and "nan"; a number in our files always starts with a digit,
    // a '.', or a '-' followed by one of those.
    const std::size_t first = token.front() == '-' ? 1 : 0;
    if (first >= token.size()) {
        return std::nullopt;
    }
    const char c = token[first];
    if (!((c >= '0' && c <= '9') || c == '.')) {
        return std::nullopt;
    }
    double value = 0.0;
    const char *end = token.data() + token.size();
    const auto result = std::from_chars(token.data(), end, value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> parseDouble(const QString &token)
{
    const QByteArray bytes = token.trimmed().toLatin1();
    return parseDouble(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

std::optional<long long> parseInteger(std::string_view token)
{
    if (!token.empty() && token.front() == '+') {
        token.remove_prefix(1);
    }
    if (token.empty() || token.front() == '+') {
        return std::nullopt;
    }
    long long value = 0;
    const char *end = token.data() + token.size();
    const auto result = std::from_chars(token.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end) {
        return std::nullopt;
    }
    return value;
}

namespace {

// c * 10^-p, correctly rounded: c below 2^53 and 10^|p| are exact, so one operation rounds once.
double scaledBack(std::uint64_t c, int p)
{
    const auto exact = static_cast<double>(c);
    return p >= 0 ? exact / exactPowersOfTen[std::size_t(p)]
                  : exact * exactPowersOfTen[std::size_t(-p)];
}

// The shortest digits of `value` (positive, finite, not 0) when they number at most 15, with
// the power of ten of the last digit. Decimal numbers of at most 15 digits map to distinct
// doubles, so a candidate of at most 15 digits that reads back as `value` is the one shortest
// form once its trailing zeros are dropped; any other case is left to the full algorithm.
bool shortDigits(double value, std::uint64_t &digits, int &lastPower)
{
    const auto biased = static_cast<int>(std::bit_cast<std::uint64_t>(value) >> 52);
    if (biased == 0) {
        return false; // subnormal
    }
    // value lies in [2^e, 2^(e+1)): the power of ten of its first digit is floor(e log10 2)
    // (78913 / 2^18 = log10 2 closely enough for these exponents) or one more.
    const int e = biased - 1023;
    const int first = (e * 78913) >> 18;
    int p = 14 - first; // scales the value to 15 or 16 digits before the point
    if (p < -21 || p > 22) {
        return false;
    }
    const auto scale = [value](int power) {
        return power >= 0 ? value * exactPowersOfTen[std::size_t(power)]
                          : value / exactPowersOfTen[std::size_t(-power)];
    };
    double scaled = scale(p);
    if (scaled >= 1e15) {
        scaled = scale(--p);
    }
    std::uint64_t c = static_cast<std::uint64_t>(scaled + 0.5);
    if (c == 0 || c >= 1000000000000000ULL || scaledBack(c, p) != value) {
        return false;
    }
    lastPower = -p;
    // At most 14 trailing zeros: 8 + 4 + 2 + 1 strips any number of them (constant divisors,
    // which compile to multiplications).
    if (c % 100000000 == 0) {
        c /= 100000000;
        lastPower += 8;
    }
    if (c % 10000 == 0) {
        c /= 10000;
        lastPower += 4;
    }
    if (c % 100 == 0) {
        c /= 100;
        lastPower += 2;
    }
    if (c % 10 == 0) {
        c /= 10;
        lastPower += 1;
    }
    // Beyond 2^53 a whole number written with zeros is not always the double's exact value; the
    // full algorithm then prefers the exact digits of the same length.
    if (lastPower > 0 && value >= 9007199254740992.0) {
        return false;
    }
    digits = c;
    return true;
}

// "00" "01" ... "99".
constexpr std::array<char, 200> digitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[std::size_t(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[std::size_t(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

} // namespace

char *writeShortest(char *out, double value)
{
    std::uint64_t digits = 0;
    int lastPower = 0;
    if (!std::isfinite(value) || value == 0.0 ||
        !shortDigits(std::fabs(value), digits, lastPower)) {
        return std::to_chars(out, out + 32, value).ptr;
    }
    // The digits end at text + 16; the room after them lets every copy below move 16 bytes at
    // once (what lands beyond the number is overwritten or lies past its end).
    std::array<char, 32> text{};
    char *const last = text.data() + 16;
    char *first = last;
    std::uint64_t rest = digits;
    while (rest >= 100) {
        first -= 2;
        std::memcpy(first, &digitPairs[std::size_t(rest % 100 * 2)], 2);
        rest /= 100;
    }
    if (rest >= 10) {
        first -= 2;
        std::memcpy(first, &digitPairs[std::size_t(rest * 2)], 2);
    } else {
        *--first = static_cast<char>('0' + rest);
    }
    const auto count = static_cast<int>(last - first);
    const int leading = lastPower + count - 1; // power of ten of the first digit
    // The fixed and the scientific form, whichever is shorter; the fixed one when they tie.
    // So the fixed form has at most 5 zeros before or after the digits.
    const int scientificLength =
        count + (count > 1 ? 1 : 0) + 2 + (std::abs(leading) >= 100 ? 3 : 2);
    const int fixedLength = lastPower >= 0 ? count + lastPower
                            : leading >= 0 ? count + 1
                                           : 1 + count - leading;
    if (value < 0) {
        *out++ = '-';
    }
    if (fixedLength <= scientificLength) {
        if (lastPower >= 0) {
            std::memcpy(out, first, 16);
            out += count;
            std::memset(out, '0', 8);
            return out + lastPower;
        }
        if (leading >= 0) {
            std::memcpy(out, first, 16);
            std::memcpy(out + leading + 2, first + leading + 1, 16);
            out[leading + 1] = '.';
            return out + count + 1;
        }
        out[0] = '0';
        out[1] = '.';
        std::memset(out + 2, '0', 8);
        out += 2 - leading - 1;
        std::memcpy(out, first, 16);
        return out + count;
    }
    out[0] = *first;
    if (count > 1) {
        out[1] = '.';
        std::memcpy(out + 2, first + 1, 16);
        out += count + 1;
    } else {
        ++out;
    }
    *out++ = 'e';
    *out++ = leading < 0 ? '-' : '+';
    const int power = std::abs(leading);
    if (power >= 100) {
        *out++ = static_cast<char>('0' + power / 100);
    }
    std::memcpy(out, &digitPairs[std::size_t(power % 100 * 2)], 2);
    return out + 2;
}

std::string formatShortest(double value)
{
    std::array<char, 64> buffer{};
    return std::string(buffer.data(), writeShortest(buffer.data(), value));
}

std::string formatGeneral(double value)
{
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::general, 15);
    return std::string(buffer.data(), result.ptr);
}

std::string formatFixed(double value, int decimals)
{
    std::array<char, 512> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    std::string text(buffer.data(), result.ptr);
    if (text.size() > 1 && text.front() == '-' &&
        text.find_first_not_of("-0.") == std::string::npos) {
        text.erase(0, 1); // no "-0.00"
    }
    return text;
}

std::string formatScientific(double value, int digits)
{
    std::array<char, 128> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::scientific, digits);
    std::string text(buffer.data(), result.ptr);
    const auto e = text.find('e');
    if (e == std::string::npos) {
        return text;
    }
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    char sign = '+';
    if (!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+')) {
        sign = exponent.front();
        exponent.erase(0, 1);
    }
    while (exponent.size() < 2) {
        exponent.insert(0, 1, '0');
    }
    return mantissa + 'E' + sign + exponent;
}

double RoundToDecimals(double value, int decimals)
{
    const double factor = decimals == 0 ? 1.0 : std::pow(10.0, decimals);
    return std::trunc(value * factor + 0.5) / factor;
}

} // namespace keldar::shell
