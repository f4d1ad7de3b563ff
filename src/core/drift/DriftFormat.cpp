/*
 * Turns doubles into the fixed-decimal texts of the drift window and reads them back.
 * formatDriftNumber works on the magnitude only. decimalExponent tells how many integer digits the
 * rounded value has, which fixes how many decimals fit in the precision. roundHalfAway rounds the
 * double's decimal expansion as text. Padding zeros, thousands separators and the sign are then
 * added in that order. shownValue sends a value through the formatting and back through parsing,
 * so that calculations use the numbers as displayed.
 */
#include "core/drift/DriftFormat.h"

#include "core/shell/Numbers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace keldar::drift {
namespace {

/// The decimal exponent of |value| once rounded to `precision` significant digits.
int decimalExponent(double magnitude, int precision)
{
    std::array<char, 64> buffer{};
    // Scientific output already rounds to `precision` digits, so a carry shows in the exponent:
    // 9.9996 at precision 4 gives "1.000e+01", exponent 1 rather than 0.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                      std::chars_format::scientific, precision - 1);
    const std::string text(buffer.data(), result.ptr);
    return std::stoi(text.substr(text.find('e') + 1));
}

/// |value| with `decimals` digits after the point, rounded half away from zero on its decimal
/// expansion.
std::string roundHalfAway(double magnitude, int decimals)
{
    std::array<char, 512> buffer{};
    // Thirty digits beyond the kept ones show the binary value's expansion. Rounding then looks
    // only at the next digit, so 0.125 with 2 decimals gives "0.13", while a value stored just
    // below a half rounds down.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                      std::chars_format::fixed, decimals + 30);
    std::string text(buffer.data(), result.ptr);
    const std::size_t point = text.find('.');
    std::string digits =
        text.substr(0, point) + text.substr(point + 1, static_cast<std::size_t>(decimals));
    const char next = text[point + 1 + static_cast<std::size_t>(decimals)];
    // The carry runs leftwards over nines. 9.96 with 1 decimal gives digits "99" with next digit
    // '6'; both nines become '0' and a '1' is put in front, giving "100", read back as "10.0".
    if (next >= '5') {
        std::size_t i = digits.size();
        while (i > 0) {
            --i;
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
            if (i == 0) {
                digits.insert(digits.begin(), '1');
            }
        }
    }
    const std::size_t integerDigits = digits.size() - static_cast<std::size_t>(decimals);
    std::string out = digits.substr(0, integerDigits);
    if (decimals > 0) {
        out += '.';
        out += digits.substr(integerDigits);
    }
    return out;
}

} // namespace

QString formatDriftNumber(double value, int precision, int decimals, bool thousands)
{
    if (!std::isfinite(value)) {
        return {};
    }
    const double magnitude = std::fabs(value);
    std::string text;
    if (magnitude == 0.0) {
        text = decimals > 0 ? "0." + std::string(static_cast<std::size_t>(decimals), '0') : "0";
    } else {
        const int exponent = decimalExponent(magnitude, precision);
        // When the value has more integer digits than the precision allows, as 1234567 at
        // precision 6 does, the shortest form of the signed value is returned, without padding or
        // grouping.
        if (exponent + 1 > precision) {
            return QString::fromStdString(shell::formatShortest(value));
        }
        // `kept` is never negative here, because exponent + 1 <= precision. For example, 123.456
        // with (4, 3): exponent 2 gives kept = min(3, 1) = 1, so "123.5" is padded to "123.500".
        const int kept = std::min(decimals, precision - exponent - 1);
        text = roundHalfAway(magnitude, kept);
        if (kept < decimals) {
            if (kept == 0) {
                text += '.';
            }
            text += std::string(static_cast<std::size_t>(decimals - kept), '0');
        }
    }
    if (thousands) {
        const std::size_t point = text.find('.');
        std::size_t end = point == std::string::npos ? text.size() : point;
        // Groups only the integer part: "1234567.00" becomes "1,234,567.00".
        while (end > 3) {
            end -= 3;
            text.insert(end, 1, ',');
        }
    }
    // The sign is added only when a nonzero digit is left, so -0.001 with 2 decimals gives "0.00",
    // not "-0.00".
    if (value < 0 && text.find_first_not_of("0.,") != std::string::npos) {
        text.insert(text.begin(), '-');
    }
    return QString::fromStdString(text);
}

double shownValue(double value, int precision, int decimals)
{
    // Formatted without separators so the text parses. When it does not parse, the value itself is
    // returned.
    const auto parsed = shell::parseDouble(formatDriftNumber(value, precision, decimals));
    return parsed ? *parsed : value;
}

std::optional<double> readDriftNumber(const QString &text)
{
    return shell::parseDouble(text.trimmed());
}

} // namespace keldar::drift
