/*
 * Tests the edit-box readers and the file viewer loader. readFloatEdit and readIntegerEdit return
 * an EditValue with ok, the value, the text to show and a message: empty text falls back to the
 * given default and shows its shortest form. loadFileViewText either reports a missing file in its
 * message or returns the text with its lines rejoined by CRLF.
 */
#include "core/shell/EditChecks.h"

#include "core/shell/FileView.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace keldar::shell;

TEST(EditChecks, floatAndIntegerTable)
{
    // Empty text takes the default 100.0 and shows it as "100", without decimals.
    EditValue v = readFloatEdit(QString(), 100.0);
    EXPECT_TRUE(v.ok);
    EXPECT_EQ(v.value, 100.0);
    EXPECT_EQ(v.text, QStringLiteral("100"));
    v = readFloatEdit(QStringLiteral("2.5e1"), 0.0);
    EXPECT_TRUE(v.ok);
    EXPECT_EQ(v.value, 25.0);
    // Grouping commas, decimal commas, nan and inf are all "Illegal value", and the shown text
    // keeps what was typed.
    for (const char *bad : {"1,000", "1,5", "nan", "inf", "abc"}) {
        v = readFloatEdit(QString::fromLatin1(bad), 1.0);
        EXPECT_FALSE(v.ok) << bad;
        EXPECT_EQ(v.message, QStringLiteral("Illegal value")) << bad;
        EXPECT_EQ(v.text, QString::fromLatin1(bad));
    }
    // "3.0" is refused by the integer reader even though its value is whole.
    v = readIntegerEdit(QStringLiteral("3.0"), 1);
    EXPECT_FALSE(v.ok);
    EXPECT_EQ(v.message, QStringLiteral("Illegal integer value"));
    // Surrounding blanks are accepted for integers.
    v = readIntegerEdit(QStringLiteral(" 42 "), 1);
    EXPECT_TRUE(v.ok);
    EXPECT_EQ(v.value, 42.0);
    v = readIntegerEdit(QString(), 7);
    EXPECT_TRUE(v.ok);
    EXPECT_EQ(v.text, QStringLiteral("7"));
}

class FileViewTest : public keldar::test::TempDirTest
{
};

TEST_F(FileViewTest, missingFileWarnsAndAFileIsJoinedWithCrLf)
{
    const QString missing = path(QStringLiteral("none.err"));
    FileViewText view = loadFileViewText(missing);
    EXPECT_FALSE(view.found);
    EXPECT_EQ(view.message, QStringLiteral("File: \"") + missing + QStringLiteral("\" not found"));
    EXPECT_TRUE(view.text.isEmpty());

    const QString file = path(QStringLiteral("a.err"));
    // Byte 0xE9 comes back as é, so the file is read as Latin-1; mixed LF and CRLF lines come back
    // joined by CRLF, and the final break is dropped.
    keldar::test::writeAll(file, QByteArray("one\r\ncaf\xe9\nthree\r\n"));
    view = loadFileViewText(file);
    EXPECT_TRUE(view.found);
    EXPECT_EQ(view.caption, QStringLiteral("File view of: ") + file);
    EXPECT_EQ(view.text, QStringLiteral("one\r\ncaf\u00e9\r\nthree"));
}
