#pragma once

#include <QByteArray>
#include <QString>

namespace keldar::txw {

/// Replaces the file at `path` with `bytes` in one step: the bytes go to a temporary file that
/// is renamed into place. Throws `IoError` when that fails; the old file then stays as it was.
void commitFile(const QString &path, const QByteArray &bytes);

} // namespace keldar::txw
