/*
 * Helpers for tests that read a whole file as bytes, write bytes after creating parent folders,
 * and build fixture paths.
 */
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace keldar::test {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing file and an empty file both give an empty array.
        return {};
    }
    return file.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed ASSERT returns from this void function, so nothing is written after a failed open.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QString fixture(const QString &relativePath)
{
    return QStringLiteral(KELDAR_TEST_DATA_DIR "/") + relativePath;
}

} // namespace keldar::test
