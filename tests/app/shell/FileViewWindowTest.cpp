/*
 * Checks the file viewer: it starts with its caption and four buttons, shows a file's text in the
 * QRDBText1 editor, hands the same text to the callback given to setTextStore and puts the path in
 * the caption. A missing file must give exactly one warning through the prompter and leave the
 * caption, the text and the store untouched.
 */
#include "app/shell/FileViewWindow.h"

#include "WidgetHelpers.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace keldar::app;
using keldar::test::child;
using keldar::test::fixture;

TEST(FileViewWindow, startsWithItsCaptionAndControls)
{
    keldar::test::ScriptedPrompter prompter;
    FileViewWindow viewer(prompter);
    EXPECT_EQ(viewer.objectName(), QStringLiteral("frmFileView"));
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("File view"));
    for (const char *name : {"btnPrint", "btnSaveText", "btnSavePdf", "btnClose"}) {
        EXPECT_NE(viewer.findChild<QPushButton *>(QLatin1String(name)), nullptr) << name;
    }
}

TEST(FileViewWindow, showsTheTextOfAFile)
{
    keldar::test::ScriptedPrompter prompter;
    FileViewWindow viewer(prompter);
    QString stored;
    viewer.setTextStore([&stored](const QString &text) { stored = text; });
    const QString path = fixture(QStringLiteral("app/viewed.txt"));

    // LoadFile reports success by its return value; a successful load shows no message.
    ASSERT_TRUE(viewer.LoadFile(path));
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("File view of: ") + path);
    // The text keeps the file's CRLF breaks and its last line without a line end, and the é and €
    // must survive decoding.
    const QString expected = QStringLiteral("* KELDAR summary\r\n* Caf\u00e9 costs \u20ac 5\r\n\r\n"
                                            "last line without end");
    EXPECT_EQ(viewer.text(), expected);
    EXPECT_EQ(stored, expected);
    // The editor gives LF breaks, since toPlainText joins paragraphs with \n, while text() and the
    // store keep CRLF.
    EXPECT_EQ(
        child<QPlainTextEdit>(viewer, QStringLiteral("QRDBText1"))->toPlainText(),
        QStringLiteral("* KELDAR summary\n* Caf\u00e9 costs \u20ac 5\n\nlast line without end"));
    viewer.resize(644, 400);
    keldar::test::saveScreenshot(viewer, QStringLiteral("fileview"));
}

TEST(FileViewWindow, warnsOfAMissingFileAndShowsNothing)
{
    keldar::test::ScriptedPrompter prompter;
    FileViewWindow viewer(prompter);
    bool storeCalled = false;
    viewer.setTextStore([&storeCalled](const QString &) { storeCalled = true; });
    const QString path = QStringLiteral("/nonexistent/folder/000000012.err");

    EXPECT_FALSE(viewer.LoadFile(path));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].kind, keldar::MessageKind::Warning);
    EXPECT_EQ(prompter.shown[0].text,
              QStringLiteral("File: \"/nonexistent/folder/000000012.err\" not found"));
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("File view"));
    EXPECT_FALSE(storeCalled);
    EXPECT_TRUE(viewer.text().isEmpty());
}
