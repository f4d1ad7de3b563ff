#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keldar::graphs {

/// A date-time of the model files: whole minutes since 30 December 1899 00:00, the zero
/// date-time. Model output carries no seconds, so times compare exactly and day numbers come
/// out clean.
using ModelTime = std::int64_t;

constexpr ModelTime zeroModelTime = 0;
constexpr std::int64_t minutesPerDay = 1440;

/// The parts of a ModelTime in the proleptic Gregorian calendar.
struct CivilTime
{
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
};

/// The time of the given date and time; nothing when it is no valid date or time of day.
std::optional<ModelTime> makeModelTime(int year, int month, int day, int hour, int minute);
CivilTime civilTime(ModelTime time);

/// Days (with fraction) from `origin` to `time`: the X value of time axes.
inline double dayNumber(ModelTime time, ModelTime origin)
{
    return static_cast<double>(time - origin) / static_cast<double>(minutesPerDay);
}

/// The three-letter English abbreviation of month 1..12 ("Jan").
std::string_view monthAbbreviation(int month);

/// Decodes a model time stamp dd-Mon-yyyy-hhhmm ("05-Jan-1981-13h00"): day from characters
/// 1-2, month from 4-6 (any case; unknown gives January), year from 8-11, hour from 13-14,
/// minute from the last two characters. An impossible date or time gives the zero date-time.
/// Throws ConversionError "'xx' is not a valid integer value" when a group is not a number.
ModelTime ParseModelTimeStamp(std::string_view token);

/// ParseModelTimeStamp with a cache of the last date: hourly files repeat each date 24 times.
class TimeStampDecoder
{
public:
    ModelTime decode(std::string_view token);

private:
    char m_key[11] = {};
    bool m_hasKey = false;
    ModelTime m_date = 0; ///< start of the cached day, or -1 when that date is impossible
};

/// "05-Jan-1981": two-digit day, month abbreviation, four-digit year.
QString FormatDayLabel(ModelTime time);
/// FormatDayLabel + " " + hh:mm:ss.
QString FormatTimeLabel(ModelTime time);
/// The date-time text of lists and selections: "dd-mm-yyyy hh:mm:ss".
QString FormatDateTimeText(ModelTime time);
/// Reads back a text of FormatDateTimeText (the time may be left out, meaning 00:00:00).
std::optional<ModelTime> ParseDateTimeText(const QString &text);
/// ISO text "yyyy-mm-dd hh:mm:ss", used by the command line's CSV and summaries.
std::string formatIsoDateTime(ModelTime time);
/// A day number as text: at most 15 significant digits, trailing zeros dropped
/// (1/24 -> "0.0416666666666667", 95.0 -> "95").
QString formatDayNumber(double days);

} // namespace keldar::graphs
