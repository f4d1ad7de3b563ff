#include "core/shell/Numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace keldar::shell;

TEST(Numbers, parsesWholeTokensOnly)
{
    struct Case
    {
        const char *text;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"1", 1.0},          {"-0.5", -0.5},   {"+2.", 2.0},       {".5", 0.5},
        {"1.2E-03", 1.2e-3}, {"-1e+2", -100.}, {"", std::nullopt}, {"1,5", std::nullopt},
        {"1.5x", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt},
        {"-inf", std::nullopt}, {"+-1", std::nullopt}, {"-", std::nullopt}, {" 1", std::nullopt},
        {"1e400", std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(parseDouble(std::string_view(c.text)), c.expected) << c.text;
    }
}

TEST(Numbers, integersRejectFractionsAndJunk)
{
    EXPECT_EQ(parseInteger("42"), 42);
    EXPECT_EQ(parseInteger("-7"), -7);
    EXPECT_EQ(parseInteger("+7"), 7);
    EXPECT_EQ(parseInteger("4.2"), std::nullopt);
    EXPECT_EQ(parseInteger(""), std::nullopt);
    EXPECT_EQ(parseInteger("99999999999999999999"), std::nullopt);
}

TEST(Numbers, formatsIgnoreTheLocale)
{
    // A comma-decimal locale must not leak into any text we write. The locale may be missing on
    // a machine; then the C locale still shows the formatter is right.
    const char *previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(formatShortest(0.1), "0.1");
    EXPECT_EQ(formatShortest(150.0), "150");
    EXPECT_EQ(formatFixed(2.5, 2), "2.50");
    EXPECT_EQ(formatFixed(-0.001, 2), "0.00");
    EXPECT_EQ(formatScientific(0.0015, 2), "1.50E-03");
    EXPECT_EQ(formatScientific(-12345.0, 3), "-1.234E+04");
    EXPECT_EQ(parseDouble(std::string_view("0.25")), 0.25);
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(Numbers, roundToDecimalsTruncatesAfterAddingAHalf)
{
    EXPECT_DOUBLE_EQ(RoundToDecimals(2.3456, 2), 2.35);
    EXPECT_DOUBLE_EQ(RoundToDecimals(-2.3456, 2), -2.34);
    EXPECT_DOUBLE_EQ(RoundToDecimals(2.5, 0), 3.0);
    EXPECT_DOUBLE_EQ(RoundToDecimals(-2.5, 0), -2.0);
    EXPECT_DOUBLE_EQ(RoundToDecimals(-2.7, 0), -2.0);
    EXPECT_DOUBLE_EQ(RoundToDecimals(1234.5678, 3), 1234.568);
}

// The quick shortest form against the standard library's, on the numbers model files hold
// (few digits, any power of ten), on whole numbers around 2^53 and on random bit patterns.
TEST(Numbers, shortestFormIsTheStandardLibrarysToTheLastCharacter)
{
    std::vector<double> values = {0.0,     -0.0,   1.0,    -1.0,   0.1,     0.5,     1e-7,
                                  1e-5,    1e-4,   0.001,  100.0,  1e15,    1e16,    1e21,
                                  1e22,    1e23,   1e-22,  1e-23,  123456789012345.0,
                                  1234567890123456.0,  9007199254740992.0, 9007199254740993.0,
                                  99999999999999900000.0, 1234500000.0, 4.94e-324, 1.7976931348623157e308,
                                  std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::min(), 0.30000000000000004};
    std::mt19937_64 random(11);
    for (int i = 0; i < 200000; ++i) {
        // A decimal of 1 to 17 digits at a power of ten from -40 to 40, read as the files are.
        const int digits = 1 + int(random() % 17);
        std::string text = random() % 2 ? "-" : "";
        for (int d = 0; d < digits; ++d) {
            text += char('0' + random() % 10);
        }
        text += "e" + std::to_string(int(random() % 81) - 40);
        values.push_back(std::strtod(text.c_str(), nullptr));
        // Any double at all.
        const std::uint64_t bits = random();
        double any = 0;
        std::memcpy(&any, &bits, sizeof any);
        values.push_back(any);
        // Whole numbers and near-whole products around where fixed and scientific forms tie.
        values.push_back(double(random() % 100000) * std::pow(10.0, int(random() % 25)));
        values.push_back(double(random() >> 11) / 1024.0);
    }
    for (const double value : values) {
        char expected[64];
        char mine[64];
        const char *expectedEnd = std::to_chars(expected, expected + 64, value).ptr;
        const char *mineEnd = keldar::shell::writeShortest(static_cast<char *>(mine), value);
        ASSERT_EQ(std::string(static_cast<const char *>(mine), mineEnd),
                  std::string(static_cast<const char *>(expected), expectedEnd));
    }
}
