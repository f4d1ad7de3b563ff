/*
 * Tests the help window of the manual and F1 context help. openOn opens a page through
 * manual::openManualPage and returns the window that HelpWindow::instance reports. The tests cover
 * word search, Markdown rendering, back and forward history, PDF export, and F1 from windows with
 * and without their own page. They also cover a modal window, which must not block the help.
 */
#include "app/shell/HelpPages.h"
#include "manual/ContextHelp.h"
#include "manual/HelpWindow.h"

#include <QApplication>
#include <QFile>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using manual::HelpWindow;

// Throws instead of using ASSERT, because gtest ASSERT macros only work in functions that return
// void.
HelpWindow &openOn(const char *page)
{
    const QString message = manual::openManualPage(QString::fromLatin1(page));
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    HelpWindow *window = HelpWindow::instance();
    if (window == nullptr) {
        throw std::runtime_error("no help window");
    }
    return *window;
}

TEST(HelpWindow, searchFindsThePagesHoldingEveryWordBestFirst)
{
    HelpWindow &help = openOn("index.md");
    // The best page comes first, is shown at once, and has the searched word selected.
    const QStringList twaec = help.search(QStringLiteral("TWAEC"));
    ASSERT_FALSE(twaec.isEmpty());
    EXPECT_EQ(twaec.first(), QStringLiteral("report.md"));
    EXPECT_EQ(help.currentPage(), QStringLiteral("report.md"));
    EXPECT_TRUE(help.browser()->textCursor().hasSelection()); // the word is marked

    // With several words, every page found must hold all of them, ignoring case.
    const QStringList both = help.search(QStringLiteral("constant hydrology"));
    ASSERT_FALSE(both.isEmpty());
    EXPECT_TRUE(both.contains(QStringLiteral("hydrology.md")));
    for (const QString &name : both) {
        const QString text = help.pages().find(name)->text;
        EXPECT_TRUE(text.contains(QStringLiteral("constant"), Qt::CaseInsensitive) &&
                    text.contains(QStringLiteral("hydrology"), Qt::CaseInsensitive))
            << name.toStdString();
    }
    // No hit returns an empty list, while the results list still shows one explanatory line.
    EXPECT_TRUE(help.search(QStringLiteral("xyzzy-not-a-word")).isEmpty());
    auto *results = help.findChild<QListWidget *>(QStringLiteral("lstSearchResults"));
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->count(), 1); // the "No page holds" line
}

TEST(HelpWindow, linksRenderAsMarkdownAndHistoryGoesBackAndForward)
{
    HelpWindow &help = openOn("index.md");
    help.showPage(QStringLiteral("report.md"));
    help.showPage(QStringLiteral("faq.md"));
    // Markdown is rendered, not shown as source: the heading's "#" is gone.
    const QString shown = help.browser()->toPlainText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Frequently asked questions")))
        << shown.left(80).toStdString();
    help.browser()->backward();
    EXPECT_EQ(help.currentPage(), QStringLiteral("report.md"));
    help.browser()->forward();
    EXPECT_EQ(help.currentPage(), QStringLiteral("faq.md"));
    // An unknown page name falls back to index.md.
    help.showPage(QStringLiteral("no-such-page.md"));
    EXPECT_EQ(help.currentPage(), QStringLiteral("index.md"));
}

TEST(HelpWindow, savesThePageAsPdf)
{
    HelpWindow &help = openOn("report.md");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    ASSERT_TRUE(help.savePdf(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file must start with the PDF signature; saving into a folder that does not exist must
    // return false.
    EXPECT_TRUE(file.read(5) == "%PDF-");
    EXPECT_FALSE(help.savePdf(dir.filePath(QStringLiteral("missing/folder/x.pdf"))));
}

TEST(ContextHelp, f1OpensThePageOfTheWindowInUseAndAModalWindowDoesNotBlockIt)
{
    manual::ContextHelp f1(keldar::app::helpPagesOfWindows());
    struct Case
    {
        const char *window;
        const char *page;
    };
    // A window name without an entry in the table must open index.md.
    for (const Case &c : {Case{"frmMain", "run-browser.md"},
                          Case{"TfrmKeldarLocations", "location-editor.md"},
                          Case{"TfrmGraphConcentrationTime", "graph-windows.md"},
                          Case{"someDialogWithoutPage", "index.md"}}) {
        QDialog window;
        window.setObjectName(QString::fromLatin1(c.window));
        auto *edit = new QLineEdit(&window);
        (new QVBoxLayout(&window))->addWidget(edit);
        // The dialog is application-modal and shown, so F1 reaches the help only if modality does
        // not swallow it.
        window.setWindowModality(Qt::ApplicationModal);
        window.show();
        QTest::keyClick(edit, Qt::Key_F1);
        HelpWindow *help = HelpWindow::instance();
        ASSERT_NE(help, nullptr) << c.window;
        EXPECT_EQ(help->currentPage(), QString::fromLatin1(c.page)) << c.window;
        EXPECT_TRUE(help->isVisible());
        // Above a modal window the help window belongs to it, so that it can be used.
        if (QApplication::activeModalWidget() == &window) {
            EXPECT_EQ(help->parentWidget(), &window);
        }
        // Reparenting to a top-level window keeps the help window alive when the dialog is
        // destroyed at the end of this iteration.
        help->setParent(nullptr, Qt::Window); // outlives this window
        help->hide();
    }
}

} // namespace
