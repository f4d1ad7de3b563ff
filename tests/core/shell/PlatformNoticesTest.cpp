/*
 * Tests the platform notice filter. A capture handler is installed first, then the filter;
 * messages the filter lets through reach capture, which collects them in s_passed in order. Two
 * known notices must vanish, while near look-alikes and any other warning or critical message pass
 * on unchanged.
 */
#include "core/shell/PlatformNotices.h"

#include <QStringList>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace {

QStringList s_passed;

// Records every message handed to it, whatever its type or context.
void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    s_passed << message;
}

} // namespace

TEST(PlatformNotices, onlyTheKnownNoticesAreDroppedEverythingElsePassesOn)
{
    // The capture handler must be installed before the filter so that passed messages reach it;
    // the saved handler is restored before the checks.
    const QtMessageHandler saved = qInstallMessageHandler(capture);
    keldar::shell::installPlatformNoticeFilter();
    // Cleared after installing so that only the messages below are counted.
    s_passed.clear();
    // Dropped even though it carries a varying folder name.
    qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-modeller'");
    qWarning("This plugin does not support propagateSizeHints()");
    // Look-alikes and everything else are the program's or Qt's real messages.
    qWarning("QStandardPaths: wrong permissions on runtime directory /run/user/1000, 0755 "
             "instead of 0700");
    // The dropped text with words added after it must pass, so a match on its start alone is not
    // enough.
    qWarning("This plugin does not support propagateSizeHints() on this screen");
    qCritical("Database file not found");
    qInstallMessageHandler(saved);

    EXPECT_EQ(s_passed,
              (QStringList{QStringLiteral("QStandardPaths: wrong permissions on runtime "
                                          "directory /run/user/1000, 0755 instead of 0700"),
                           QStringLiteral("This plugin does not support propagateSizeHints() on "
                                          "this screen"),
                           QStringLiteral("Database file not found")}));
}
