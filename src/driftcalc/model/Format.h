#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qvr {

/// `value` in fixed notation with `decimals` digits after the '.', rounded half away from zero on
/// the exact binary value (24.25 -> "24.3", 2.675 -> "2.67" because 2.675 is stored below the tie).
/// "-0.000" becomes "0.000". Non-finite values give "xxx". Locale-independent.
std::string formatFixed(double value, int decimals);

/// Number of decimals a drift is shown with: 2 below 1, 1 from 1 to below 10, 0 from 10 on,
/// chosen from the unrounded value.
int driftDecimals(double drift);

/// A drift by the display rule, without leading blank (as in result files): 0.9968 -> "1.00".
std::string formatDrift(double drift);

/// A drift as shown on screen: a leading blank and the display rule (" 2.2").
std::string displayDrift(double drift);

/// Shown in place of a drift when no drift can be computed.
inline constexpr std::string_view noDriftText = " xxx";

/// A length in metres with 3 decimals ("-0.250").
std::string formatLength(double metres);

/// Parses a drift limit typed by the user: blanks and tabs around the number are ignored, the
/// decimal separator is '.', an optional leading '+' is accepted. Empty text, trailing characters,
/// nan, inf, hexadecimal and out-of-range numbers give nothing.
std::optional<double> parseLimit(std::string_view text);

/// `text` without leading and trailing blanks and tabs.
std::string trimBlanks(std::string_view text);

} // namespace qvr
