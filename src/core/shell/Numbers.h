#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace keldar::shell {

/// 10^0 to 10^22: the powers of ten that a double holds exactly.
inline constexpr std::array<double, 23> exactPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

/// Parses a whole token as a decimal number with '.' as separator, whatever the user's locale.
/// Accepts an optional sign, digits with or without a fraction, and an exponent ("1", "-0.5",
/// "+2.", ".5", "1.2E-03"). Returns nothing for an empty token, trailing characters, a comma
/// separator, or nan/inf.
std::optional<double> parseDouble(std::string_view token);
std::optional<double> parseDouble(const QString &token);

/// Parses a whole token as a decimal integer (optional sign). Returns nothing otherwise.
std::optional<long long> parseInteger(std::string_view token);

/// The shortest text that reads back as exactly `value` ("0.1", "1e-07", "150").
std::string formatShortest(double value);

/// Writes the text of formatShortest at `out` and returns its end: std::to_chars's shortest
/// form, found quickly for numbers of at most 15 significant digits. Needs room for 40
/// characters at `out` (the text itself takes at most 24).
char *writeShortest(char *out, double value);

/// `value` with up to 15 significant digits, trailing zeros dropped ("0.9", "12.3", "1e-05").
std::string formatGeneral(double value);
/// `value` with exactly `decimals` digits after the '.', rounded from its exact binary value.
std::string formatFixed(double value, int decimals);

/// `value` in scientific notation with `digits` digits after the '.', e.g. "1.50E-03" for
/// (0.0015, 2): exponent sign always, at least two exponent digits, upper-case E.
std::string formatScientific(double value, int digits);

/// The system's own rounding: (value * 10^n + 0.5, its fraction dropped toward zero) / 10^n,
/// so 2.3456 -> 2.35 and -2.3456 -> -2.34 (not half away from zero).
double RoundToDecimals(double value, int decimals);

inline QString toQString(const std::string &text) { return QString::fromLatin1(text); }

} // namespace keldar::shell
