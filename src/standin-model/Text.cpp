/*
 * Holds the text and calendar helpers used by the model. Input files are split into tokens and
 * their numbers are parsed independently of any locale. Numbers are formatted in fixed and
 * scientific form, and non-finite values are refused. Text is padded into columns. Calendar dates
 * are converted to and from model hours counted from 1 January 1900. Lines are written with CR LF
 * through fileio::AtomicFile. Dates go through daysFromCivil and its inverse civilDate, which
 * count internally from 1970 and are shifted by epochOffset so that day 0 is 1 January 1900.
 */
#include "Text.h"

#include "fileio/AtomicFile.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace keldar::standin {

namespace {
// Used by monthName and, compared case-insensitively, by parseFileDate.
constexpr std::array<std::string_view, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so the leap day is the last day of the year; January and
    // February belong to the year before.
    y -= m <= 2 ? 1 : 0;
    // Floor division into 400-year eras, correct for negative years too.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? static_cast<unsigned>(-3) : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
// Day count of 1 January 1900 on the internal scale; subtracting it makes dayNumber(1900, 1, 1)
// equal 0.
const std::int64_t epochOffset = daysFromCivil(1900, 1, 1);

// Shared by fixed and scientific; a to_chars failure, such as a result not fitting the 512-byte
// buffer, also stops the run with an InputError.
std::string toChars(double value, std::chars_format format, int precision)
{
    // A value that is not finite (an overflow from input far out of range) never reaches a
    // file: the run stops with an error instead of ending normally with "nan" in its results.
    if (!std::isfinite(value)) {
        throw InputError("A result of the simulation is not a finite number; an input value is "
                         "out of range. The simulation stops.");
    }
    std::array<char, 512> buffer{};
    // -0.0 compares equal to 0.0, and assigning 0.0 drops the sign.
    if (value == 0.0) {
        value = 0.0; // never "-0"
    }
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision);
    if (result.ec != std::errc()) {
        throw InputError("A result of the simulation is too large to be written. The simulation "
                         "stops.");
    }
    return std::string(buffer.data(), result.ptr);
}
} // namespace

// Only the space character separates, so a tab stays inside a token; runs of spaces give no empty
// tokens: "a  b " yields "a" and "b".
std::vector<std::string_view> splitTokens(std::string_view line)
{
    std::vector<std::string_view> tokens;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && line[pos] == ' ') {
            ++pos;
        }
        const std::size_t start = pos;
        while (pos < line.size() && line[pos] != ' ') {
            ++pos;
        }
        if (pos > start) {
            tokens.push_back(line.substr(start, pos - start));
        }
    }
    return tokens;
}

// Removes spaces, tabs, CR and LF at both ends; the result is a view into the caller's text.
std::string_view trim(std::string_view text)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// ASCII letters only; other bytes are left as they are.
std::string toLower(std::string_view text)
{
    std::string result(text);
    for (char &c : result) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

std::optional<double> parseNumber(std::string_view token)
{
    // One leading '+' is dropped, since from_chars takes no '+' sign; "++1" still fails.
    if (!token.empty() && token.front() == '+') {
        token.remove_prefix(1);
    }
    if (token.empty()) {
        return std::nullopt;
    }
    // Fortran-style exponents ("1.5D-03") are read as well.
    std::string text(token);
    for (char &c : text) {
        if (c == 'd' || c == 'D') {
            c = 'E';
        }
    }
    // from_chars does not take "5." or ".5" in every form: complete them.
    if (text.back() == '.') {
        text += '0';
    }
    const std::size_t point = text.find('.');
    if (point != std::string::npos && point + 1 < text.size() &&
        (text[point + 1] == 'E' || text[point + 1] == 'e')) {
        text.insert(point + 1, "0");
    }
    for (char c : text) {
        const bool allowed = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' ||
                             c == 'E' || c == 'e';
        if (!allowed) {
            return std::nullopt; // rejects nan, inf and commas
        }
    }
    double value = 0.0;
    const char *end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value, std::chars_format::general);
    // The whole text must be consumed: "1.5-3" has only allowed characters, but from_chars stops
    // at the '-', so it is rejected; an out-of-range value is rejected too.
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Decimal digits only: an empty token, a lone "+", a fraction or a value beyond long long gives
// nullopt.
std::optional<long long> parseInteger(std::string_view token)
{
    if (!token.empty() && token.front() == '+') {
        token.remove_prefix(1);
    }
    long long value = 0;
    const char *end = token.data() + token.size();
    const auto result = std::from_chars(token.data(), end, value);
    if (token.empty() || result.ec != std::errc() || result.ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::string fixed(double value, int decimals)
{
    return toChars(value, std::chars_format::fixed, decimals);
}

std::string scientific(double value, int digits)
{
    // The exponent letter is made upper case, as "1.2346E-03".
    std::string text = toChars(value, std::chars_format::scientific, digits);
    for (char &c : text) {
        if (c == 'e') {
            c = 'E';
        }
    }
    return text;
}

// Text longer than width is kept whole, so a long value shifts the columns after it.
std::string padLeft(std::string_view text, std::size_t width)
{
    std::string result;
    if (text.size() < width) {
        result.assign(width - text.size(), ' ');
    }
    result += text;
    return result;
}

std::string padRight(std::string_view text, std::size_t width)
{
    std::string result(text);
    if (result.size() < width) {
        result.append(width - result.size(), ' ');
    }
    return result;
}

// No validity check: 31 February 1900 comes out as the day number of 3 March, as the arithmetic
// carries over.
std::int64_t dayNumber(int year, int month, int day)
{
    return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
           epochOffset;
}

// Inverse of dayNumber: civilDate(0) gives 1 January 1900.
CivilDate civilDate(std::int64_t dayNumberValue)
{
    const std::int64_t z = dayNumberValue + epochOffset + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
    return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

// Years 1..9999 only; the round trip through the day number rejects days past the month's end,
// since 29 February 1900 comes back as 1 March.
bool isValidDate(int year, int month, int day)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    const CivilDate back = civilDate(dayNumber(year, month, day));
    return back.year == year && back.month == month && back.day == day;
}

std::string_view monthName(int month)
{
    // at throws std::out_of_range for a month outside 1..12.
    return months.at(static_cast<std::size_t>(month - 1));
}

std::optional<Hour> parseFileDate(std::string_view text, bool withHour)
{
    text = trim(text);
    // Single quotes around the date are removed after trimming.
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
        text = text.substr(1, text.size() - 2);
    }
    // Layout "dd-Mon-yyyy" with an optional "-hh": dashes at positions 2, 6 and 11.
    const std::size_t expected = withHour ? 14 : 11;
    if (text.size() != expected || text[2] != '-' || text[6] != '-' ||
        (withHour && text[11] != '-')) {
        return std::nullopt;
    }
    const auto day = parseInteger(text.substr(0, 2));
    const auto year = parseInteger(text.substr(7, 4));
    const std::string month = toLower(text.substr(3, 3));
    int monthNumber = 0;
    // The month is matched without regard to case, so "JAN" and "jan" both give 1.
    for (std::size_t i = 0; i < months.size(); ++i) {
        if (toLower(months[i]) == month) {
            monthNumber = static_cast<int>(i) + 1;
        }
    }
    // Without an hour the time is midnight.
    std::optional<long long> hour = 0;
    if (withHour) {
        hour = parseInteger(text.substr(12, 2));
    }
    if (!day || !year || !hour || monthNumber == 0 || *hour < 0 || *hour > 23 ||
        !isValidDate(static_cast<int>(*year), monthNumber, static_cast<int>(*day))) {
        return std::nullopt;
    }
    // Example: "01-Jan-1900-05" gives 0 * 24 + 5 = 5.
    return dayNumber(static_cast<int>(*year), monthNumber, static_cast<int>(*day)) * 24 + *hour;
}

namespace {
std::string twoDigits(long long value)
{
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}
// Years below 1000 get leading zeros, as "0099".
std::string fourDigits(int value)
{
    std::string text = std::to_string(value);
    while (text.size() < 4) {
        text.insert(0, "0");
    }
    return text;
}
} // namespace

std::string dateText(Hour hour)
{
    // Floor division, so hours before 1900 fall on the day before: hour -1 gives day -1, 31
    // December 1899.
    const std::int64_t day = hour >= 0 ? hour / 24 : (hour - 23) / 24;
    const CivilDate date = civilDate(day);
    return twoDigits(date.day) + "-" + std::string(monthName(date.month)) + "-" +
           fourDigits(date.year);
}

std::string timeStamp(Hour hour)
{
    const std::int64_t day = hour >= 0 ? hour / 24 : (hour - 23) / 24;
    // The hour of day comes from the same floor day: hour -1 gives 23, written "23h00".
    return dateText(hour) + "-" + twoDigits(hour - day * 24) + "h00";
}

void writeLines(const std::string &path, const std::vector<std::string> &lines)
{
    // Each line gets CR LF, the last one included; commit is called only after all lines were
    // written.
    fileio::AtomicFile file(path);
    for (const std::string &line : lines) {
        file.write(line);
        file.write("\r\n");
    }
    file.commit();
}

} // namespace keldar::standin
