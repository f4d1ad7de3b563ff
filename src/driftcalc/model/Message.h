#pragma once

#include <string>
#include <vector>

namespace qvr {

/// Kind of box a message is shown in.
enum class Severity { Information, Warning, Error };

/// A message for the user. The model never shows it; a window shows it in a box (after a beep when
/// `beep` is set and sounds are on), the command line prints it.
struct Message
{
    Severity severity = Severity::Information;
    std::string text;
    bool beep = false;

    bool operator==(const Message &) const = default;
};

using Messages = std::vector<Message>;

} // namespace qvr
