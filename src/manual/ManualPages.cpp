/*
 * Reads a manual folder of Markdown pages and serves them to the help window. findManualFolder
 * picks the folder, and ManualPages loads every .md file once. It orders the pages by the links of
 * the index page, which markdownLinks extracts after withoutCode has removed code. search ranks
 * the pages that hold every word of a query.
 */
#include "manual/ManualPages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace manual {

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // An unreadable page yields empty text; its title then falls back to the file name.
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

QString titleOf(const QString &text, const QString &fallback)
{
    // Matches only a level-one heading ("# Title") on any line; "## Part" does not match, because
    // the second '#' is not whitespace.
    static const QRegularExpression heading(QStringLiteral("^#\\s+(.+?)\\s*$"),
                                            QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = heading.match(text);
    return match.hasMatch() ? match.captured(1) : fallback;
}

/// The text without fenced code blocks and inline code spans, so that examples are not taken for
/// links.
QString withoutCode(const QString &text)
{
    QString out;
    bool fenced = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Each line whose trimmed text starts with ``` toggles the fence. The marker lines and
        // everything between them are dropped, and a fence left open drops the rest of the text.
        if (line.trimmed().startsWith(QStringLiteral("```"))) {
            fenced = !fenced;
            continue;
        }
        if (!fenced) {
            out += line + QLatin1Char('\n');
        }
    }
    // Inline spans are removed after the fences, and only within one line.
    static const QRegularExpression span(QStringLiteral("`[^`\\n]*`"));
    out.replace(span, QString());
    return out;
}

} // namespace

QString findManualFolder(const QString &programFolder)
{
    QStringList candidates;
    const QString fromEnvironment = qEnvironmentVariable("KELDAR_HELP_DIR");
    if (!fromEnvironment.isEmpty()) {
        // The environment variable is tried before the folder beside the program.
        candidates << fromEnvironment;
    }
    candidates << programFolder + QStringLiteral("/../share/keldar/help");
    for (const QString &candidate : candidates) {
        // A candidate counts only if it holds the index page; the result is an absolute path with
        // ".." resolved.
        if (QFileInfo(candidate + QLatin1Char('/') + QLatin1String(indexPage)).isFile()) {
            return QDir::cleanPath(QDir(candidate).absolutePath());
        }
    }
    return {};
}

ManualPages::ManualPages(const QString &folder) : m_folder(folder)
{
    // An empty folder name gives an empty manual, with no pages.
    if (folder.isEmpty()) {
        return;
    }
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const QString text = readText(dir.filePath(file));
        m_pages.append({file, titleOf(text, file), text});
    }
    // Contents order: as the index page links the pages.
    QStringList order{QLatin1String(indexPage)};
    if (const Page *index = find(QLatin1String(indexPage))) {
        const QStringList links = markdownLinks(index->text);
        for (const QString &link : links) {
            // The anchor is stripped: "tables.md#keys" ranks tables.md. Only .md targets are
            // ranked, and each only at its first link.
            const QString name = link.section(QLatin1Char('#'), 0, 0);
            if (name.endsWith(QStringLiteral(".md")) && !order.contains(name)) {
                order << name;
            }
        }
    }
    std::stable_sort(m_pages.begin(), m_pages.end(), [&order](const Page &a, const Page &b) {
        const auto rank = [&order](const Page &p) {
            const qsizetype i = order.indexOf(p.fileName);
            // Every unlinked page gets the same rank, order.size(), so those pages follow the
            // linked ones sorted by title, ignoring case.
            return i < 0 ? order.size() : i;
        };
        const qsizetype ra = rank(a);
        const qsizetype rb = rank(b);
        if (ra != rb) {
            return ra < rb;
        }
        return a.title.compare(b.title, Qt::CaseInsensitive) < 0;
    });
}

const Page *ManualPages::find(const QString &fileName) const
{
    for (const Page &page : m_pages) {
        if (page.fileName == fileName) {
            return &page;
        }
    }
    return nullptr;
}

QList<Hit> ManualPages::search(const QString &query) const
{
    const QStringList words = query.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<Hit> hits;
    if (words.isEmpty()) {
        return hits;
    }
    for (const Page &page : m_pages) {
        int count = 0;
        bool all = true;
        for (const QString &word : words) {
            // Counts every occurrence as a substring, so "run" also counts inside "running"; a
            // word missing from the text drops the page.
            const int n = static_cast<int>(page.text.count(word, Qt::CaseInsensitive));
            if (n == 0) {
                all = false;
                break;
            }
            count += n;
        }
        if (all) {
            // A word in the title counts for more than one in the text.
            for (const QString &word : words) {
                if (page.title.contains(word, Qt::CaseInsensitive)) {
                    // Adds 100 for each word in the title: 3 "run" and 2 "table" in the text plus
                    // "Run" in the title give 105.
                    count += 100;
                }
            }
            hits.append({page.fileName, page.title, count});
        }
    }
    // Stable, so pages with equal counts keep their contents order.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const Hit &a, const Hit &b) { return a.count > b.count; });
    return hits;
}

QStringList markdownLinks(const QString &text)
{
    // Captures the target of "](target)" or "](target "title")"; a target with spaces is not
    // matched.
    static const QRegularExpression link(QStringLiteral("\\]\\(([^)\\s]+)(?:\\s+\"[^\"]*\")?\\)"));
    QStringList targets;
    QRegularExpressionMatchIterator it = link.globalMatch(withoutCode(text));
    while (it.hasNext()) {
        targets << it.next().captured(1);
    }
    return targets;
}

} // namespace manual
