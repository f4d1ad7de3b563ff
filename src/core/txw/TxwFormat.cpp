/*
 * Formats text, numbers and dates for the model input file. Numbers first become the exact decimal
 * digits of the double (`Decimal`), so every rounding is half away from zero on the exact binary
 * value. Text becomes one byte per character in Latin-1, with control characters as spaces and
 * anything beyond Latin-1 as "?". Lines are joined with CR LF after each line.
 */
#include "core/txw/TxwFormat.h"

#include "core/shell/Dates.h"
#include "core/shell/Errors.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace keldar::txw {

namespace {

/// A decimal number as a digit string: digits[0] stands for 10^exponent, digits[1] for
/// 10^(exponent-1) and so on. No digits means zero.
struct Decimal
{
    bool negative = false;
    std::string digits;
    int exponent = 0;

    bool isZero() const { return digits.empty(); }

    // Positions outside the stored digits read as "0", so leading and trailing zeros need no
    // storage. Example: digits "15" with exponent 0 is 1.5, and `digitAt(1)` and `digitAt(-2)`
    // give "0".
    char digitAt(int power) const
    {
        const int index = exponent - power;
        if (index < 0 || index >= static_cast<int>(digits.size())) {
            return '0';
        }
        return digits[static_cast<std::size_t>(index)];
    }
};

/// The exact value of a double to 61 significant digits. A double sits at least about 1e-17 of
/// its size away from any decimal tie it does not hit exactly, so these digits settle every tie
/// at the precisions the files use.
Decimal exactDigits(double value)
{
    Decimal result;
    // Zero, infinities and NaN all give no digits and so print as zero.
    if (value == 0.0 || !std::isfinite(value)) {
        return result;
    }
    result.negative = value < 0.0;
    std::array<char, 128> buffer{};
    // Scientific notation with 60 decimals gives 61 significant digits in the form "d.ddd…e±xx".
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                       std::fabs(value), std::chars_format::scientific, 60);
    const std::string_view text(buffer.data(),
                                static_cast<std::size_t>(written.ptr - buffer.data()));
    const std::size_t e = text.find('e');
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.') {
            result.digits.push_back(text[i]);
        }
    }
    int exponent = 0;
    std::string_view expText = text.substr(e + 1);
    // `std::from_chars` does not accept a leading "+", so it is removed first.
    if (!expText.empty() && expText.front() == '+') {
        expText.remove_prefix(1);
    }
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
    result.exponent = exponent;
    return result;
}

/// Rounds half away from zero so that the last digit kept stands for 10^lowest.
Decimal roundAt(const Decimal &value, int lowest)
{
    Decimal result;
    result.negative = value.negative;
    if (value.isZero()) {
        return result;
    }
    // `keep` is the number of digits down to 10^lowest. Example: 0.0123 (exponent -2) rounded at
    // 10^-3 keeps "12", and the next digit 3 rounds down, giving 0.012.
    const int keep = value.exponent - lowest + 1;
    if (keep < 0) {
        return result;
    }
    // All digits lie below the kept position: 0.006 rounded at 10^-2 becomes 0.01 because its
    // first digit is at least 5.
    if (keep == 0) {
        if (value.digits.front() >= '5') {
            result.digits = "1";
            result.exponent = lowest;
        }
        return result;
    }
    const auto keepCount = static_cast<std::size_t>(keep);
    const bool up = keepCount < value.digits.size() && value.digits[keepCount] >= '5';
    result.digits = value.digits.substr(0, std::min(keepCount, value.digits.size()));
    result.digits.resize(keepCount, '0');
    result.exponent = value.exponent;
    if (up) {
        std::size_t i = keepCount;
        bool carry = true;
        // The carry runs left through nines. For 9.96 at one decimal, "99" becomes "00", and a new
        // "1" with a raised exponent gives 10.0.
        while (carry && i > 0) {
            --i;
            if (result.digits[i] == '9') {
                result.digits[i] = '0';
            } else {
                ++result.digits[i];
                carry = false;
            }
        }
        if (carry) {
            result.digits.insert(result.digits.begin(), '1');
            ++result.exponent;
        }
    }
    // A result of only zeros is cleared so that `isZero` holds; the sign stays but is never
    // printed for zero.
    if (result.digits.find_first_not_of('0') == std::string::npos) {
        result.digits.clear();
    }
    return result;
}

/// Fixed notation of a rounded decimal with exactly `decimals` decimals; "-" only when not zero.
std::string fixedText(const Decimal &value, int decimals)
{
    std::string text;
    if (value.negative && !value.isZero()) {
        text.push_back('-');
    }
    // At least the units digit is written, so 0.5 prints as "0.5".
    const int top = value.isZero() ? 0 : std::max(value.exponent, 0);
    for (int power = top; power >= 0; --power) {
        text.push_back(value.digitAt(power));
    }
    if (decimals > 0) {
        text.push_back('.');
        for (int power = -1; power >= -decimals; --power) {
            text.push_back(value.digitAt(power));
        }
    }
    return text;
}

std::string twoDigits(int value)
{
    std::string text = formatInteger(value);
    // Only non-negative single digits are padded; negatives stay as `formatInteger` writes them.
    if (value >= 0 && text.size() < 2) {
        text.insert(0, 1, '0');
    }
    return text;
}

} // namespace

// ---- text -------------------------------------------------------------------------------------

std::string fileText(const QString &text)
{
    std::string result;
    result.reserve(static_cast<std::size_t>(text.size()));
    // `toUcs4` makes a surrogate pair one character, so it becomes a single "?". C0 and C1
    // controls become spaces, and U+00A0 to U+00FF become their Latin-1 byte.
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            result.push_back(' ');
        } else if (c < 0x100) {
            result.push_back(static_cast<char>(static_cast<unsigned char>(c)));
        } else {
            result.push_back('?');
        }
    }
    return result;
}

std::string quotedText(const QString &text)
{
    std::string result = fileText(text);
    // Values are written between single quotes, so apostrophes become spaces.
    std::replace(result.begin(), result.end(), '\'', ' ');
    return result;
}

std::string padTo(std::string_view text, std::size_t width)
{
    // Cuts longer text and pads shorter text, so the result is always exactly `width` characters.
    std::string result(text.substr(0, width));
    result.resize(width, ' ');
    return result;
}

std::string padAtLeast(std::string_view text, std::size_t width)
{
    std::string result(text);
    if (result.size() < width) {
        result.resize(width, ' ');
    }
    return result;
}

std::string rightAlign(std::string_view text, std::size_t width)
{
    std::string result;
    if (text.size() < width) {
        result.assign(width - text.size(), ' ');
    }
    result.append(text);
    return result;
}

std::string lowerAscii(std::string_view text)
{
    std::string result(text);
    for (char &c : result) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

QByteArray joinCrLf(const std::vector<std::string> &lines)
{
    // Every line, the last one too, ends in CR LF.
    QByteArray bytes;
    for (const std::string &line : lines) {
        bytes.append(line.data(), static_cast<qsizetype>(line.size()));
        bytes.append("\r\n", 2);
    }
    return bytes;
}

// ---- numbers ----------------------------------------------------------------------------------

std::string formatInteger(long long value)
{
    std::array<char, 24> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), written.ptr);
}

std::string formatF(double value, int decimals)
{
    const Decimal exact = exactDigits(value);
    if (exact.isZero()) {
        return fixedText(exact, decimals);
    }
    // Decimals are limited so that at most eight digits are printed. Example: 123456.789 with 4
    // decimals rounds at 2 decimals and prints "123456.7900".
    const int allowed = std::min(decimals, 8 - (exact.exponent + 1));
    const Decimal rounded = roundAt(exact, -allowed);
    // A value that rounds to 1e8 or more switches to E notation: 99999999.5 gives
    // "1.0000000E+008".
    if (!rounded.isZero() && rounded.exponent >= 8) {
        return formatE(value, 8, 3);
    }
    return fixedText(rounded, decimals);
}

std::string formatFPoint(double value, int decimals)
{
    std::string text = formatF(value, decimals);
    // With 0 decimals the point is added, as in "600."; E notation already contains one.
    if (text.find('.') == std::string::npos) {
        text.push_back('.');
    }
    return text;
}

std::string formatE(double value, int precision, int exponentDigits)
{
    const Decimal exact = exactDigits(value);
    // The value is rounded to `precision` significant digits, and the exponent is read after
    // rounding because rounding can raise it. Example: 0.00012345 with precision 3 and 3 exponent
    // digits gives "1.23E-004"; zero gives "0.00E+000".
    const Decimal rounded = exact.isZero() ? exact : roundAt(exact, exact.exponent - precision + 1);
    std::string text;
    if (rounded.negative && !rounded.isZero()) {
        text.push_back('-');
    }
    const int exponent = rounded.isZero() ? 0 : rounded.exponent;
    text.push_back(rounded.digitAt(exponent));
    text.push_back('.');
    for (int i = 1; i < precision; ++i) {
        text.push_back(rounded.digitAt(exponent - i));
    }
    text.push_back('E');
    text.push_back(exponent < 0 ? '-' : '+');
    std::string digits = formatInteger(exponent < 0 ? -exponent : exponent);
    if (static_cast<int>(digits.size()) < exponentDigits) {
        digits.insert(0, static_cast<std::size_t>(exponentDigits) - digits.size(), '0');
    }
    return text + digits;
}

std::string keyNumber(bool scientific, int digits, double value)
{
    if (scientific) {
        // Up to 2 digits means 2 significant digits with that exponent width; more digits means
        // one extra significant digit, so 3 gives 4 significant digits and a 3-digit exponent.
        return digits <= 2 ? formatE(value, 2, digits) : formatE(value, digits + 1, digits);
    }
    return formatFPoint(value, digits);
}

std::string keyLine(std::string_view key, bool scientific, int digits, double value)
{
    std::string line = "  ";
    line.append(key);
    line.append(" = ");
    line.append(keyNumber(scientific, digits, value));
    // The key and number are cut or padded to 33 characters, so "! " always starts at column 34.
    return padTo(line, 33) + "! ";
}

std::string printfFixed(double value, int width, int decimals)
{
    // Rounds to `decimals` places; `width` is a minimum and never cuts.
    const Decimal rounded = roundAt(exactDigits(value), -decimals);
    return rightAlign(fixedText(rounded, decimals), static_cast<std::size_t>(width));
}

std::string formatGeneral(double value)
{
    const Decimal exact = exactDigits(value);
    if (exact.isZero()) {
        return "0";
    }
    // Keeps 15 significant digits and drops trailing zeros, so 0.1 prints as "0.1" and not its
    // exact binary digits.
    Decimal rounded = roundAt(exact, exact.exponent - 14);
    while (!rounded.digits.empty() && rounded.digits.back() == '0') {
        rounded.digits.pop_back();
    }
    const int lowest = rounded.exponent - static_cast<int>(rounded.digits.size()) + 1;
    // Exponents from -5 to 14 print in fixed notation. Others print as the digits and then "E"
    // with an unpadded exponent and no plus sign, such as "1.5E-7" or "1E20".
    if (rounded.exponent >= -5 && rounded.exponent < 15) {
        return fixedText(rounded, std::max(0, -lowest));
    }
    std::string text = rounded.negative ? "-" : "";
    text.push_back(rounded.digits.front());
    if (rounded.digits.size() > 1) {
        text.push_back('.');
        text.append(rounded.digits.substr(1));
    }
    text.push_back('E');
    text.append(formatInteger(rounded.exponent));
    return text;
}

// ---- dates ------------------------------------------------------------------------------------

std::string fileDate(const QDate &date)
{
    // Invalid and null dates print as date zero; the year is padded to four digits.
    const QDate day = date.isValid() ? date : QDate(1899, 12, 30);
    std::string year = formatInteger(day.year());
    if (year.size() < 4) {
        year.insert(0, 4 - year.size(), '0');
    }
    return twoDigits(day.day()) + "-" + fileText(shell::monthAbbreviation(day.month())) + "-" +
           year;
}

std::string fileMonth(const QDate &date)
{
    const std::string text = fileDate(date);
    // The last eight characters of the date, after the day and its dash.
    return text.substr(text.size() - 8);
}

std::string fileDateHour(const QDate &date, int hour)
{
    return fileDate(date) + "-" + twoDigits(hour);
}

ApplicationDate parseApplicationDate(const QString &text)
{
    ApplicationDate result;
    // Blank text returns the default result without calling the parser.
    if (text.trimmed().isEmpty()) {
        return result;
    }
    std::optional<QDateTime> when;
    try {
        when = shell::parseApplicationDate(text);
    } catch (const Error &) {
        // A group that is no whole number: an expected outcome here, reported as a status.
        result.status = ApplicationDate::Status::NotNumeric;
        return result;
    }
    // The parser found numbers but no valid date; a thrown error instead means a part was not a
    // whole number.
    if (!when) {
        result.status = ApplicationDate::Status::Invalid;
        return result;
    }
    result.status = ApplicationDate::Status::Valid;
    result.date = when->date();
    result.hour = when->time().hour();
    return result;
}

} // namespace keldar::txw
