#pragma once

#include "core/shell/Version.h"
#include "support/TempDir.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <gtest/gtest.h>

namespace keldar::txw::test {

/// Compares a written file with its golden copy below tests/data, byte for byte, after the
/// temporary folder in it has been replaced by "<DIR>" and the front end's version text (which
/// follows the program version) by "<GUI VERSION>". With KELDAR_UPDATE_GOLDEN=1 set, the
/// golden copy is rewritten instead (review the diff before committing it).
inline void expectGolden(const QByteArray &written, const QString &tempFolder,
                         const QString &goldenRelativePath)
{
    QByteArray actual = written;
    actual.replace(tempFolder.toLatin1(), QByteArrayLiteral("<DIR>"));
    actual.replace(keldar::shell::guiVersionText().toLatin1(), QByteArrayLiteral("<GUI VERSION>"));
    const QString goldenPath = keldar::test::fixture(goldenRelativePath);
    if (qEnvironmentVariableIntValue("KELDAR_UPDATE_GOLDEN") == 1) {
        keldar::test::writeAll(goldenPath, actual);
        return;
    }
    const QByteArray expected = keldar::test::readAll(goldenPath);
    ASSERT_FALSE(expected.isEmpty()) << "missing golden file " << goldenPath.toStdString();
    if (actual == expected) {
        return;
    }
    const QList<QByteArray> a = actual.split('\n');
    const QList<QByteArray> e = expected.split('\n');
    for (qsizetype i = 0; i < std::max(a.size(), e.size()); ++i) {
        const QByteArray al = i < a.size() ? a[i] : QByteArrayLiteral("<none>");
        const QByteArray el = i < e.size() ? e[i] : QByteArrayLiteral("<none>");
        if (al != el) {
            ADD_FAILURE() << goldenRelativePath.toStdString() << " line " << i + 1
                          << "\n  expected: [" << el.toStdString() << "]\n  actual:   ["
                          << al.toStdString() << "]";
            return;
        }
    }
    ADD_FAILURE() << "files differ";
}

} // namespace keldar::txw::test
