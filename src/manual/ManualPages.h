#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace manual {

/// The manual's folder: $KELDAR_HELP_DIR when set, else share/keldar/help beside the program's
/// folder (bin/../share/keldar/help), which is where both the build tree and an installation put
/// it. Empty when no folder there holds the manual's index page.
QString findManualFolder(const QString &programFolder);

/// Name of the manual's first page.
inline constexpr char indexPage[] = "index.md";

/// One page of the manual: its file name (relative to the manual folder), its title (the first
/// heading) and its Markdown text.
struct Page
{
    QString fileName;
    QString title;
    QString text;
};

/// A page found by a search, with the number of times the words occur in it.
struct Hit
{
    QString fileName;
    QString title;
    int count = 0;
};

/// The pages of one manual folder, read once. The contents order is the order in which the index
/// page links them; pages it does not link follow by title.
class ManualPages
{
public:
    explicit ManualPages(const QString &folder);

    const QString &folder() const { return m_folder; }
    const QList<Page> &pages() const { return m_pages; }
    const Page *find(const QString &fileName) const;

    /// Pages holding every word of `query` (case ignored), most hits first.
    QList<Hit> search(const QString &query) const;

private:
    QString m_folder;
    QList<Page> m_pages;
};

/// Targets of the Markdown links and pictures of a text, in order (inline `[..](target)` and
/// `![..](target)` forms; code spans and code blocks are skipped).
QStringList markdownLinks(const QString &text);

} // namespace manual
