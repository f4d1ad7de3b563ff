/*
 * Pins the number, date and text helpers that produce TXW content, mostly with tables of input,
 * arguments and expected string checked in a loop. The numeric tests fix rules the file layout
 * depends on. Ties round away from zero on the stored binary value, large values switch to an
 * eight-digit scientific form, and keyLine puts the "!" at column 33. The rest covers water
 * segment counting, English dates under a German locale, application date parsing, and Latin-1
 * cleaning, padding and CR LF joining.
 */
#include "core/txw/TxwFormat.h"

#include "core/runs/WaterSegments.h"
#include "core/shell/Errors.h"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>
#include <string>

using namespace keldar::txw;

namespace {

struct NumberCase
{
    double value;
    int digits;
    const char *expected;
};

TEST(TxwFormat, fixedRoundsHalfAwayFromZeroToEightDigits)
{
    // 12345678.9 still prints in fixed form as 12345679.00, while 123456789.0 and 99999999.5
    // switch to scientific form. The second of these rounds up to 100000000 and prints
    // 1.0000000E+008, so the switch is decided after rounding. A negative value that rounds to
    // zero prints without a sign.
    const NumberCase cases[] = {
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {0.5, 0, "1"},
        {3.5, 0, "4"},
        {0.125, 2, "0.13"},
        {-0.125, 2, "-0.13"},
        {0.145, 2, "0.14"}, // 0.145 is stored as 0.14499999...
        {12345.6789, 5, "12345.67900"},
        {1234567.891, 2, "1234567.90"},
        {12345678.9, 2, "12345679.00"},
        {0.00004, 4, "0.0000"},
        {0.00005, 4, "0.0001"},
        {-0.001, 2, "0.00"},
        {-0.0, 2, "0.00"},
        {0.0, 0, "0"},
        {600.0, 0, "600"},
        {100.0, 2, "100.00"},
        {1000.25, 1, "1000.3"},
        {9.99999995, 5, "10.00000"},
        {123456789.0, 2, "1.2345679E+008"},
        {99999999.5, 0, "1.0000000E+008"},
        {-123456789.0, 0, "-1.2345679E+008"},
    };
    for (const NumberCase &c : cases) {
        // Streams the value and digit count so a failing row can be identified.
        EXPECT_EQ(formatF(c.value, c.digits), c.expected) << c.value << " F(" << c.digits << ")";
    }
}

TEST(TxwFormat, fixedWithPointAppendsOneWhenMissing)
{
    // The point is appended only to a fixed result without one; the scientific form is left as it
    // is.
    EXPECT_EQ(formatFPoint(600.0, 0), "600.");
    EXPECT_EQ(formatFPoint(0.5, 0), "1.");
    EXPECT_EQ(formatFPoint(0.0, 0), "0.");
    EXPECT_EQ(formatFPoint(0.125, 2), "0.13");
    EXPECT_EQ(formatFPoint(123456789.0, 0), "1.2345679E+008");
}

TEST(TxwFormat, scientificRoundsTheMantissaHalfAwayFromZero)
{
    struct Case
    {
        double value;
        int precision;
        int exponentDigits;
        const char *expected;
    };
    // The exponent is chosen after rounding: 9.96e-5 at two significant digits becomes 1.0E-04.
    // exponentDigits is only a minimum width, so 5e-300 still prints E-300, and -0.0 loses its
    // sign.
    const Case cases[] = {
        {0.00123, 2, 2, "1.2E-03"},
        {1.5, 2, 1, "1.5E+0"},
        {-1.5, 2, 1, "-1.5E+0"},
        {0.0001234, 4, 3, "1.234E-004"},
        {0.0, 4, 3, "0.000E+000"},
        {-0.0, 2, 2, "0.0E+00"},
        {9.96e-5, 2, 2, "1.0E-04"},
        {1e-12, 2, 1, "1.0E-12"},
        {0.125, 2, 2, "1.3E-01"},
        {1234.5, 4, 3, "1.235E+003"},
        {123456789.0, 8, 3, "1.2345679E+008"},
        {5e-300, 2, 2, "5.0E-300"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(formatE(c.value, c.precision, c.exponentDigits), c.expected) << c.value;
    }
}

TEST(TxwFormat, keyNumberPicksTheFormFromTheDigitCount)
{
    // With the scientific flag, the digit count sets both precision and exponent width: 1 gives
    // 1.5E+0 and 3 gives 5.000E-001. Without it the value is fixed, and zero digits gives the
    // trailing-point form "600.".
    EXPECT_EQ(keyNumber(true, 1, 1.5), "1.5E+0");
    EXPECT_EQ(keyNumber(true, 2, 0.001), "1.0E-03");
    EXPECT_EQ(keyNumber(true, 3, 0.5), "5.000E-001");
    EXPECT_EQ(keyNumber(true, 3, 0.0), "0.000E+000");
    EXPECT_EQ(keyNumber(false, 0, 600.0), "600.");
    EXPECT_EQ(keyNumber(false, 4, 0.1), "0.1000");
}

TEST(TxwFormat, keyLinePadsOrCutsToColumn33)
{
    EXPECT_EQ(keyLine("xdit   ", false, 2, 100.0) + "unit: m",
              "  xdit    = 100.00               ! unit: m");
    // Exactly 33 characters: no blank before the "!".
    EXPECT_EQ(keyLine("abcdefghijklmnopqrstuv", false, 4, 1.0),
              "  abcdefghijklmnopqrstuv = 1.0000! ");
    // Longer: cut at column 33, the "!" follows at once.
    EXPECT_EQ(keyLine("abcdefghijklmnopqrstuvwx", false, 4, 1.0),
              "  abcdefghijklmnopqrstuvwx = 1.00! ");
    // Zero digits uses the trailing-point form, padded like any other value.
    EXPECT_EQ(keyLine("qseif", false, 0, 0.0), "  qseif = 0.                     ! ");
}

TEST(TxwFormat, printfFieldsRoundHalfAwayFromZero)
{
    // Width is a minimum, as with printf: 123456789.125 needs more than eight columns and prints
    // in full. Ties round away from zero (3.125 to 3.13, 0.25 to 0.3), and -0.001 at two decimals
    // prints unsigned.
    const struct
    {
        double value;
        int width;
        int decimals;
        const char *expected;
    } cases[] = {
        {0.005, 8, 5, " 0.00500"},
        {800.0, 8, 1, "   800.0"},
        {0.6, 19, 2, "               0.60"},
        {0.25, 10, 1, "       0.3"},
        {3.125, 8, 2, "    3.13"},
        {-1.25, 8, 2, "   -1.25"},
        {-3.125, 8, 2, "   -3.13"},
        {-0.001, 8, 2, "    0.00"},
        {0.0, 3, 4, "0.0000"},
        {1.0, 3, 4, "1.0000"},
        {123456789.125, 8, 2, "123456789.13"},
        {0.000003, 8, 5, " 0.00000"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(printfFixed(c.value, c.width, c.decimals), c.expected) << c.value;
    }
}

TEST(TxwFormat, generalNotationDropsTrailingZeros)
{
    EXPECT_EQ(formatGeneral(100.0), "100");
    EXPECT_EQ(formatGeneral(99.5), "99.5");
    EXPECT_EQ(formatGeneral(0.0), "0");
    EXPECT_EQ(formatGeneral(0.1), "0.1");
    EXPECT_EQ(formatGeneral(-12.25), "-12.25");
    // At most 15 significant digits with trailing zeros removed; large values use an unpadded
    // exponent, as 1e20 gives "1E20".
    EXPECT_EQ(formatGeneral(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(formatGeneral(1e20), "1E20");
}

TEST(TxwFormat, waterSegmentsRoundTiesToEvenTwice)
{
    // Both the total and the quotient round half to even: 100.5 gives 100, 101.5 gives 102, 5/2 =
    // 2.5 gives 2 and 7/2 = 3.5 gives 4. A zero or negative length gives 0.
    const struct
    {
        double total;
        double length;
        int expected;
    } cases[] = {
        {100.0, 1.0, 100}, {5.0, 2.0, 2}, {7.0, 2.0, 4},  {100.5, 1.0, 100},
        {101.5, 1.0, 102}, {0.4, 1.0, 0}, {10.0, 0.0, 0}, {10.0, -1.0, 0},
        // The total is rounded before the division: 105 / 10 = 10.5 gives 10, not 11.
        {105.4, 10.0, 10}, {94.6, 10.0, 10}, {1000.0, 1.0, 1000},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(keldar::runs::waterSegmentCount(c.total, c.length), c.expected)
            << c.total << "/" << c.length;
    }
    // A tiny segment length would mean millions of rows (or an overflow): refused with lengths.
    for (const double length : {0.999, 1e-9, 1e-300}) {
        try {
            keldar::runs::waterSegmentCount(1000.0, length);
            ADD_FAILURE() << length << " was accepted";
        } catch (const keldar::Error &error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("at most 1000 are possible")))
                << error.what();
        }
    }
    // An infinite total gives 0 instead of throwing.
    EXPECT_EQ(keldar::runs::waterSegmentCount(1e308 * 10, 1.0), 0);
}

TEST(TxwFormat, datesUseEnglishMonthsWhateverTheLocale)
{
    // Switches both Qt's default locale and the C locale to German, so a localised month name or a
    // decimal comma would show up; both are reset at the end.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(fileDate(QDate(1992, 1, 5)), "05-Jan-1992");
    EXPECT_EQ(fileDate(QDate(2003, 12, 31)), "31-Dec-2003");
    EXPECT_EQ(fileDate(QDate(1992, 3, 1)), "01-Mar-1992");
    // A null QDate prints as 30-Dec-1899.
    EXPECT_EQ(fileDate(QDate()), "30-Dec-1899");
    EXPECT_EQ(fileMonth(QDate(1992, 5, 17)), "May-1992");
    EXPECT_EQ(fileMonth(QDate()), "Dec-1899");
    EXPECT_EQ(fileDateHour(QDate(1992, 1, 5), 9), "05-Jan-1992-09");
    EXPECT_EQ(fileDateHour(QDate(1992, 1, 5), 0), "05-Jan-1992-00");
    // The formatter prints hour 24 as it is, although parseApplicationDate rejects that hour.
    EXPECT_EQ(fileDateHour(QDate(1992, 1, 5), 24), "05-Jan-1992-24");
    EXPECT_EQ(formatF(0.125, 2), "0.13");
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(saved);
}

TEST(TxwFormat, applicationDatesReadDayMonthYearAndHour)
{
    using S = ApplicationDate::Status;
    // The input is dd-mm-yyyy-hh. Impossible days such as 31 June or 29 Feb 2100 are Invalid, and
    // hours must lie in 0..23. Non-digits or too few parts give NotNumeric, and a null string
    // gives Empty.
    const ApplicationDate ok = parseApplicationDate(QStringLiteral("05-06-2003-13"));
    EXPECT_EQ(ok.status, S::Valid);
    EXPECT_EQ(ok.date, QDate(2003, 6, 5));
    EXPECT_EQ(ok.hour, 13);
    EXPECT_EQ(parseApplicationDate(QStringLiteral("29-02-2004-00")).status, S::Valid);
    EXPECT_EQ(parseApplicationDate(QStringLiteral("30-12-1899-00")).status, S::Valid);
    EXPECT_EQ(parseApplicationDate(QStringLiteral("31-06-2003-13")).status, S::Invalid);
    EXPECT_EQ(parseApplicationDate(QStringLiteral("29-02-2100-00")).status, S::Invalid);
    EXPECT_EQ(parseApplicationDate(QStringLiteral("05-06-2003-25")).status, S::Invalid);
    EXPECT_EQ(parseApplicationDate(QStringLiteral("05-06-2003-24")).status, S::Invalid);
    EXPECT_EQ(parseApplicationDate(QStringLiteral("ab-01-1992-09")).status, S::NotNumeric);
    EXPECT_EQ(parseApplicationDate(QStringLiteral("  -  -    -  ")).status, S::NotNumeric);
    EXPECT_EQ(parseApplicationDate(QStringLiteral("05-01")).status, S::NotNumeric);
    EXPECT_EQ(parseApplicationDate(QString()).status, S::Empty);
}

TEST(TxwFormat, textBecomesOneLatin1ByteForEachCharacter)
{
    // Each character becomes one Latin-1 byte. Characters outside Latin-1 become "?", a surrogate
    // pair giving a single "?", and CR, LF and tab each become a blank.
    EXPECT_EQ(fileText(QStringLiteral("Pr\u00e9")), "Pr\xe9");
    EXPECT_EQ(fileText(QStringLiteral("a\r\nb\tc")), "a  b c");
    EXPECT_EQ(fileText(QStringLiteral("\u20ac1")), "?1");
    EXPECT_EQ(fileText(QString::fromUcs4(U"x\U0001F600y")), "x?y");
    EXPECT_EQ(quotedText(QStringLiteral("it's")), "it s");
    // padTo pads or cuts to the exact width; padAtLeast and rightAlign pad but never cut.
    EXPECT_EQ(padTo("abc", 5), "abc  ");
    EXPECT_EQ(padTo("abcdef", 5), "abcde");
    EXPECT_EQ(padAtLeast("abcdef", 5), "abcdef");
    EXPECT_EQ(rightAlign("ab", 4), "  ab");
    EXPECT_EQ(rightAlign("abcde", 4), "abcde");
    // Every line, the last and empty ones included, ends with CR LF.
    EXPECT_EQ(joinCrLf({"a", "", "b "}), QByteArray("a\r\n\r\nb \r\n"));
}

} // namespace
