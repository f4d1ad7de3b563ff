/*
 * Checks ReadRunMessages on model error files. The result tells apart a missing file and a missing
 * heading line, and holds the lines after the first "* Warning and error messages" heading without
 * changes.
 */
#include "core/report/RunMessages.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace keldar::report;
using keldar::test::fixture;

class RunMessagesTest : public keldar::test::TempDirTest
{
};

TEST_F(RunMessagesTest, linesAfterTheHeadingAreReturnedUnchanged)
{
    // The fixture lines after the heading come back verbatim, with their leading blanks and the
    // empty line kept.
    const RunMessages messages =
        ReadRunMessages(fixture(QStringLiteral("report/drainage/000000012.err")));
    EXPECT_TRUE(messages.fileExists);
    EXPECT_TRUE(messages.headingFound);
    EXPECT_EQ(
        messages.lines,
        QStringList({QStringLiteral("  WARNING: time step reduced to 60 s on 12-Nov-1992-14h00"),
                     QString(), QStringLiteral("  WARNING: sediment layer 3 thinner than 1 mm"),
                     QStringLiteral("End of simulation")}));
}

TEST_F(RunMessagesTest, missingFileAndMissingHeadingAreToldApart)
{
    const RunMessages missing = ReadRunMessages(path(QStringLiteral("000000012.err")));
    EXPECT_FALSE(missing.fileExists);
    EXPECT_TRUE(missing.lines.isEmpty());
    EXPECT_EQ(missing.errorFilePath, path(QStringLiteral("000000012.err")));

    // Without a blank after the asterisk the heading's tokens differ, so nothing is listed even
    // though the file exists.
    keldar::test::writeAll(path(QStringLiteral("a.err")),
                           QByteArray("*Warning and error messages\r\nnot listed\r\n"));
    const RunMessages noHeading = ReadRunMessages(path(QStringLiteral("a.err")));
    EXPECT_TRUE(noHeading.fileExists);
    EXPECT_FALSE(noHeading.headingFound);
    EXPECT_TRUE(noHeading.lines.isEmpty());

    // Only the first heading counts, and the second comes back as an ordinary line. The non-ASCII
    // byte is read as the single character U+00B5.
    keldar::test::writeAll(path(QStringLiteral("b.err")),
                           QByteArray("* Warning and error messages\r\nfirst\r\n* Warning and "
                                      "error messages\r\n\xb5 second\r\n"));
    const RunMessages twice = ReadRunMessages(path(QStringLiteral("b.err")));
    EXPECT_EQ(twice.lines,
              QStringList({QStringLiteral("first"), QStringLiteral("* Warning and error messages"),
                           QStringLiteral("\u00b5 second")}));
}
