/*
 * Prepares a file's text for the viewer, or gives the not-found warning when the path is empty or
 * does not name a regular file.
 */
#include "core/shell/FileView.h"

#include "core/shell/TextFiles.h"

#include <QFileInfo>

namespace keldar::shell {

FileViewText loadFileViewText(const QString &path)
{
    FileViewText view;
    // A folder also counts as not found, because isFile is false for it.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        view.message = QStringLiteral("File: \"") + path + QStringLiteral("\" not found");
        return view;
    }
    view.found = true;
    view.caption = QStringLiteral("File view of: ") + path;
    view.text = readTextLines(path, TextEncoding::Windows1252).join(QStringLiteral("\r\n"));
    return view;
}

} // namespace keldar::shell
