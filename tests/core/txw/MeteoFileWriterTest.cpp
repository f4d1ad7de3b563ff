/*
 * Tests the writer of a station's .met file. Full input replaces any old file with the golden
 * bytes. Missing data, station or location writes nothing. A missing folder or an unsafe file code
 * is refused without creating anything, and a failed write raises IoError. meteoFileLines shows
 * the line layout without touching the disk.
 */
#include "core/txw/MeteoFileWriter.h"

#include "core/shell/Errors.h"
#include "core/txw/GoldenFile.h"
#include "core/txw/TxwFixtures.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace keldar;
using namespace keldar::txw;
using keldar::test::readAll;
using keldar::test::writeAll;

namespace {

class MeteoFileTest : public keldar::test::TempDirTest
{
protected:
    // A fixed date keeps the date header line, and so the golden copy, the same on every run.
    const QDate today{2004, 1, 5};
};

TEST_F(MeteoFileTest, stationWithDataWritesTheExpectedBytes)
{
    const RunInput input = keldar::txw::test::watercourseRun(path());
    // 5000 bytes of junk at the target name: the golden comparison shows the file is replaced
    // rather than appended to, and the count shows no extra file is left behind.
    writeAll(path(QStringLiteral("D1_Lanna.met")), QByteArray(5000, '#'));
    ASSERT_TRUE(WriteMeteoDataFile(input, today));
    keldar::txw::test::expectGolden(readAll(path(QStringLiteral("D1_Lanna.met"))), path(),
                                    QStringLiteral("txw/meteo/D1_Lanna.met"));
    EXPECT_EQ(QDir(path()).entryList(QDir::Files).size(), 1);
}

TEST_F(MeteoFileTest, stationWithoutDataWritesNothing)
{
    RunInput input = keldar::txw::test::watercourseRun(path());
    // Inputs are removed one after another, so the later calls lack everything the earlier ones
    // lacked; every call must return false and the folder must stay empty.
    input.meteoData.clear();
    EXPECT_FALSE(WriteMeteoDataFile(input, today));
    input.meteoStation.reset();
    EXPECT_FALSE(WriteMeteoDataFile(input, today));
    input.location.reset();
    EXPECT_FALSE(WriteMeteoDataFile(input, today));
    EXPECT_TRUE(QDir(path()).entryList(QDir::Files).isEmpty());
}

TEST_F(MeteoFileTest, missingFolderOrUnsafeCodeWritesNothing)
{
    const RunInput input = keldar::txw::test::watercourseRun(path());
    EXPECT_FALSE(WriteMeteoDataFile(path(QStringLiteral("missing")), QStringLiteral("D1_Lanna"),
                                    input.meteoStation, input.meteoData, today));
    EXPECT_FALSE(WriteMeteoDataFile(QString(), QStringLiteral("D1_Lanna"), input.meteoStation,
                                    input.meteoData, today));
    // Codes that are empty or could point outside the folder, through a parent step, a backslash
    // or a drive prefix, are refused.
    for (const char *code : {"", "..", "../D1", "a\\b", "C:x"}) {
        EXPECT_FALSE(WriteMeteoDataFile(path(), QString::fromLatin1(code), input.meteoStation,
                                        input.meteoData, today))
            << code;
    }
    EXPECT_TRUE(QDir(path()).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("missing"))));
}

TEST_F(MeteoFileTest, writeFailureRaisesAnIoError)
{
    const RunInput input = keldar::txw::test::watercourseRun(path());
    // A folder at the file's name makes the write fail; IoError is thrown and no stray file is
    // left.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("D1_Lanna.met"))));
    EXPECT_THROW(WriteMeteoDataFile(input, today), IoError);
    EXPECT_TRUE(QDir(path()).entryList(QDir::Files).isEmpty());
}

// Records keep the order given, unsorted. The temperature is right-aligned in eight characters
// with two decimals and follows the month directly, so month 12 with 10.30 leaves three spaces,
// and month 1 with 3.50 leaves four.
TEST(MeteoFileLines, dataLinesGlueTheTemperatureFieldToTheMonth)
{
    const auto lines =
        meteoFileLines(QStringLiteral("f.met"), std::nullopt,
                       {{1980, 1, 3.5}, {1980, 12, 10.3}, {1980, 2, -1.25}}, QDate(2004, 1, 5));
    // The layout is 14 fixed lines plus one line per record, so three records give 17 lines.
    ASSERT_EQ(lines.size(), 17u);
    // Without a station, the label is followed by nothing.
    EXPECT_EQ(lines[3], "*   Weather station: ");
    EXPECT_EQ(lines[5], "*   Date    : 05-Jan-2004");
    EXPECT_EQ(lines[10], "1980   1    3.50");
    EXPECT_EQ(lines[11], "1980   12   10.30");
    EXPECT_EQ(lines[12], "1980   2   -1.25");
    EXPECT_EQ(meteoFileLines(QStringLiteral("f.met"), std::nullopt, {}, QDate(2004, 1, 5)).size(),
              14u);
}

} // namespace
