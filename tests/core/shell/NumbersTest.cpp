#include "core/shell/Numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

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
