#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

/// Number, date and text formats of the model's input files (.txw, .met).
///
/// Lines are built as `std::string` holding Latin-1 bytes: one character is one byte, so padding
/// columns count what the model reads. Numbers never follow the user's locale: "." is the decimal
/// mark and rounding is done on the exact binary value of a double, half away from zero.
namespace keldar::txw {

// ---- text -------------------------------------------------------------------------------------

/// Database text made safe for one line of a file: Latin-1 bytes, a character outside Latin-1
/// becomes '?', and control characters (line breaks, tabs) become blanks.
std::string fileText(const QString &text);

/// `fileText` for a value the file puts between single quotes: a quote inside it becomes a blank,
/// so it cannot end the value early.
std::string quotedText(const QString &text);

/// The text cut to its first `width` characters, or padded with blanks to exactly `width`.
std::string padTo(std::string_view text, std::size_t width);

/// The text padded with blanks to `width` characters; a longer text is kept whole.
std::string padAtLeast(std::string_view text, std::size_t width);

/// The text right-aligned in `width` characters (like "%17s"); a longer text is kept whole.
std::string rightAlign(std::string_view text, std::size_t width);

/// ASCII lower case; other bytes are kept.
std::string lowerAscii(std::string_view text);

/// Lines joined with CR LF after every line, including the last.
QByteArray joinCrLf(const std::vector<std::string> &lines);

// ---- numbers ----------------------------------------------------------------------------------

/// An integer in decimal digits with a leading "-" for negatives.
std::string formatInteger(long long value);

/// F(d), d from 0 to 5: rounded half away from zero to at most 8 significant digits and at most
/// d decimals, then filled with zeros to d decimals; no point when d is 0; never "-0". A value
/// with 9 or more digits before the point is written as `formatE(value, 8, 3)`.
std::string formatF(double value, int decimals);

/// F(d) with a "." appended when the text holds none (600 -> "600.").
std::string formatFPoint(double value, int decimals);

/// E(p, e): one digit, ".", p-1 digits, "E", the exponent's sign and at least e exponent digits;
/// rounded half away from zero ("1.2E-03" for 0.00123 in E(2, 2)).
std::string formatE(double value, int precision, int exponentDigits);

/// The number of a key line: scientific E(2, d) for d <= 2, E(d+1, d) for d >= 3; fixed F(d)
/// with point.
std::string keyNumber(bool scientific, int digits, double value);

/// Two blanks, the key, " = " and the number, padded or cut to 33 characters, then "! ". The
/// caller appends the unit text.
std::string keyLine(std::string_view key, bool scientific, int digits, double value);

/// Like printf's "%<width>.<decimals>f", but locale-free and rounding half away from zero;
/// never "-0".
std::string printfFixed(double value, int width, int decimals);

/// General notation for messages: at most 15 significant digits, no trailing zeros
/// (100 -> "100", 99.5 -> "99.5").
std::string formatGeneral(double value);

// ---- dates ------------------------------------------------------------------------------------

/// "dd-Mon-yyyy" with English month abbreviations; a null date is date zero, "30-Dec-1899".
std::string fileDate(const QDate &date);

/// The last 8 characters of the file date ("Jan-1992").
std::string fileMonth(const QDate &date);

/// The file date, "-" and the hour as at least two digits ("05-Jan-1992-09").
std::string fileDateHour(const QDate &date, int hour);

/// An application date of the form "dd-mm-yyyy-hh" read as a date and an hour.
struct ApplicationDate
{
    enum class Status {
        Empty,      ///< no text
        Valid,      ///< a real date and an hour from 0 to 23
        Invalid,    ///< numbers that form no date or hour (31-02, hour 24)
        NotNumeric, ///< a part that is not a whole number
    };
    Status status = Status::Empty;
    QDate date;
    int hour = 0;
};

/// Reads day (characters 1-2), month (4-5), year (7-10) and hour (the last two characters).
ApplicationDate parseApplicationDate(const QString &text);

} // namespace keldar::txw
