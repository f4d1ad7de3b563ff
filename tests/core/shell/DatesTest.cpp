/*
 * Tests the date helpers. The application form "dd-mm-yyyy-hh" parses to an optional UTC date and
 * time: impossible calendar dates or hours give nullopt, while a group that is not a number
 * throws. Labels use English month abbreviations whatever the default locale, and the file form
 * "dd-mm-yyyy" parses strictly with two-digit day and month and dash separators.
 */
#include "core/shell/Dates.h"

#include "core/shell/Errors.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace keldar::shell;

TEST(Dates, applicationDateTable)
{
    struct Case
    {
        const char *text;
        std::optional<QDateTime> expected;
    };
    // Hour 24 is refused rather than rolled to the next day, 29 February is valid only in a leap
    // year (2004, not 2003) and day 00 is refused. Because the result is UTC, 02:00 on 29 March
    // 1981 is kept as given.
    const Case cases[] = {
        {"05-06-2003-13", QDateTime(QDate(2003, 6, 5), QTime(13, 0), Qt::UTC)},
        {"29-02-2004-23", QDateTime(QDate(2004, 2, 29), QTime(23, 0), Qt::UTC)},
        {"29-12-1899-00", QDateTime(QDate(1899, 12, 29), QTime(0, 0), Qt::UTC)},
        {"29-03-1981-02", QDateTime(QDate(1981, 3, 29), QTime(2, 0), Qt::UTC)},
        {"31-06-2003-13", std::nullopt},
        {"05-06-2003-24", std::nullopt},
        {"05-06-2003-25", std::nullopt},
        {"29-02-2003-10", std::nullopt},
        {"00-06-2003-10", std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(parseApplicationDate(QString::fromLatin1(c.text)), c.expected) << c.text;
    }
}

TEST(Dates, applicationDateGroupThatIsNoNumberIsAConversionError)
{
    try {
        parseApplicationDate(QStringLiteral("ab-06-2003-13"));
        FAIL() << "no error";
    } catch (const keldar::Error &e) {
        // The message quotes the offending group exactly as typed.
        EXPECT_EQ(e.message(), QStringLiteral("'ab' is not a valid integer value"));
    }
    // A blank hour group and a hex-looking "0x" are also conversion errors, not nullopt.
    EXPECT_THROW(parseApplicationDate(QStringLiteral("05-06-2003-  ")), keldar::Error);
    EXPECT_THROW(parseApplicationDate(QStringLiteral("0x-06-2003-13")), keldar::Error);
}

TEST(Dates, labelsUseEnglishMonthsWhateverTheLocale)
{
    // A German default locale shows that month names do not follow the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(formatDayLabel(QDate(1981, 1, 5)), QStringLiteral("05-Jan-1981"));
    EXPECT_EQ(formatDayHourLabel(QDateTime(QDate(1981, 1, 13), QTime(7, 0), Qt::UTC)),
              QStringLiteral("13-Jan-1981-07"));
    // When minutes are present the label shows the full time, "13:30:00", instead of just the
    // hour.
    EXPECT_EQ(formatDayHourLabel(QDateTime(QDate(1981, 12, 1), QTime(13, 30), Qt::UTC)),
              QStringLiteral("01-Dec-1981-13:30:00"));
    // An empty optional is labelled with the same date as 29-Dec-1899-00.
    EXPECT_EQ(formatDayHourLabel(std::optional<QDateTime>()), QStringLiteral("29-Dec-1899-00"));
    EXPECT_EQ(formatDayHourLabel(parseApplicationDate(QStringLiteral("30-12-1899-00"))),
              QStringLiteral("30-Dec-1899-00"));
    EXPECT_EQ(formatTimeLabel(QDateTime(QDate(2003, 10, 2), QTime(4, 5, 6), Qt::UTC)),
              QStringLiteral("02-Oct-2003 04:05:06"));
    // After setFileFormatSettings the default locale writes a dot for decimals and no thousands
    // separator, as 1234.5 shows.
    setFileFormatSettings();
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral("."));
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 1), QStringLiteral("1234.5"));
}

TEST(Dates, fileDateForm)
{
    EXPECT_EQ(formatFileDate(QDate(2003, 6, 5)), QStringLiteral("05-06-2003"));
    EXPECT_EQ(parseFileDate(QStringLiteral("05-06-2003")), QDate(2003, 6, 5));
    EXPECT_EQ(parseFileDate(QStringLiteral("31-06-2003")), std::nullopt);
    // Day and month must each have two digits, and other separators such as slashes are refused.
    EXPECT_EQ(parseFileDate(QStringLiteral("5-6-2003")), std::nullopt);
    EXPECT_EQ(parseFileDate(QStringLiteral("05/06/2003")), std::nullopt);
    // A month outside 1 to 12 gives an empty abbreviation.
    EXPECT_EQ(monthAbbreviation(13), QString());
}
