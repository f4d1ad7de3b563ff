#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace keldar::shell {

/// The process-wide number and date settings for text conversions: '.' decimal separator, ','
/// thousands separator, '-' date separator, short dates dd-mm-yyyy.
///
/// This is the one place where they are set. Our own file code never uses the locale: numbers go
/// through Numbers.h (to_chars/from_chars) and dates through the functions below, which use fixed
/// English month names. What this call adds is a safety net for library code: it switches the C
/// library's numeric locale to "C" (a QApplication sets it from the user's environment) and makes
/// the C locale Qt's default, without group separators, for any QLocale-based conversion.
/// Call it at start-up, after the application object exists. Cheap; calling it again is harmless.
void setFileFormatSettings();

/// The three-letter English month abbreviation of month 1..12 ("Jan".."Dec"); empty otherwise.
QString monthAbbreviation(int month);

/// A date in the file date form dd-mm-yyyy ("05-06-2003").
QString formatFileDate(const QDate &date);

/// Reads a date in the file date form dd-mm-yyyy; nothing when it is not one.
std::optional<QDate> parseFileDate(const QString &text);

/// dd-Mon-yyyy, month in English ("05-Jan-1981"), whatever the user's language.
QString formatDayLabel(const QDate &date);

/// `formatDayLabel` + " " + the time of day as hh:mm:ss.
QString formatTimeLabel(const QDateTime &dateTime);

/// Reads an application date typed as dd-mm-yyyy-hh: day from characters 1-2, month 4-5, year
/// 7-10, the hour from the last two characters; minutes and seconds 0. The result is a UTC
/// date-time (dates here never pass through local time). Nothing when the groups do not form a
/// valid date and hour (31-06-2003-13, 05-06-2003-24).
/// Throws keldar::Error "'%s' is not a valid integer value" when a group is not a whole number.
std::optional<QDateTime> parseApplicationDate(const QString &text);

/// The date form the model input file uses for application dates: `formatDayLabel` + "-" + the
/// hour, two digits ("13-Jan-1981-07"). A time that is not a whole hour gets hh:mm:ss instead of
/// the hour.
QString formatDayHourLabel(const QDateTime &dateTime);

/// As above; an invalid application date (nothing) gives "29-Dec-1899-00", the marker the model
/// input has always carried for it.
QString formatDayHourLabel(const std::optional<QDateTime> &dateTime);

} // namespace keldar::shell
