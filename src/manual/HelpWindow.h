#pragma once

#include "manual/ManualPages.h"

#include <QWidget>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QToolButton;

namespace manual {

/// The manual in a window: contents, the page, back and forward, search over all pages, print and
/// save as PDF. Links between pages open in the window; web addresses open in the browser.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HelpWindow(const QString &folder, QWidget *parent = nullptr);

    /// Shows a page by file name ("run-browser.md"); the index page when it is not in the manual.
    void showPage(const QString &fileName);
    /// File name of the page shown.
    QString currentPage() const;

    /// Fills the search list with the pages holding every word and shows the best one with the
    /// first word marked. Returns the file names found, best first.
    QStringList search(const QString &query);

    /// Writes the page shown to a PDF file; false when it cannot be written.
    bool savePdf(const QString &path);

    const ManualPages &pages() const { return m_pages; }
    QTextBrowser *browser() const { return m_browser; }

    /// Opens the manual on a page in the one help window of the program (made on first use, kept
    /// above the window in use so that a modal window does not block it). Returns an empty text, or
    /// the message to show when the manual cannot be found.
    static QString open(const QString &fileName);
    /// The program's help window, null before the first `open`.
    static HelpWindow *instance();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void searchRequested();
    void print();
    void savePdfRequested();
    void syncContents();

    ManualPages m_pages;
    QTextBrowser *m_browser = nullptr;
    QTabWidget *m_side = nullptr;
    QListWidget *m_contents = nullptr;
    QListWidget *m_results = nullptr;
    QLineEdit *m_query = nullptr;
    QToolButton *m_back = nullptr;
    QToolButton *m_forward = nullptr;
};

} // namespace manual
