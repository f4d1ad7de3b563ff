/*
 * Checks the splash and about windows and the gradient they paint. The gradient is drawn in bands
 * from black to blue, scaled by a colour factor. The splash holds a busy cursor while shown, stays
 * up at least minimumShowMs and gets out of the way of an error box. The about window shows
 * version texts, hides its picture and darkens for good when clicked, and opens only web links.
 */
#include "WidgetHelpers.h"
#include "app/shell/AboutWindow.h"
#include "app/shell/Gradient.h"
#include "app/shell/SplashWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace keldar::app;
using keldar::test::child;

TEST(Gradient, bandsCoverTheHeightAndRunFromBlackToBlue)
{
    // The three heights match one band per 256 rows rounded up: 405 / 256 is about 1.58, giving 2,
    // while 256 needs only 1.
    EXPECT_EQ(gradientBandHeight(405), 2);
    EXPECT_EQ(gradientBandHeight(256), 1);
    EXPECT_EQ(gradientBandHeight(257), 2);
    EXPECT_EQ(gradientBandColour(0, 1.0), QColor(0, 0, 0));
    EXPECT_EQ(gradientBandColour(202, 1.0), QColor(0, 0, 202));
    EXPECT_EQ(gradientBandColour(255, 1.0), QColor(0, 0, 255));
    // The factor scales the blue channel: 255 × 0.11 = 28.05, kept as 28.
    EXPECT_EQ(gradientBandColour(255, 0.11), QColor(0, 0, 28));
}

TEST(SplashWindow, showsTheVersionAndStaysAtLeastOneSecond)
{
    SplashWindow splash(QStringLiteral("Keldar Gui 2.4.2"), QStringLiteral("Made by us."));
    EXPECT_EQ(splash.size(), QSize(387, 405));
    EXPECT_EQ(child<QLabel>(splash, QStringLiteral("lblVersion"))->text(),
              QStringLiteral("Keldar Gui 2.4.2"));
    EXPECT_EQ(child<QLabel>(splash, QStringLiteral("lblNotice"))->text(),
              QStringLiteral("Made by us."));
    // The timer is not running until showAndWait starts it.
    EXPECT_FALSE(child<QTimer>(splash, QStringLiteral("Timer1"))->isActive());

    QElapsedTimer clock;
    clock.start();
    splash.showAndWait();
    EXPECT_GE(clock.elapsed(), SplashWindow::minimumShowMs);
    EXPECT_TRUE(splash.isVisible());
    // showAndWait returns with the splash still up and the wait cursor still set.
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

    keldar::test::saveScreenshot(splash, QStringLiteral("splash"));
    const QImage image = splash.grab().toImage();
    EXPECT_EQ(image.pixelColor(2, 0), QColor(0, 0, 0));
    // The splash is 405 rows high, so with bands of 2 rows the last row, 404, lies in band 202 and
    // is blue 202; row 0 is band 0, black.
    EXPECT_EQ(image.pixelColor(2, 404), QColor(0, 0, 202));
}

TEST(SplashWindow, givesTheCursorBackWhenItCloses)
{
    // Checks only whether an override cursor is set, so a cursor left by an earlier test does not
    // matter.
    const int before = QApplication::overrideCursor() == nullptr ? 0 : 1;
    {
        SplashWindow splash(QStringLiteral("v"), QStringLiteral("n"));
        splash.showAndWait();
    }
    EXPECT_EQ(QApplication::overrideCursor() == nullptr ? 0 : 1, before);
}

TEST(AboutWindow, showsTheVersionTexts)
{
    AboutWindow about({QStringLiteral("Keldar Gui 2.4.2"), QStringLiteral("Keldar 2.1.1.F1"),
                       QStringLiteral("Made by us.")});
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Keldar"));
    EXPECT_EQ(about.size(), QSize(456, 319));
    EXPECT_EQ(child<QLabel>(about, QStringLiteral("lblProduktnaam"))->text(),
              QStringLiteral("Keldar"));
    EXPECT_EQ(child<QLabel>(about, QStringLiteral("lblProduktVersie"))->text(),
              QStringLiteral("Version: Keldar Gui 2.4.2"));
    EXPECT_EQ(child<QLabel>(about, QStringLiteral("lblModelVersie"))->text(),
              QStringLiteral("Model  : Keldar 2.1.1.F1"));
    EXPECT_EQ(child<QPushButton>(about, QStringLiteral("btnOk"))->text(), QStringLiteral("&OK"));
}

TEST(AboutWindow, clickingThePictureHidesItAndDarkensTheBackgroundForGood)
{
    AboutWindow about({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    about.show();
    QLabel *product = child<QLabel>(about, QStringLiteral("imgProduct"));
    QWidget *background = child<QWidget>(about, QStringLiteral("imgBackground"));
    ASSERT_TRUE(product->isVisible());
    keldar::test::saveScreenshot(about, QStringLiteral("about"));
    const QColor bottomBefore =
        background->grab().toImage().pixelColor(2, background->height() - 1);

    QTest::mouseClick(product, Qt::LeftButton);
    EXPECT_FALSE(product->isVisible());
    // 0.11 is the factor whose effect the band colour test shows: full blue drops to 28.
    EXPECT_DOUBLE_EQ(about.colourFactor(), 0.11);
    const QColor bottomAfter = background->grab().toImage().pixelColor(2, background->height() - 1);
    // The bottom row is the bluest, so it shows the darkening most clearly.
    EXPECT_LT(bottomAfter.blue(), bottomBefore.blue());

    // Clicking the background brings the picture back but leaves the factor as it is.
    QTest::mouseClick(background, Qt::LeftButton);
    EXPECT_TRUE(product->isVisible());
    EXPECT_DOUBLE_EQ(about.colourFactor(), 0.11);
}

TEST(AboutWindow, opensOnlyWebAddresses)
{
    EXPECT_TRUE(isOpenableLink(QUrl(QStringLiteral("https://keldar.example.org"))));
    EXPECT_TRUE(isOpenableLink(QUrl(QStringLiteral("http://keldar.example.org/x"))));
    // Schemes other than http and https are refused, including local files and script URLs.
    EXPECT_FALSE(isOpenableLink(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(isOpenableLink(QUrl(QStringLiteral("javascript:alert(1)"))));
}

TEST(SplashWindow, givesWayToAStartUpErrorAndEndsTheBusyCursor)
{
    SplashWindow splash(QStringLiteral("Keldar Gui 2.4.2"), QStringLiteral("Made by us."));
    bool splashHidden = false;
    // The message box opens while showAndWait is running. Its own timer records whether the splash
    // was hidden by then and closes the box.
    QTimer::singleShot(50, [&] {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"),
                        QStringLiteral("Database file 'x' does not exist"), QMessageBox::Ok);
        QTimer::singleShot(50, &box, [&] {
            splashHidden = !splash.isVisible();
            box.accept();
        });
        box.exec();
    });
    splash.showAndWait();
    EXPECT_TRUE(splashHidden) << "the error opened behind the splash";
    // After an error during the splash, no override cursor may be left.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
