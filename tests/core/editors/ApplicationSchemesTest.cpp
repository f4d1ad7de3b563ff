/*
 * Checks the pure helpers behind the application scheme and spray drift editors. They cover which
 * route combo index a run selects, which runoff fields and lateral entry filters belong to each
 * route item, and how a scheme code text becomes an integer or an error. They also cover which
 * event field is reported empty first, when the event date is shown, and how a typed application
 * date is laid out. Each test drives one free function through a table of cases, so the tables
 * also pin down the route indices and the exact user texts.
 */
#include "core/editors/ApplicationSchemes.h"

#include <gtest/gtest.h>

using namespace keldar::editors;

TEST(ApplicationSchemeRoute, followsTheFileOfAnUnlockedRunElseTheLocationAndModel)
{
    struct Case
    {
        bool locked;
        const char *file;
        const char *type;
        int model;
        int current;
        int expected;
    };
    // For an unlocked run the file's extension decides, in any case, even against the type: ".P2T"
    // gives the PRZM runoff item under DRAINAGE. With no usable file, or when locked, the type in
    // any case plus the model decide: runoff 1 gives TARVE, runoff 2 PRZM, drainage 1 TARVE,
    // drainage 2 Macro. Model 0 or 3 gives no route. An unknown or empty type keeps the current
    // index, as the last two rows return 2 and 3.
    const Case cases[] = {
        {false, "a.P2T", "DRAINAGE", 1, 0, routeRunoffPrzm},
        {false, "/data/a.m2t", "RUNOFF", 1, 0, routeDrainageMacro},
        {false, "", "RUNOFF", 2, 0, routeRunoffPrzm},
        {false, "", "runoff", 1, 4, routeRunoffTarve},
        {true, "a.p2t", "drainage", 1, 3, routeDrainageTarve},
        {true, "a.p2t", "DRAINAGE", 2, 3, routeDrainageMacro},
        {false, "", "DRAINAGE", 3, 1, routeNone},
        {false, "a.txt", "RUNOFF", 0, 1, routeNone},
        {false, "", "OTHER", 2, 2, 2},
        {true, "a.m2t", "", 2, 3, 3},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(routeComboIndex(c.locked, QString::fromLatin1(c.file),
                                  QString::fromLatin1(c.type), c.model, c.current),
                  c.expected)
            << c.file << " " << c.type << " " << c.model;
    }
    // The combo holds five items; index 0 is drainage TARVE, 3 is runoff PRZM and 4 is the empty
    // choice.
    ASSERT_EQ(routeItems().size(), 5U);
    EXPECT_EQ(routeItems()[0], QStringLiteral("Drainage TARVE (not implemented yet)"));
    EXPECT_EQ(routeItems()[3], QStringLiteral("Runoff PRZM"));
    EXPECT_EQ(routeItems()[4], QStringLiteral("(none)"));
}

TEST(ApplicationSchemeRoute, enablesTheRunoffFieldsAndChoosesTheFileFilter)
{
    // Only items 2 and 3 enable the runoff fields.
    const bool runoff[] = {false, false, true, true, false};
    for (int item = 0; item < 5; ++item) {
        EXPECT_EQ(runoffFieldsEnabled(item), runoff[item]) << item;
    }
    // Items 1 and 3 have their own extension, used both in the filter text and as the default
    // suffix.
    EXPECT_EQ(latEntryFilterFor(1).filter, QStringLiteral("Macro (*.m2t)"));
    EXPECT_EQ(latEntryFilterFor(1).defaultSuffix, QStringLiteral("m2t"));
    EXPECT_EQ(latEntryFilterFor(3).filter, QStringLiteral("Przm (*.p2t)"));
    EXPECT_EQ(latEntryFilterFor(3).defaultSuffix, QStringLiteral("p2t"));
    // Items 0, 2 and 4 fall back to the TARVE filter with no default suffix, so a typed name keeps
    // whatever extension it has.
    for (int item : {0, 2, 4}) {
        EXPECT_EQ(latEntryFilterFor(item).filter, QStringLiteral("Tarve (*.*)")) << item;
        EXPECT_TRUE(latEntryFilterFor(item).defaultSuffix.isEmpty()) << item;
    }
    // Four filters in all, with the all-files filter last.
    ASSERT_EQ(latEntryFilters().size(), 4U);
    EXPECT_EQ(latEntryFilters()[3], QStringLiteral("All files (*.*)"));
}

TEST(ApplicationSchemeCode, takesWholeNumbersOnly)
{
    EXPECT_EQ(parseSchemeCode(QStringLiteral("6")).value, 6);
    // Surrounding spaces are trimmed and a sign is accepted.
    EXPECT_EQ(parseSchemeCode(QStringLiteral(" -12 ")).value, -12);
    // The largest int is accepted while 2147483648, one more, is refused, so the value range is
    // that of int.
    EXPECT_EQ(parseSchemeCode(QStringLiteral("2147483647")).value, 2147483647);
    // Decimals, exponents, trailing letters and an empty text are all refused with the same
    // message.
    for (const char *bad : {"abc", "", "1.5", "2147483648", "12a", "1e3"}) {
        const SchemeCode code = parseSchemeCode(QString::fromLatin1(bad));
        // On failure the value is empty, and the error quotes the text exactly as typed.
        EXPECT_FALSE(code.value) << bad;
        EXPECT_EQ(code.error,
                  QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(bad)));
    }
}

TEST(SprayDriftEventCheck, findsTheFirstEmptyShownFieldInEventOrder)
{
    const QVariant none;
    // Builds an event from its number and the four checked values in event order: rate, date,
    // percentage, drift.
    const auto event = [](int nr, QVariant rate, QVariant date, QVariant perc, QVariant drift) {
        return EventValues{nr, {nr, rate, date, perc, drift}};
    };
    EXPECT_FALSE(firstEmptyField({}));
    // A zero rate, percentage or drift counts as filled.
    EXPECT_FALSE(firstEmptyField({event(1, 0.5, QStringLiteral("15-04-1992-09"), 0.0, 0.0)}))
        << "zero is a value";
    // The second event's date is only the input mask, so it counts as empty. Its empty percentage
    // and drift come later in field order, and the third event is never reached.
    const auto found = firstEmptyField(
        {event(1, 0.5, QStringLiteral("15-04-1992-09"), 1.0, 0.5),
         event(2, 0.5, QStringLiteral("__-__-____-__"), none, none),
         event(3, none, QString(), 1.0, 0.5)});
    ASSERT_TRUE(found);
    // The first member is the event's zero-based position in the list, 1 for the second event, not
    // its nr 2.
    EXPECT_EQ(found->first, 1);
    EXPECT_EQ(found->second, QStringLiteral("DateOfApplication"));
    // A drift given as a single space also counts as empty.
    const auto drift =
        firstEmptyField({event(4, 0.5, QStringLiteral("15-04-1992-09"), 1.0, QStringLiteral(" "))});
    ASSERT_TRUE(drift);
    EXPECT_EQ(drift->second, QStringLiteral("DriftDeposition"));
    // The message takes the event nr as text and separates lines with "\n\r".
    EXPECT_EQ(emptyFieldMessage(QStringLiteral("2"), QStringLiteral("DriftDeposition")),
              QStringLiteral("Spray drift event nr : 2\n\rhas an empty field   : DriftDeposition"
                             "\n\r\n\rpress OK to change, Cancel to exit spray drift events"));
}

TEST(SprayDriftEventDate, isReadFromTheLateralEntryFileOfALockedRun)
{
    struct Case
    {
        bool locked;
        int model;
        const char *type;
        bool shown;
        const char *text;
    };
    // The date is hidden only for a locked run with model 2 and a drainage or runoff type in any
    // case. The replacing text then names the m2t file for drainage and the p2t file for runoff.
    // Every other combination shows the date with no text.
    const Case cases[] = {
        {true, 2, "DRAINAGE", false, "read from m2t file"},
        {true, 2, "runoff", false, "read from p2t file"},
        {true, 1, "DRAINAGE", true, ""},
        {false, 2, "RUNOFF", true, ""},
        {true, 2, "OTHER", true, ""},
    };
    for (const Case &c : cases) {
        const EventDateDisplay display = eventDateDisplay(c.locked, c.model, QString::fromLatin1(c.type));
        EXPECT_EQ(display.showDate, c.shown) << c.type;
        EXPECT_EQ(display.noDateText, QString::fromLatin1(c.text)) << c.type;
    }
    EXPECT_EQ(focusDepositionHint(),
              QStringLiteral("For FOCUS stream runs the spray drift deposition has been\n\r "
                             "multiplied with a factor 1.2 (FOCUS-SWS definition)"));
}

TEST(ApplicationDateTyped, theUsualFormsAreLaidOutAsStoredAndTheRestStaysAsTyped)
{
    // Ten digits are read as day, month, year and hour, and eight digits get hour 00. One-digit
    // days and months are padded, and '.', '/', '-' and spaces all work as separators. Forms with
    // a two-digit year, missing digits or words stay exactly as typed.
    const std::pair<const char *, const char *> cases[] = {
        {"0501199210", "05-01-1992-10"},  {"05011992", "05-01-1992-00"},
        {"5-1-1992", "05-01-1992-00"},    {"05.01.1992 10", "05-01-1992-10"},
        {"5/1/1992-9", "05-01-1992-09"},  {" 05-01-1992-10 ", "05-01-1992-10"},
        {"05-01-1992-10", "05-01-1992-10"}, {"501199", "501199"},
        {"5 januari", "5 januari"},       {"05-01-92", "05-01-92"},
        {"", ""},
    };
    for (const auto &[typed, stored] : cases) {
        EXPECT_EQ(normalizedApplicationDate(QString::fromLatin1(typed)), QString::fromLatin1(stored))
            << typed;
    }
}
