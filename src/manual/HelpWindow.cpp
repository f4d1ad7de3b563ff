/*
 * Shows the manual in one shared window. The constructor builds a contents list, search results,
 * the page browser and the buttons, and wires them so that each way of changing the page ends in
 * showPage or the browser's history. syncContents then selects the matching contents row and sets
 * the title. The static open creates the window on first use, reparents it under any modal window
 * and shows the page asked for. Search, print and PDF export act on the page shown.
 */
#include "manual/HelpWindow.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace manual {

namespace {

// QPointer becomes null once the window is deleted, so open then builds a fresh one instead of
// using a dangling pointer.
QPointer<HelpWindow> s_window;

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text,
                        const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(tip);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    return button;
}

} // namespace

HelpWindow::HelpWindow(const QString &folder, QWidget *parent)
    : QWidget(parent, Qt::Window), m_pages(folder)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Help"));
    // Closing the help window does not count toward quitting the program when it is the last
    // window left open.
    setAttribute(Qt::WA_QuitOnClose, false);

    m_back = toolButton(this, "btnBack", QStringLiteral("< &Back"), QStringLiteral("Previous page (Alt+Left)"));
    m_forward = toolButton(this, "btnForward", QStringLiteral("&Forward >"), QStringLiteral("Next page (Alt+Right)"));
    auto *homeButton = toolButton(this, "btnContents", QStringLiteral("&Contents"), QStringLiteral("The first page of the manual"));
    auto *printButton = toolButton(this, "btnPrint", QStringLiteral("&Print..."), QStringLiteral("Print this page"));
    auto *pdfButton = toolButton(this, "btnSavePdf", QStringLiteral("Save as P&DF..."), QStringLiteral("Save this page as a PDF file"));
    // Both start disabled; the backwardAvailable and forwardAvailable connections below enable
    // them once the browser has history.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);

    m_query = new QLineEdit(this);
    m_query->setObjectName(QStringLiteral("edtSearch"));
    m_query->setPlaceholderText(QStringLiteral("Search all pages"));
    m_query->setClearButtonEnabled(true);
    auto *searchLabel = new QLabel(QStringLiteral("&Search:"), this);
    searchLabel->setBuddy(m_query);

    auto *bar = new QHBoxLayout;
    for (QToolButton *b : {m_back, m_forward, homeButton, printButton, pdfButton}) {
        bar->addWidget(b);
    }
    bar->addStretch(1);
    bar->addWidget(searchLabel);
    bar->addWidget(m_query, 1);

    m_contents = new QListWidget(this);
    m_contents->setObjectName(QStringLiteral("lstContents"));
    for (const Page &page : m_pages.pages()) {
        auto *item = new QListWidgetItem(page.title, m_contents);
        // Each item keeps its page's file name under Qt::UserRole; openItem and syncContents read
        // it back from there.
        item->setData(Qt::UserRole, page.fileName);
    }
    m_results = new QListWidget(this);
    m_results->setObjectName(QStringLiteral("lstSearchResults"));
    m_side = new QTabWidget(this);
    m_side->setObjectName(QStringLiteral("tabSide"));
    m_side->addTab(m_contents, QStringLiteral("Contents"));
    m_side->addTab(m_results, QStringLiteral("Search results"));

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("txtPage"));
    m_browser->setOpenLinks(true);
    m_browser->setOpenExternalLinks(true);
    // Relative links and pictures in a page resolve against the manual folder.
    m_browser->setSearchPaths({folder});

    auto *split = new QSplitter(this);
    split->addWidget(m_side);
    split->addWidget(m_browser);
    split->setStretchFactor(1, 1);
    split->setSizes({280, 700});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split, 1);
    resize(980, 700);

    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(homeButton, &QToolButton::clicked, this, [this] { showPage(QLatin1String(indexPage)); });
    connect(printButton, &QToolButton::clicked, this, &HelpWindow::print);
    connect(pdfButton, &QToolButton::clicked, this, &HelpWindow::savePdfRequested);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QWidget::setEnabled);
    // Links, back and forward change the page too.
    connect(m_browser, &QTextBrowser::historyChanged, this, &HelpWindow::syncContents);
    connect(m_query, &QLineEdit::returnPressed, this, &HelpWindow::searchRequested);
    const auto openItem = [this](QListWidgetItem *item) {
        if (item) {
            showPage(item->data(Qt::UserRole).toString());
        }
    };
    // Both activation (Enter, double click) and a single click open the page.
    connect(m_contents, &QListWidget::itemActivated, this, openItem);
    connect(m_contents, &QListWidget::itemClicked, this, openItem);
    connect(m_results, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        if (item) {
            showPage(item->data(Qt::UserRole).toString());
            // Only the first word of the query is marked: "run table" marks the first "run" on the
            // page.
            m_browser->find(m_query->text().simplified().section(QLatin1Char(' '), 0, 0));
        }
    });
    // A single click re-emits itemActivated, so clicks and Enter take the same path through the
    // handler above.
    connect(m_results, &QListWidget::itemClicked, m_results, &QListWidget::itemActivated);

    auto *find = new QAction(this);
    find->setShortcuts(QKeySequence::Find);
    connect(find, &QAction::triggered, this, [this] {
        m_query->setFocus();
        m_query->selectAll();
    });
    addAction(find);
    auto *back = new QAction(this);
    back->setShortcuts(QKeySequence::Back);
    connect(back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    addAction(back);
    auto *forward = new QAction(this);
    forward->setShortcuts(QKeySequence::Forward);
    connect(forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    addAction(forward);

    showPage(QLatin1String(indexPage));
}

void HelpWindow::showPage(const QString &fileName)
{
    // A name the manual does not hold falls back to the index page instead of showing an empty
    // browser.
    const QString name = m_pages.find(fileName) ? fileName : QString::fromLatin1(indexPage);
    const QUrl url = QUrl::fromLocalFile(m_pages.folder() + QLatin1Char('/') + name);
    // Showing the page already on screen does not load it again.
    if (m_browser->source() != url) {
        // Loads the file as Markdown, so .md pages are rendered and not shown as plain text.
        m_browser->setSource(url, QTextDocument::MarkdownResource);
    }
    // Runs even when the source did not change, so the contents row and title match after a call
    // from open or search.
    syncContents();
}

QString HelpWindow::currentPage() const
{
    // Only the file name part of the URL, e.g. "index.md", which is the form stored in the
    // contents items.
    return m_browser->source().fileName();
}

QStringList HelpWindow::search(const QString &query)
{
    // Puts the query into the field, so a call from code shows the same query the user would have
    // typed.
    m_query->setText(query);
    const QList<Hit> hits = m_pages.search(query);
    m_results->clear();
    QStringList names;
    for (const Hit &hit : hits) {
        auto *item = new QListWidgetItem(hit.title, m_results);
        item->setData(Qt::UserRole, hit.fileName);
        names << hit.fileName;
    }
    if (hits.isEmpty()) {
        // The placeholder has no item flags, so it cannot be selected or activated and never opens
        // a page.
        auto *item = new QListWidgetItem(QStringLiteral("No page holds \"%1\".").arg(query), m_results);
        item->setFlags(Qt::NoItemFlags);
    }
    m_side->setCurrentWidget(m_results);
    if (!hits.isEmpty()) {
        m_results->setCurrentRow(0);
        showPage(hits.first().fileName);
        // find searches forward from the cursor, so the cursor goes to the start first and the
        // first occurrence on the page is marked.
        m_browser->moveCursor(QTextCursor::Start);
        m_browser->find(query.simplified().section(QLatin1Char(' '), 0, 0));
    }
    return names;
}

void HelpWindow::searchRequested()
{
    if (!m_query->text().trimmed().isEmpty()) {
        search(m_query->text());
    }
}

void HelpWindow::syncContents()
{
    const QString name = currentPage();
    for (int i = 0; i < m_contents->count(); ++i) {
        if (m_contents->item(i)->data(Qt::UserRole).toString() == name) {
            // Blocks the list's signals while the row is set, so this selection is not taken as a
            // user choice.
            const QSignalBlocker quiet(m_contents);
            m_contents->setCurrentRow(i);
            break;
        }
    }
    if (const Page *page = m_pages.find(name)) {
        // When the page is not in the manual, the title keeps its earlier text.
        setWindowTitle(QStringLiteral("Help - ") + page->title);
    }
}

void HelpWindow::print()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Print help page"));
    if (dialog.exec() == QDialog::Accepted) {
        m_browser->document()->print(&printer);
    }
}

bool HelpWindow::savePdf(const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setDocName(windowTitle());
    m_browser->document()->print(&printer);
    // Printing reports no result, so success is judged by a non-empty file at the path.
    const QFileInfo written(path);
    return written.isFile() && written.size() > 0;
}

void HelpWindow::savePdfRequested()
{
    // Proposes the page's name in the home folder: "run-browser.md" gives run-browser.pdf there.
    const QString proposal =
        QDir::home().filePath(QFileInfo(currentPage()).completeBaseName() + QStringLiteral(".pdf"));
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save help page as PDF"),
                                                      proposal, QStringLiteral("PDF files (*.pdf)"));
    // Empty when the dialog is cancelled; nothing is written then.
    if (path.isEmpty()) {
        return;
    }
    if (!savePdf(path)) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("The page could not be saved as \"%1\".").arg(path));
    }
}

void HelpWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape without modifiers closes the window; every other key goes the usual way.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

QString HelpWindow::open(const QString &fileName)
{
    if (!s_window) {
        const QString folder = findManualFolder(QCoreApplication::applicationDirPath());
        // The message is returned, not shown, so ContextHelp and help commands decide where it
        // appears.
        if (folder.isEmpty()) {
            return QStringLiteral(
                "The manual could not be found. It belongs in share/keldar/help beside the "
                "program's folder; the variable KELDAR_HELP_DIR may name another folder.");
        }
        s_window = new HelpWindow(folder);
        // Deleted when the program quits, since the window may have no parent to delete it.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, s_window.data(),
                         &QObject::deleteLater);
    }
    HelpWindow *window = s_window.data();
    // A window above a modal one must belong to it, or the modal window blocks it.
    QWidget *owner = QApplication::activeModalWidget();
    // When the help window is itself the modal one, its present parent is kept.
    if (owner == window) {
        owner = window->parentWidget();
    }
    // setParent hides a visible widget and may move it, so the geometry is saved and restored;
    // show below makes it visible again.
    if (window->parentWidget() != owner) {
        const QRect geometry = window->geometry();
        const bool wasVisible = window->isVisible();
        window->setParent(owner, Qt::Window);
        if (wasVisible) {
            window->setGeometry(geometry);
        }
    }
    window->showPage(fileName);
    window->show();
    window->raise();
    window->activateWindow();
    return {};
}

HelpWindow *HelpWindow::instance()
{
    return s_window.data();
}

} // namespace manual
