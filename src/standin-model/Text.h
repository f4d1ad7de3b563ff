#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace keldar::standin {

/// A problem with the run's input that stops the simulation; the text goes into the ".err" file.
class InputError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// Blank-separated tokens of a line (only the blank separates, as in the model's files).
std::vector<std::string_view> splitTokens(std::string_view line);
std::string_view trim(std::string_view text);
std::string toLower(std::string_view text);

/// Whole-token decimal number with '.' as separator, independent of any locale; no nan/inf.
std::optional<double> parseNumber(std::string_view token);
std::optional<long long> parseInteger(std::string_view token);

/// `value` with `decimals` digits after the point ("0.04167").
std::string fixed(double value, int decimals);
/// `value` in scientific notation with `digits` digits after the point ("1.23456E-03").
std::string scientific(double value, int digits);
/// `text` right-aligned in `width` characters (never cut).
std::string padLeft(std::string_view text, std::size_t width);
/// `text` left-aligned in `width` characters (never cut).
std::string padRight(std::string_view text, std::size_t width);

/// Model time: whole hours since 1 January 1900, 00:00.
using Hour = std::int64_t;

/// Days since 1 January 1900 of a calendar date; no check of the date.
std::int64_t dayNumber(int year, int month, int day);
struct CivilDate
{
    int year = 1900;
    int month = 1;
    int day = 1;
};
CivilDate civilDate(std::int64_t dayNumber);
bool isValidDate(int year, int month, int day);

/// English three-letter month abbreviation, month 1..12.
std::string_view monthName(int month);
/// Parses "05-Jan-1992" (quotes allowed around it), or "05-Jan-1992-09" when `withHour`.
std::optional<Hour> parseFileDate(std::string_view text, bool withHour);
/// Model time stamp "05-Jan-1981-13h00".
std::string timeStamp(Hour hour);
/// File date "05-Jan-1981".
std::string dateText(Hour hour);

/// Writes `lines` with CR LF after each line, through a temporary file renamed into place.
/// Throws std::runtime_error when the file cannot be written.
void writeLines(const std::string &path, const std::vector<std::string> &lines);

} // namespace keldar::standin
