#pragma once

#include "core/shell/Errors.h"

#include <cstdint>
#include <string_view>

namespace keldar::graphs {

/// A token of a model file that is not the number it should be. The message is the platform's
/// text ("'x' is not a valid floating point value"); the record lists add the file and line.
class ConversionError : public keldar::Error
{
public:
    using Error::Error;
};

/// Converts a whole token to a double ('.' decimal separator, whatever the locale); throws
/// ConversionError "'tok' is not a valid floating point value" otherwise. Gives exactly the
/// value of keldar::shell::parseDouble (correctly rounded), with a fast path for the short
/// decimal numbers of model files.
double ParseFloatToken(std::string_view token);

/// Converts a whole token to a signed 32-bit integer; throws ConversionError
/// "'tok' is not a valid integer value" otherwise.
std::int32_t ParseIntToken(std::string_view token);

} // namespace keldar::graphs
