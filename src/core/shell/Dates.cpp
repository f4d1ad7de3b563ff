/*
 * Converts dates and times between Qt date types and fixed text forms: dd-mm-yyyy file dates,
 * dd-Mon-yyyy labels with English month names, and dd-mm-yyyy-hh application dates, which are read
 * as UTC. Every output is built by hand from zero-padded numbers, so no locale changes it.
 * setFileFormatSettings only covers library conversions elsewhere.
 */
#include "core/shell/Dates.h"

#include "core/shell/Errors.h"
#include "core/shell/Numbers.h"

#include <QLocale>
#include <QTime>
#include <array>
#include <clocale>

namespace keldar::shell {
namespace {

/// A group of characters read as a whole number; throws the platform-style conversion error.
int integerGroup(const QString &group)
{
    // The group is converted to Latin-1 so parseInteger's byte parser can read it; a value outside
    // ±2147483647 gets the same error as text that is not a number.
    const QByteArray bytes = group.toLatin1();
    const auto value =
        parseInteger(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!value || *value < -2147483647LL || *value > 2147483647LL) {
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(group));
    }
    return static_cast<int>(*value);
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

void setFileFormatSettings()
{
    std::setlocale(LC_NUMERIC, "C");
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    QLocale::setDefault(c);
}

QString monthAbbreviation(int month)
{
    static const std::array<const char *, 12> names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (month < 1 || month > 12) {
        return {};
    }
    return QString::fromLatin1(names[static_cast<std::size_t>(month - 1)]);
}

QString formatFileDate(const QDate &date)
{
    if (!date.isValid()) {
        return {};
    }
    // The year is padded to four digits, so year 33 gives 0033.
    return twoDigits(date.day()) + QLatin1Char('-') + twoDigits(date.month()) + QLatin1Char('-') +
           QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
}

std::optional<QDate> parseFileDate(const QString &text)
{
    // The exact shape is checked first, so toInt below only ever sees digit groups.
    if (text.size() != 10 || text[2] != QLatin1Char('-') || text[5] != QLatin1Char('-')) {
        return std::nullopt;
    }
    for (const int i : {0, 1, 3, 4, 6, 7, 8, 9}) {
        // isDigit also accepts non-ASCII Unicode digits; the > '9' test keeps only ASCII 0-9.
        if (!text[i].isDigit() || text[i].unicode() > '9') {
            return std::nullopt;
        }
    }
    // QDate rejects impossible dates such as 31-06-2003, and those give nothing.
    const QDate date(text.mid(6, 4).toInt(), text.mid(3, 2).toInt(), text.mid(0, 2).toInt());
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date;
}

QString formatDayLabel(const QDate &date)
{
    return twoDigits(date.day()) + QLatin1Char('-') + monthAbbreviation(date.month()) +
           QLatin1Char('-') + QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString formatTimeLabel(const QDateTime &dateTime)
{
    const QTime time = dateTime.time();
    return formatDayLabel(dateTime.date()) + QLatin1Char(' ') + twoDigits(time.hour()) +
           QLatin1Char(':') + twoDigits(time.minute()) + QLatin1Char(':') +
           twoDigits(time.second());
}

std::optional<QDateTime> parseApplicationDate(const QString &text)
{
    // The length is not checked, so "05-06-2003-13" gives the groups 05, 06, 2003 and 13, while an
    // empty text gives empty groups, which throw instead of returning nothing.
    const int day = integerGroup(text.mid(0, 2));
    const int month = integerGroup(text.mid(3, 2));
    const int year = integerGroup(text.mid(6, 4));
    const int hour = integerGroup(text.right(2));
    const QDate date(year, month, day);
    if (!date.isValid() || hour < 0 || hour > 23) {
        return std::nullopt;
    }
    return QDateTime(date, QTime(hour, 0), Qt::UTC);
}

QString formatDayHourLabel(const QDateTime &dateTime)
{
    const QTime time = dateTime.time();
    QString hourPart;
    // Only an exact hour takes the short form: 07:00:00 gives "…-07" and 07:30:00 gives
    // "…-07:30:00"; milliseconds are never written.
    if (time.minute() == 0 && time.second() == 0 && time.msec() == 0) {
        hourPart = twoDigits(time.hour());
    } else {
        hourPart = twoDigits(time.hour()) + QLatin1Char(':') + twoDigits(time.minute()) +
                   QLatin1Char(':') + twoDigits(time.second());
    }
    return formatDayLabel(dateTime.date()) + QLatin1Char('-') + hourPart;
}

QString formatDayHourLabel(const std::optional<QDateTime> &dateTime)
{
    if (!dateTime) {
        return QStringLiteral("29-Dec-1899-00");
    }
    return formatDayHourLabel(*dateTime);
}

} // namespace keldar::shell
