#include "fileio/RunFileName.h"
#include "InputFile.h"
#include "RunSetup.h"
#include "Text.h"

#include <gtest/gtest.h>

using namespace keldar::standin;

namespace {
const std::string endLine =
    "*----END OF FILE---------------------------------------------------------------\r\n";
}

TEST(StandinInputFile, readsKeysContinuationLinesAndTablesPerSection)
{
    // The text mixes "key = value ! comment" lines, bare-number continuation lines, "* unit:"
    // comment lines, the "3*0." repeat form, tables made of a header line of column names followed
    // by rows, and a Fortran "D" exponent.
    const std::string text =
        "*   Section 1: Run characteristics\r\n"
        "  prname  = 'My project'          ! Name of project (max 25 pos) \r\n"
        "  iwbsy       = 2,5                ! unit: -\r\n"
        "*   Section 2: Definition of water layer and sediment\r\n"
        "  lesedit = 10.00                ! unit: m\r\n"
        "            10.00\r\n"
        "            5.00\r\n"
        "* unit:    m\r\n"
        "  castwl  = 3*0.                 ! unit: g/m^3\r\n"
        "  bdwb                por                 tor                 raomwb\r\n"
        "   800.0                0.60                0.60               0.090\r\n"
        "  1000.0                0.50                0.60               0.050\r\n"
        "* unit: kg/m^3           -                   -                   -\r\n"
        "*   Section 4: Pesticide loadings\r\n"
        "  chatldsd          applot      mldsd\r\n"
        " '05-Jan-1992-09'     1000.0      0.200\r\n"
        "  Qbasewc = 1.5D+01\r\n" +
        endLine;
    const InputFile input = InputFile::parse(text, "test.txw");
    EXPECT_EQ(input.text(1, "prname"), "My project");
    EXPECT_EQ(input.numbers(1, "iwbsy"), (std::vector<double>{2, 5}));
    // The two bare lines after lesedit append to its values, so 10.00, 10.00 and 5.00 give three
    // numbers.
    EXPECT_EQ(input.numbers(2, "lesedit"), (std::vector<double>{10, 10, 5}));
    // "3*0." is a repeat count: three zeros.
    EXPECT_EQ(input.numbers(2, "castwl"), (std::vector<double>{0, 0, 0}));
    // The key is written Qbasewc but is found as QBASEWC, and 1.5D+01 reads as 1.5 x 10^1 = 15.
    EXPECT_DOUBLE_EQ(input.number(4, "QBASEWC"), 15.0);
    EXPECT_FALSE(input.has(1, "lesedit")); // keys belong to their section

    // A table is found by the name of its first column; its rows keep the cell text unconverted.
    const TableEntry *layers = input.table(2, "bdwb");
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->columns, (std::vector<std::string>{"bdwb", "por", "tor", "raomwb"}));
    ASSERT_EQ(layers->rows.size(), 2U);
    EXPECT_EQ(layers->rows[1][0], "1000.0");
    const TableEntry *events = input.table(4, "chatldsd");
    ASSERT_NE(events, nullptr);
    ASSERT_EQ(events->rows.size(), 1U);
    // The quotes around the date cell are stripped.
    EXPECT_EQ(events->rows[0][0], "05-Jan-1992-09");
}

TEST(StandinInputFile, reportsMissingAndMalformedValues)
{
    const InputFile input = InputFile::parse("*   Section 5: Substance properties\r\n"
                                             "  dt50wl = abc                    ! unit: d\r\n" +
                                                 endLine,
                                             "test.txw");
    try {
        input.number(5, "dt50wl");
        FAIL() << "a non-numeric value must be refused";
    } catch (const InputError &e) {
        // The message names the bad value, its key and its section.
        EXPECT_NE(std::string(e.what()).find("'abc' of key 'dt50wl' in section 5"), std::string::npos)
            << e.what();
    }
    // Asking for a key the section lacks throws as well.
    EXPECT_THROW(input.number(5, "dt50wb"), InputError);
    EXPECT_THROW(InputFile::parse("  dt50wl = 1.\r\n", "cut.txw"), InputError); // no end line
}

TEST(StandinText, formatsAndParsesModelDates)
{
    const auto hour = parseFileDate("'05-Jan-1981-13'", true);
    ASSERT_TRUE(hour.has_value());
    EXPECT_EQ(timeStamp(*hour), "05-Jan-1981-13h00");
    // 13h00 plus 11 hours is 06-Jan 00h00; 54 more days run through the 26 days left in January
    // and the 28 of February 1981 to 01-Mar.
    EXPECT_EQ(timeStamp(*hour + 11 + 24 * 54), "01-Mar-1981-00h00");
    EXPECT_EQ(dateText(*parseFileDate("29-Feb-1992", false)), "29-Feb-1992");
    // 1991 is no leap year, so 29 February is refused.
    EXPECT_FALSE(parseFileDate("29-Feb-1991", false).has_value());
    // Hours run from 00 to 23; 24 is refused.
    EXPECT_FALSE(parseFileDate("05-Jan-1981-24", true).has_value());
    EXPECT_EQ(scientific(0.0015, 4), "1.5000E-03");
    // "12" is padded with zeros to nine characters, while an id that already has nine characters
    // comes back unchanged.
    EXPECT_EQ(keldar::fileio::paddedRunId("12"), "000000012");
    EXPECT_EQ(keldar::fileio::paddedRunId("00001d_pa"), "00001d_pa");
}
