#pragma once

#include <QString>

namespace keldar::shell {

/// A text file prepared for the file viewer: the window caption and the whole text (lines joined
/// by CR LF), or the warning to show when the file is missing.
struct FileViewText
{
    bool found = false;
    QString caption; ///< "File view of: " + path
    QString text;
    QString message; ///< File: "<path>" not found
};

/// Reads `path` for the file viewer (single-byte text, Windows-1252). A missing file gives the
/// "not found" warning. Throws IoError when the file exists but cannot be read.
FileViewText loadFileViewText(const QString &path);

} // namespace keldar::shell
