/*
 * Tests ModelTime, a date-time counted in minutes, together with the parsers that read time stamps
 * and numbers from model output. Time stamps go through both ParseModelTimeStamp and a
 * TimeStampDecoder that may reuse earlier results, and both must give the same value. Conversions
 * that fail throw ConversionError, and the tests compare its message. A round trip over two
 * centuries and a randomized comparison against keldar::shell::parseDouble cover the calendar code
 * and the float parser.
 */
#include "core/graphs/ModelTime.h"

#include "core/graphs/Conversion.h"
#include "core/shell/Numbers.h"

#include <gtest/gtest.h>
#include <random>

using namespace keldar::graphs;

namespace {

// Shorthand for a valid time; value() throws std::bad_optional_access if makeModelTime rejects the
// date.
ModelTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return makeModelTime(y, m, d, h, min).value();
}

// Gives the ConversionError message for a token, or an empty string when parsing succeeds.
QString conversionMessage(std::string_view token)
{
    try {
        (void)ParseModelTimeStamp(token);
    } catch (const ConversionError &e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST(ModelTime, decodesTimeStamps)
{
    struct Case
    {
        const char *token;
        ModelTime expected;
    };
    // Month names match in any case; an impossible date such as 29 February 1981, or hour 24,
    // gives zeroModelTime; a colon may replace the h.
    const Case cases[] = {
        {"05-jan-1981-13h00", at(1981, 1, 5, 13)},
        {"05-Jan-1981-13h00", at(1981, 1, 5, 13)},
        {"29-Feb-1984-06h30", at(1984, 2, 29, 6, 30)},
        {"29-Feb-1981-00h00", zeroModelTime},
        {"31-Feb-1981-00h00", zeroModelTime},
        {"05-Jan-1981-24h00", zeroModelTime},
        {"05-Xyz-1981-00h00", at(1981, 1, 5)},
        {"15-Jan-1981-00:00", at(1981, 1, 15)},
        {"31-DEC-2099-23h59", at(2099, 12, 31, 23, 59)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ParseModelTimeStamp(c.token), c.expected) << c.token;
        TimeStampDecoder decoder;
        EXPECT_EQ(decoder.decode(c.token), c.expected) << c.token;
        // The second decode checks that the decoder returns the same value for a token it has
        // already seen.
        EXPECT_EQ(decoder.decode(c.token), c.expected) << c.token << " (cached)";
    }
    // Errors quote the two characters read for the day.
    EXPECT_EQ(conversionMessage("Dat-Hr"), QStringLiteral("'Da' is not a valid integer value"));
    EXPECT_EQ(conversionMessage("5-Jan-1981-13h00"),
              QStringLiteral("'5-' is not a valid integer value"));
    EXPECT_EQ(conversionMessage("05-Jan-1981"), QStringLiteral("'' is not a valid integer value"));
    TimeStampDecoder decoder;
    EXPECT_THROW(decoder.decode("xx-Jan-1981-13h00"), ConversionError);
}

TEST(ModelTime, formatsLabelsAndDayNumbers)
{
    const ModelTime t = at(1981, 1, 5, 13);
    EXPECT_EQ(FormatDayLabel(t), QStringLiteral("05-Jan-1981"));
    EXPECT_EQ(FormatTimeLabel(t), QStringLiteral("05-Jan-1981 13:00:00"));
    EXPECT_EQ(FormatDateTimeText(t), QStringLiteral("05-01-1981 13:00:00"));
    EXPECT_EQ(ParseDateTimeText(FormatDateTimeText(t)), t);
    EXPECT_EQ(ParseDateTimeText(QStringLiteral("05-01-1981")), at(1981, 1, 5));
    EXPECT_FALSE(ParseDateTimeText(QStringLiteral("31-02-1981 00:00:00")));
    EXPECT_FALSE(ParseDateTimeText(QStringLiteral("nonsense")));
    EXPECT_EQ(formatIsoDateTime(t), "1981-01-05 13:00:00");
    // zeroModelTime formats as 30 December 1899.
    EXPECT_EQ(formatIsoDateTime(zeroModelTime), "1899-12-30 00:00:00");
    EXPECT_EQ(formatDayNumber(dayNumber(at(1981, 1, 5, 1), at(1981, 1, 5))),
              QStringLiteral("0.0416666666666667"));
    EXPECT_EQ(formatDayNumber(95.0), QStringLiteral("95"));
    // dayNumber returns the days between two times: 36 hours is 1.5.
    EXPECT_EQ(dayNumber(at(1981, 1, 6, 12), at(1981, 1, 5)), 1.5);

    // Steps of 37 days, 1 hour and 1 minute make the hours and minutes vary across the range;
    // civilTime and makeModelTime must invert each other at every step.
    for (ModelTime m = at(1899, 1, 1); m < at(2101, 1, 1); m += 1440 * 37 + 61) {
        const CivilTime c = civilTime(m);
        EXPECT_EQ(makeModelTime(c.year, c.month, c.day, c.hour, c.minute), m);
    }
}

TEST(Conversion, readsNumbersWithThePointWhateverTheLocale)
{
    // Only a point separates decimals, and a missing digit on one side of it is accepted.
    EXPECT_EQ(ParseFloatToken("1.5E-03"), 1.5e-3);
    EXPECT_EQ(ParseFloatToken("1.5e-3"), 1.5e-3);
    EXPECT_EQ(ParseFloatToken("-0.5"), -0.5);
    EXPECT_EQ(ParseFloatToken("+2"), 2.0);
    EXPECT_EQ(ParseFloatToken(".5"), 0.5);
    EXPECT_EQ(ParseFloatToken("5."), 5.0);
    // Comma decimals, D exponents, nan, inf, hex, signs without digits, bare exponents and
    // trailing text all fail with the same message form.
    for (const char *bad : {"1,5", "1.5D-03", "nan", "inf", "*****", "", "-", "+-1", "1e", "1e+",
                            ".", "0x10", "1.5E-03x"}) {
        try {
            (void)ParseFloatToken(bad);
            ADD_FAILURE() << bad;
        } catch (const ConversionError &e) {
            EXPECT_EQ(e.message(), QLatin1Char('\'') + QLatin1String(bad) +
                                       QLatin1String("' is not a valid floating point value"));
        }
    }
    EXPECT_EQ(ParseIntToken("-12"), -12);
    EXPECT_THROW(ParseIntToken("1.0"), ConversionError);
    // A value past the int range throws rather than wrapping.
    EXPECT_THROW(ParseIntToken("99999999999"), ConversionError);
}

TEST(Conversion, fastPathGivesTheCorrectlyRoundedValue)
{
    // The fixed seed makes the 20000 inputs the same on every run.
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> length(1, 20);
    std::uniform_int_distribution<int> exponent(-40, 40);
    for (int i = 0; i < 20000; ++i) {
        std::string text = (i % 3 == 0) ? "-" : "";
        const int n = length(random);
        // When point equals n no point is written, which gives an integer mantissa.
        const int point = length(random) % (n + 1);
        for (int k = 0; k < n; ++k) {
            if (k == point) {
                text += '.';
            }
            text += static_cast<char>('0' + digit(random));
        }
        if (i % 2 == 0) {
            // Every second input gets an exponent from -40 to 40, alternating E and e.
            text += (i % 4 == 0 ? "E" : "e") + std::to_string(exponent(random));
        }
        const auto expected = keldar::shell::parseDouble(text);
        ASSERT_TRUE(expected.has_value()) << text;
        const double got = ParseFloatToken(text);
        // memcmp compares the bits, so the result must match the reference exactly, including the
        // sign of zero.
        EXPECT_EQ(std::memcmp(&got, &*expected, sizeof got), 0) << text;
    }
}
