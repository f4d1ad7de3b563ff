#include "core/shell/Numbers.h"

#include <array>
#include <charconv>
#include <cmath>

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

std::string formatShortest(double value)
{
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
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
