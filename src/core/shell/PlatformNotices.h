#pragma once

#include <QString>

namespace keldar::shell {

/// Whether `message` is one of the notices Qt's platform layers print about the environment the
/// program runs in, which tell the user of a command nothing: that no runtime folder was set and
/// Qt chose one itself, and that the offscreen platform ignores a window's size hints.
bool isPlatformNotice(const QString &message);

/// Installs a Qt message handler that drops exactly those notices (isPlatformNotice) and passes
/// every other message on to the handler that was installed before, so that a script reading
/// standard error sees only the program's own messages. Call once, first thing in main.
void installPlatformNoticeFilter();

} // namespace keldar::shell
