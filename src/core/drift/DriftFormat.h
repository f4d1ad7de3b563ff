#pragma once

#include <QString>
#include <optional>

namespace keldar::drift {

/// A number as the drift window shows it: at most `precision` significant digits and exactly
/// `decimals` digits after the '.', that is min(decimals, precision - e - 1) digits rounded half
/// away from zero (e the decimal exponent of the value) and padded with zeros. So 12345.67891
/// with (8, 4) gives "12345.6790" and 1.96 with (6, 1) gives "2.0". With `thousands`, ','
/// separates groups of three digits ("1,235.00"). A value too large for the precision is written
/// in the shortest form that reads back exactly. Never follows the locale.
QString formatDriftNumber(double value, int precision, int decimals, bool thousands = false);

/// The value a field shows, read back (the calculation uses the values as shown).
double shownValue(double value, int precision, int decimals);

/// Reads a number typed or chosen in the window ("5", "12.5"); nothing when the text is not a
/// number. A ',' is refused rather than guessed at (decimal comma or thousands separator).
std::optional<double> readDriftNumber(const QString &text);

} // namespace keldar::drift
