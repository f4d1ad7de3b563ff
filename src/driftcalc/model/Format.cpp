/*
 * Turns numbers into the calculator's display text and reads drift limits typed by the user.
 * formatFixed rounds on the exact decimal expansion of a double, so results do not depend on the
 * locale or printf rounding. The drift and length formatters apply their decimal rules on top of
 * it. parseLimit accepts a number only when its whole trimmed text is a plain decimal or exponent
 * form.
 */
#include "driftcalc/model/Format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace qvr {

std::string formatFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return "xxx";
    if (decimals < 0)
        decimals = 0;
    // The exact decimal expansion of a double has at most 1074 digits after the point, so this
    // precision gives every digit and the rounding below sees true ties only.
    std::array<char, 1500> buffer{};
    // The largest double has 309 integer digits, so sign, digits, point and 1100 decimals fit in
    // 1500 characters.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, 1100);
    std::string digits(buffer.data(), result.ptr);

    bool negative = false;
    if (!digits.empty() && digits.front() == '-') {
        negative = true;
        digits.erase(0, 1);
    }
    const std::size_t point = digits.find('.');
    std::string intPart = digits.substr(0, point);
    std::string fracPart = point == std::string::npos ? std::string() : digits.substr(point + 1);
    const auto keep = static_cast<std::size_t>(decimals);
    // Padding guarantees fracPart[keep], the first dropped digit, exists.
    if (fracPart.size() < keep + 1)
        fracPart.append(keep + 1 - fracPart.size(), '0');
    // With exact digits, a dropped '5' means at least half, and the sign was removed, so this
    // rounds half away from zero. Example: 24.25 with 1 decimal drops '5' and gives "24.3".
    const bool roundUp = fracPart[keep] >= '5';
    fracPart.resize(keep);

    // Joining both parts lets a carry run from the fraction into the integer part: 9.996 with 2
    // decimals gives "999", then "1000", then "10.00".
    std::string all = intPart + fracPart;
    if (roundUp) {
        std::size_t i = all.size();
        bool carry = true;
        while (carry && i > 0) {
            --i;
            if (all[i] == '9') {
                all[i] = '0';
            } else {
                ++all[i];
                carry = false;
            }
        }
        if (carry)
            all.insert(all.begin(), '1');
    }
    const std::size_t intLength = all.size() - keep;
    std::string text = all.substr(0, intLength);
    if (keep > 0)
        text += '.' + all.substr(intLength);
    // A negative value that rounds to zero loses its sign: -0.0004 with 3 decimals gives "0.000".
    const bool allZero = text.find_first_not_of("0.") == std::string::npos;
    if (negative && !allZero)
        text.insert(text.begin(), '-');
    return text;
}

// Example: 9.96 gets 1 decimal and is shown as "10.0".
int driftDecimals(double drift)
{
    if (drift < 1.0)
        return 2;
    if (drift < 10.0)
        return 1;
    return 0;
}

std::string formatDrift(double drift) { return formatFixed(drift, driftDecimals(drift)); }

std::string displayDrift(double drift) { return ' ' + formatDrift(drift); }

std::string formatLength(double metres) { return formatFixed(metres, 3); }

std::string trimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

std::optional<double> parseLimit(std::string_view text)
{
    std::string token = trimBlanks(text);
    // std::from_chars rejects a leading '+', so one is stripped here; a sign right after it is
    // refused so "+-5" is not read as -5.
    if (!token.empty() && token.front() == '+') {
        token.erase(0, 1);
        if (!token.empty() && (token.front() == '-' || token.front() == '+'))
            return std::nullopt;
    }
    if (token.empty())
        return std::nullopt;
    // Only digits, one sign, '.', and an exponent may appear; this keeps out nan, inf and hex.
    if (token.find_first_not_of("0123456789.-+eE") != std::string::npos)
        return std::nullopt;
    double value = 0.0;
    const char *begin = token.data();
    const char *end = token.data() + token.size();
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    // The ptr check rejects partly parsed text such as "1.5-"; out-of-range values set ec.
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace qvr
