/*
 * Converts between ModelTime, a count of minutes from a fixed epoch day, and civil dates, and
 * parses and formats the text forms used in data files, selection lists, labels and exports. Day
 * counts come from daysFromCivil and its inverse in civilTime, both shifted by epochOffsetDays.
 * Measured-file stamps in the fixed dd-Mon-yyyy hh:mm layout go through ParseModelTimeStamp or the
 * caching TimeStampDecoder. FormatDateTimeText and ParseDateTimeText form a numeric pair that
 * selects records by time.
 */
#include "core/graphs/ModelTime.h"

#include "core/graphs/Conversion.h"

#include <QStringList>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace keldar::graphs {
namespace {

constexpr std::array<std::string_view, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, int m, int d)
{
    // January and February count as the last months of the previous year, so each computed year
    // starts in March and a leap day falls at its end.
    y -= m <= 2 ? 1 : 0;
    // Floors toward minus infinity so negative years land in the right 400-year block of 146097
    // days; yoe is then 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (m + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Subtracting this from daysFromCivil makes ModelTime zero the midnight of the date passed here.
const std::int64_t epochOffsetDays = daysFromCivil(1899, 12, 30);

bool isLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m)
{
    static constexpr std::array<int, 12> lengths = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12, since it indexes the array unchecked.
    return m == 2 && isLeap(y) ? 29 : lengths[static_cast<std::size_t>(m - 1)];
}

// The platform's Copy(text, start, count): 1-based start, clamped to the text.
std::string_view copyOf(std::string_view text, std::size_t start, std::size_t count)
{
    // Example: copyOf("ab", 2, 5) gives "b" and copyOf("ab", 3, 1) gives empty, so a short token
    // yields empty fields instead of an out-of-range error.
    if (start < 1 || start > text.size()) {
        return {};
    }
    return text.substr(start - 1, count);
}

int monthOf(std::string_view text)
{
    if (text.size() == 3) {
        for (std::size_t i = 0; i < months.size(); ++i) {
            bool same = true;
            for (std::size_t k = 0; k < 3; ++k) {
                // OR-ing 0x20 lower-cases ASCII letters, so "MAR" and "mar" both give 3.
                const char a = static_cast<char>(text[k] | 0x20);
                const char b = static_cast<char>(months[i][k] | 0x20);
                same = same && a == b;
            }
            if (same) {
                return static_cast<int>(i) + 1;
            }
        }
    }
    // Any other text, empty included, reads as month 1 instead of failing.
    return 1;
}

std::optional<ModelTime> dateStart(int year, int month, int day)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > daysInMonth(year, month)) {
        return std::nullopt;
    }
    return (daysFromCivil(year, month, day) - epochOffsetDays) * minutesPerDay;
}

inline bool twoDigits(const char *p, int &value)
{
    if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9') {
        return false;
    }
    value = (p[0] - '0') * 10 + (p[1] - '0');
    return true;
}

QString twoDigitText(int value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

} // namespace

std::optional<ModelTime> makeModelTime(int year, int month, int day, int hour, int minute)
{
    const auto start = dateStart(year, month, day);
    if (!start || hour < 0 || hour > 23 || minute < 0 || minute > 59) {
        return std::nullopt;
    }
    return *start + hour * 60 + minute;
}

CivilTime civilTime(ModelTime time)
{
    // Integer division truncates toward zero, so negative times are corrected. For time -1, days 0
    // and minutes -1 become the previous day with the clock at 23:59.
    std::int64_t days = time / minutesPerDay;
    std::int64_t minutes = time % minutesPerDay;
    if (minutes < 0) {
        minutes += minutesPerDay;
        --days;
    }
    // Civil date from days since 1970-01-01.
    const std::int64_t z = days + epochOffsetDays + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Inverts daysFromCivil: year of era, then day of the March-based year, then month and day; m
    // <= 2 moves January and February into the following civil year.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    CivilTime civil;
    civil.year = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
    civil.month = static_cast<int>(m);
    civil.day = static_cast<int>(d);
    civil.hour = static_cast<int>(minutes / 60);
    civil.minute = static_cast<int>(minutes % 60);
    return civil;
}

std::string_view monthAbbreviation(int month)
{
    return month >= 1 && month <= 12 ? months[static_cast<std::size_t>(month - 1)]
                                     : std::string_view();
}

ModelTime ParseModelTimeStamp(std::string_view token)
{
    // Fields are taken by fixed 1-based positions: day 1-2, month 4-6, year 8-11, hour 13-14, and
    // the minute from the last two characters whatever the length. scanMeasured treats a
    // ConversionError from these calls as a non-stamp line.
    const int day = ParseIntToken(copyOf(token, 1, 2));
    const int month = monthOf(copyOf(token, 4, 3));
    const int year = ParseIntToken(copyOf(token, 8, 4));
    const int hour = ParseIntToken(copyOf(token, 13, 2));
    const int minute = ParseIntToken(token.size() >= 2 ? token.substr(token.size() - 2) : token);
    // A well-formed but impossible date or clock gives zeroModelTime, not an error.
    return makeModelTime(year, month, day, hour, minute).value_or(zeroModelTime);
}

ModelTime TimeStampDecoder::decode(std::string_view token)
{
    // Fast path for the usual 17-character stamp whose numeric groups are plain digits; the
    // decoded date is cached by its first 11 characters.
    int hour = 0;
    int minute = 0;
    if (token.size() == 17 && twoDigits(token.data() + 12, hour) &&
        twoDigits(token.data() + 15, minute)) {
        // The date is recomputed only when the stamp's leading bytes differ from those kept in
        // m_key, so consecutive records of one day only decode the clock.
        if (!m_hasKey || std::memcmp(m_key, token.data(), sizeof m_key) != 0) {
            int day = 0;
            int centuries = 0;
            int years = 0;
            if (!twoDigits(token.data(), day) || !twoDigits(token.data() + 7, centuries) ||
                !twoDigits(token.data() + 9, years)) {
                // A non-digit in the day or year groups sends the whole token to the slow parser,
                // which may throw; the cache is left unchanged.
                return ParseModelTimeStamp(token);
            }
            const auto start = dateStart(centuries * 100 + years, monthOf(token.substr(3, 3)), day);
            // -1 marks a cached impossible date, so each stamp with that date prefix returns
            // zeroModelTime, as ParseModelTimeStamp would.
            m_date = start.value_or(-1);
            std::memcpy(m_key, token.data(), sizeof m_key);
            m_hasKey = true;
        }
        if (m_date < 0 || hour > 23 || minute > 59) {
            return zeroModelTime;
        }
        return m_date + hour * 60 + minute;
    }
    return ParseModelTimeStamp(token);
}

QString FormatDayLabel(ModelTime time)
{
    const CivilTime c = civilTime(time);
    return twoDigitText(c.day) + QLatin1Char('-') +
           QLatin1String(monthAbbreviation(c.month).data(), 3) + QLatin1Char('-') +
           QString::number(c.year).rightJustified(4, QLatin1Char('0'));
}

QString FormatTimeLabel(ModelTime time)
{
    const CivilTime c = civilTime(time);
    return FormatDayLabel(time) + QLatin1Char(' ') + twoDigitText(c.hour) + QLatin1Char(':') +
           twoDigitText(c.minute) + QLatin1String(":00");
}

// The output is numeric dd-mm-yyyy hh:mm:00, which ParseDateTimeText reads back.
QString FormatDateTimeText(ModelTime time)
{
    const CivilTime c = civilTime(time);
    return twoDigitText(c.day) + QLatin1Char('-') + twoDigitText(c.month) + QLatin1Char('-') +
           QString::number(c.year).rightJustified(4, QLatin1Char('0')) + QLatin1Char(' ') +
           twoDigitText(c.hour) + QLatin1Char(':') + twoDigitText(c.minute) + QLatin1String(":00");
}

std::optional<ModelTime> ParseDateTimeText(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Skipping empty parts tolerates repeated blanks between the date and the clock; three or more
    // parts fail.
    const QStringList parts = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > 2) {
        return std::nullopt;
    }
    const QStringList date = parts[0].split(QLatin1Char('-'));
    if (date.size() != 3) {
        return std::nullopt;
    }
    bool okDay = false;
    bool okMonth = false;
    bool okYear = false;
    const int day = date[0].toInt(&okDay);
    const int month = date[1].toInt(&okMonth);
    const int year = date[2].toInt(&okYear);
    if (!okDay || !okMonth || !okYear) {
        return std::nullopt;
    }
    int hour = 0;
    int minute = 0;
    // Both hh:mm and hh:mm:ss are accepted, but seconds must be zero because ModelTime holds whole
    // minutes. Without a clock the time is midnight.
    if (parts.size() == 2) {
        const QStringList clock = parts[1].split(QLatin1Char(':'));
        if (clock.size() < 2 || clock.size() > 3) {
            return std::nullopt;
        }
        bool okHour = false;
        bool okMinute = false;
        bool okSecond = true;
        hour = clock[0].toInt(&okHour);
        minute = clock[1].toInt(&okMinute);
        const int second = clock.size() == 3 ? clock[2].toInt(&okSecond) : 0;
        if (!okHour || !okMinute || !okSecond || second != 0) {
            return std::nullopt;
        }
    }
    // Range checks are left to makeModelTime, so day 31 of month 4, or hour 24, yields nothing.
    return makeModelTime(year, month, day, hour, minute);
}

std::string formatIsoDateTime(ModelTime time)
{
    const CivilTime c = civilTime(time);
    std::array<char, 32> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%04d-%02d-%02d %02d:%02d:00", c.year, c.month,
                  c.day, c.hour, c.minute);
    return std::string(buffer.data());
}

QString formatDayNumber(double days)
{
    std::array<char, 64> buffer{};
    // Gives at most 15 significant digits in general format with trailing zeros dropped: 1.5 gives
    // "1.5" and 1.0/3 gives "0.333333333333333".
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), days,
                                std::chars_format::general, 15);
    std::string text(buffer.data(), result.ptr);
    return QString::fromLatin1(text);
}

} // namespace keldar::graphs
