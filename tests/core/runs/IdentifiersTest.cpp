/*
 * Checks the helpers that choose free identifiers: copy codes, numbered codes, run ids,
 * application numbers, and the metabolite index taken from a run id.
 */
#include "core/runs/Identifiers.h"

#include <gtest/gtest.h>

using namespace keldar::runs;

// Taken codes are compared case-sensitively: "C_2_FOCUS_POND" does not block counter 2, so c_1 and
// c_3 leave c_2. The counter goes in front of the code ("1D1" is taken, giving "2D1") and takes
// the place of a run id's first digit ("200000012"). Once 1..9 are all taken, 10 gives the
// ten-character "1000000012".
TEST(Identifiers, copyCodesTakeTheFirstFreeCounter)
{
    const QStringList taken = {QStringLiteral("c_1_FOCUS_POND"), QStringLiteral("c_3_FOCUS_POND"),
                               QStringLiteral("1D1"), QStringLiteral("100000012"),
                               QStringLiteral("C_2_FOCUS_POND")};
    EXPECT_EQ(UniqueCopyCode(taken, QStringLiteral("FOCUS_POND")),
              QStringLiteral("c_2_FOCUS_POND"));
    EXPECT_EQ(UniqueNumberedCode(taken, QStringLiteral("D1")), QStringLiteral("2D1"));
    EXPECT_EQ(UniqueRunId(taken, QStringLiteral("000000012")), QStringLiteral("200000012"));
    QStringList nine;
    for (int n = 1; n <= 9; ++n) {
        nine << QString::number(n) + QStringLiteral("00000012");
    }
    EXPECT_EQ(UniqueRunId(nine, QStringLiteral("000000012")), QStringLiteral("1000000012"));
    EXPECT_EQ(newRunId(12), QStringLiteral("000000012"));
}

// The result is the smallest positive number not in the list, whatever the list's order.
TEST(Identifiers, applicationNumberIsTheSmallestFreeOne)
{
    EXPECT_EQ(nextApplicationNumber({}), 1);
    EXPECT_EQ(nextApplicationNumber({1, 2, 3}), 4);
    EXPECT_EQ(nextApplicationNumber({1, 3}), 2);
    EXPECT_EQ(nextApplicationNumber({2, 1}), 3); // never a number already taken
    EXPECT_EQ(nextApplicationNumber({3, 1}), 2);
}

// A "_pa" id gives 0 and "_mN" gives N, with the letter matched in any case. When the callback
// reports that 00001d_m1 exists in the same waterbody, the m1 run of 00002d gets 2 instead of 1.
TEST(Identifiers, metaboliteOfAFocusRun)
{
    const QString ditch = QStringLiteral("FOCUS_Ditch");
    const auto exists = [&](const QString &runId, const QString &wb) {
        return runId == QLatin1String("00001d_m1") && wb == ditch;
    };
    const auto none = [](const QString &, const QString &) { return false; };
    EXPECT_EQ(metaboliteIndex(QStringLiteral("00002d_pa"), QStringLiteral("D1"), ditch, exists), 0);
    EXPECT_EQ(metaboliteIndex(QStringLiteral("00002d_m1"), QStringLiteral("D1"), ditch, exists), 2);
    EXPECT_EQ(metaboliteIndex(QStringLiteral("00002d_m1"), QStringLiteral("D1"), ditch, none), 1);
    EXPECT_EQ(metaboliteIndex(QStringLiteral("00003s_m2"), QStringLiteral("R1"),
                              QStringLiteral("FOCUS_Stream"), none),
              2);
    EXPECT_EQ(metaboliteIndex(QStringLiteral("00003s_M1"), QStringLiteral("r1"),
                              QStringLiteral("FOCUS_Stream"), none),
              1);
}
