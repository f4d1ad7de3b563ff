/*
 * Writes a file through `QSaveFile`: the target changes only on a full commit, and a failed open,
 * short write or commit throws `IoError` with the path.
 */
#include "core/txw/TxwFileCommit.h"

#include "core/shell/Errors.h"

#include <QSaveFile>

namespace keldar::txw {

void commitFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw IoError(
            QStringLiteral("Unable to create the file %1: %2").arg(path, file.errorString()), path);
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        // The reason is read before `cancelWriting` discards the temporary file.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw IoError(QStringLiteral("Unable to write the file %1: %2").arg(path, reason), path);
    }
}

} // namespace keldar::txw
