/*
 * Reads a run's error file into RunMessages and sets fileExists, then headingFound, as it gets
 * further. The status page can then tell a run not yet executed from a file that lists nothing.
 */
#include "core/report/RunMessages.h"

#include "core/report/LineCursor.h"
#include "core/shell/TextFiles.h"

#include <QFileInfo>

namespace keldar::report {

RunMessages ReadRunMessages(const QString &errorFilePath)
{
    RunMessages messages;
    messages.errorFilePath = errorFilePath;
    if (errorFilePath.isEmpty() || !QFileInfo(errorFilePath).isFile()) {
        return messages;
    }
    messages.fileExists = true;
    LineCursor cursor(shell::readTextLines(errorFilePath, shell::TextEncoding::Windows1252));
    const QStringList heading = {QStringLiteral("*"), QStringLiteral("Warning"),
                                 QStringLiteral("and"), QStringLiteral("error"),
                                 QStringLiteral("messages")};
    // Without the heading, lines stays empty even though the file exists.
    if (!cursor.findLine(heading)) {
        return messages;
    }
    messages.headingFound = true;
    while (cursor.readLine()) {
        messages.lines.append(cursor.current().text());
    }
    return messages;
}

} // namespace keldar::report
