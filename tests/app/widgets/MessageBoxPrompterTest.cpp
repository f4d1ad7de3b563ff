/*
 * Tests the free helpers behind MessageBoxPrompter, which map message kinds to icons and buttons
 * to standard buttons and back, normalise line breaks and pick the answer for a closed box. It
 * then tests ask on real QMessageBoxes. Each ask test registers a handler with onNextMessageBox or
 * onNextModal before calling ask, because ask blocks in a modal box until that handler answers it.
 */
#include "app/widgets/MessageBoxPrompter.h"

#include "WidgetHelpers.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using keldar::Button;
using keldar::MessageKind;
using namespace keldar::app;

TEST(MessageBoxPrompter, mapsEveryKindToItsIcon)
{
    EXPECT_EQ(iconOf(MessageKind::Plain), QMessageBox::NoIcon);
    EXPECT_EQ(iconOf(MessageKind::Information), QMessageBox::Information);
    EXPECT_EQ(iconOf(MessageKind::Warning), QMessageBox::Warning);
    EXPECT_EQ(iconOf(MessageKind::Error), QMessageBox::Critical);
    EXPECT_EQ(iconOf(MessageKind::Confirmation), QMessageBox::Question);
}

TEST(MessageBoxPrompter, mapsButtonsBothWays)
{
    // Each of these seven buttons must survive the round trip to a standard button and back.
    for (const Button b : {Button::Ok, Button::Cancel, Button::Yes, Button::No, Button::Abort,
                           Button::Retry, Button::Ignore}) {
        const QMessageBox::StandardButton standard = standardButtonOf(b);
        EXPECT_NE(standard, QMessageBox::NoButton);
        EXPECT_EQ(buttonOf(standard), b);
    }
    // A standard button with no counterpart yields an empty optional.
    EXPECT_EQ(buttonOf(QMessageBox::Save), std::nullopt);
}

TEST(MessageBoxPrompter, showsBothLineBreakOrdersAsOneBreak)
{
    // Both '\n\r' and '\r\n' collapse to one '\n'; a doubled '\r\n\r\n' keeps its two breaks.
    EXPECT_EQ(displayText(QStringLiteral("Project is not correct \n\rit will not open")),
              QStringLiteral("Project is not correct \nit will not open"));
    EXPECT_EQ(displayText(QStringLiteral("a\r\nb\r\n\r\nc")), QStringLiteral("a\nb\n\nc"));
}

TEST(MessageBoxPrompter, closingTheBoxAnswersCancelThenNoThenTheDefault)
{
    // Cancel wins when offered and No comes next; only when neither is offered does the default
    // answer, as with the lone Ok.
    EXPECT_EQ(closeAnswer({Button::Yes, Button::No, Button::Cancel}, Button::Yes), Button::Cancel);
    EXPECT_EQ(closeAnswer({Button::Yes, Button::No}, Button::Yes), Button::No);
    EXPECT_EQ(closeAnswer({Button::Ok}, Button::Ok), Button::Ok);
}

TEST(MessageBoxPrompter, showsTheButtonsAskedForWithTheDefaultAndReturnsTheOnePressed)
{
    QString seenText;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons seenButtons;
    QMessageBox::StandardButton seenDefault = QMessageBox::NoButton;
    keldar::test::onNextMessageBox([&](QMessageBox &box) {
        seenText = box.text();
        seenIcon = box.icon();
        seenButtons = box.standardButtons();
        // Reads the default through standardButton so it can be compared with QMessageBox::Yes.
        seenDefault = box.standardButton(box.defaultButton());
        box.button(QMessageBox::No)->click();
    });
    MessageBoxPrompter prompter;
    const Button answer =
        prompter.ask(MessageKind::Confirmation, QStringLiteral("Save changes?\r\nReally?"),
                     {Button::Yes, Button::No, Button::Cancel}, Button::Yes);
    EXPECT_EQ(answer, Button::No);
    // The '\r\n' in the question reaches the box as '\n'.
    EXPECT_EQ(seenText, QStringLiteral("Save changes?\nReally?"));
    EXPECT_EQ(seenIcon, QMessageBox::Question);
    EXPECT_EQ(seenButtons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(seenDefault, QMessageBox::Yes);
}

TEST(MessageBoxPrompter, enterPressesTheDefaultButton)
{
    // Return presses the default button, Cancel here, even though Ok is listed first.
    keldar::test::onNextMessageBox([](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Return); });
    MessageBoxPrompter prompter;
    EXPECT_EQ(prompter.ask(MessageKind::Warning, QStringLiteral("Go on?"),
                           {Button::Ok, Button::Cancel}, Button::Cancel),
              Button::Cancel);
}

TEST(MessageBoxPrompter, escapeAnswersCancel)
{
    // reject stands for Escape or closing the box; Cancel is offered, so it is the answer.
    keldar::test::onNextMessageBox([](QMessageBox &box) { box.reject(); });
    MessageBoxPrompter prompter;
    EXPECT_EQ(prompter.ask(MessageKind::Confirmation, QStringLiteral("Delete record ?"),
                           {Button::Yes, Button::No, Button::Cancel}, Button::Yes),
              Button::Cancel);
}

TEST(MessageBoxPrompter, aBoxAlwaysHasAParentWindowWhileOneIsShown)
{
    // No window is active (the program is in the background): the box still opens over the
    // shown window instead of being a window of its own.
    QWidget window;
    window.setObjectName(QStringLiteral("shownWindow"));
    window.show();
    QWidget *parent = nullptr;
    // Catches the box at the moment it becomes modal, so its parent can be read before it is
    // rejected.
    keldar::test::onNextModal<QMessageBox>([&parent](QMessageBox &box) {
        parent = box.parentWidget();
        box.reject();
    });
    MessageBoxPrompter prompter;
    prompter.ask(keldar::MessageKind::Confirmation, QStringLiteral("Return to Projects ?"),
                 {keldar::Button::Yes, keldar::Button::No}, keldar::Button::Yes);
    // The box is parented to the shown window even though no window is active.
    EXPECT_EQ(parent, &window);
}
