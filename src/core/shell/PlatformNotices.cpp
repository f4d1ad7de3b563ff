#include "core/shell/PlatformNotices.h"

#include <QtGlobal>

namespace keldar::shell {

namespace {

QtMessageHandler s_previous = nullptr;

void filterPlatformNotices(QtMsgType type, const QMessageLogContext &context,
                           const QString &message)
{
    if (type != QtFatalMsg && isPlatformNotice(message)) {
        return;
    }
    if (s_previous != nullptr) {
        s_previous(type, context, message);
    }
}

} // namespace

bool isPlatformNotice(const QString &message)
{
    // "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-<user>'" (cron, ssh,
    // CI); Qt then uses a folder of its own, which is all the program needs.
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting "
                                         "to "))) {
        return true;
    }
    // The offscreen platform (charts drawn into files) has no window manager to hint.
    return message == QLatin1String("This plugin does not support propagateSizeHints()");
}

void installPlatformNoticeFilter()
{
    const QtMessageHandler previous = qInstallMessageHandler(filterPlatformNotices);
    if (previous != filterPlatformNotices) {
        s_previous = previous;
    }
}

} // namespace keldar::shell
