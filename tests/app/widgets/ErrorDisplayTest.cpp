/*
 * Tests runGuarded, which runs an action, turns anything it throws into at most one message, and
 * returns whether the action ended without throwing. One overload takes a prompter; the other
 * takes a window and shows a QMessageBox unless setErrorPrompterForTests has installed a
 * replacement prompter.
 */
#include "app/widgets/ErrorDisplay.h"

#include "WidgetHelpers.h"
#include "support/ScriptedPrompter.h"

#include <QMessageBox>
#include <gtest/gtest.h>

using keldar::MessageKind;
using namespace keldar::app;

TEST(RunGuarded, swallowsASilentAbortWithoutAMessage)
{
    keldar::test::ScriptedPrompter prompter;
    // Aborted counts as failure yet shows nothing.
    const bool ok = runGuarded(prompter, [] { throw keldar::Aborted(); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(prompter.shown.empty());
}

TEST(RunGuarded, showsOneMessageForAnError)
{
    keldar::test::ScriptedPrompter prompter;
    const bool ok = runGuarded(prompter, [] {
        throw keldar::IoError(QStringLiteral("Cannot open the file."), QStringLiteral("/x/a.txt"));
    });
    EXPECT_FALSE(ok);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].kind, MessageKind::Plain);
    // The message and the file path are joined by a newline, with only an Ok button offered.
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("Cannot open the file.\n/x/a.txt"));
    EXPECT_EQ(prompter.shown[0].buttons, std::vector<keldar::Button>{keldar::Button::Ok});
}

TEST(RunGuarded, returnsTrueWhenTheActionEnds)
{
    keldar::test::ScriptedPrompter prompter;
    int calls = 0;
    EXPECT_TRUE(runGuarded(prompter, [&] { ++calls; }));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(prompter.shown.empty());
}

TEST(RunGuarded, listsTheMessagesOfADatabaseErrorInAnErrorBox)
{
    keldar::test::ScriptedPrompter prompter;
    runGuarded(prompter, [] {
        // Of the four lines, the expected text keeps only the constraint line and the last line
        // cut to 'Too few parameters'; the generic first line and 'Table' are dropped.
        throw keldar::DbError(QStringLiteral(
            "General SQL error.\nUNIQUE constraint failed: Locations.LocationCode\nTable\n"
            "Too few parameters. Enter a value"));
    });
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(
        prompter.shown[0].text,
        QStringLiteral("UNIQUE constraint failed: Locations.LocationCode\nToo few parameters"));
}

TEST(RunGuarded, catchesErrorsThatAreNotOurs)
{
    keldar::test::ScriptedPrompter prompter;
    // An exception outside the keldar error types is still caught, and its what() text becomes the
    // message.
    EXPECT_FALSE(runGuarded(prompter, [] { throw std::runtime_error("boom"); }));
    ASSERT_EQ(prompter.texts(), std::vector<QString>{QStringLiteral("boom")});
}

TEST(RunGuarded, overAWindowShowsTheErrorInAMessageBox)
{
    QString seen;
    QMessageBox::Icon icon = QMessageBox::Critical;
    // The handler reads the next box's text and icon, then accepts it so the modal box does not
    // block the test.
    keldar::test::onNextMessageBox([&](QMessageBox &box) {
        seen = box.text();
        icon = box.icon();
        box.accept();
    });
    QWidget window;
    EXPECT_FALSE(runGuarded(&window, [] { throw keldar::Error(QStringLiteral("Illegal value")); }));
    EXPECT_EQ(seen, QStringLiteral("Illegal value"));
    // A plain Error is shown without an icon.
    EXPECT_EQ(icon, QMessageBox::NoIcon);
}

TEST(RunGuarded, overAWindowUsesTheReplacementPrompterOfTests)
{
    keldar::test::ScriptedPrompter prompter;
    setErrorPrompterForTests(&prompter);
    QWidget window;
    EXPECT_FALSE(runGuarded(&window, [] { throw keldar::Aborted(); }));
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_FALSE(runGuarded(&window, [] { throw keldar::Error(QStringLiteral("Illegal value")); }));
    // The global replacement is reset before the last assertion, so a failed expectation cannot
    // leave it installed for later tests.
    setErrorPrompterForTests(nullptr);
    EXPECT_EQ(prompter.texts(), std::vector<QString>{QStringLiteral("Illegal value")});
}
