#pragma once

#include <QByteArray>
#include <QString>

namespace keldar::txw {

/// Replaces the file at `path` with `bytes` in one step: the bytes go to a temporary file that
/// is renamed into place. Throws `IoError` when that fails; the old file then stays as it was.
void commitFile(const QString &path, const QByteArray &bytes);

/// True when database text (a RunID, a station code) can be the base name of a file in the
/// run-files folder: not empty, not "." or "..", and free of folder separators, drive colons
/// and control characters.
bool isSafeFileBase(const QString &name);

} // namespace keldar::txw
