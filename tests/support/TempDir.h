#pragma once

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace keldar::test {

/// A fresh temporary folder per test, removed afterwards.
class TempDirTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString &name = QString()) const
    {
        return name.isEmpty() ? m_dir.path() : m_dir.filePath(name);
    }

private:
    QTemporaryDir m_dir;
};

/// Reads a whole file as bytes (empty when missing).
QByteArray readAll(const QString &path);
/// Writes bytes to a file, creating folders; fails the test on error.
void writeAll(const QString &path, const QByteArray &bytes);
/// The path of a fixture below tests/data.
QString fixture(const QString &relativePath);

} // namespace keldar::test
