/*
 * Splits a line into blank-separated tokens, kept as start and length pairs into the line's text,
 * and walks an in-memory list of lines while holding one parsed current line. readLine parses each
 * line it steps onto. findLine scans ahead with a cheap prefix test and parses only the line it
 * stops on, or the last line when nothing matches. m_next counts the lines consumed, so after a
 * read or setPosition the current line is m_lines[m_next - 1], and setPosition restores that pair.
 */
#include "core/report/LineCursor.h"

#include <algorithm>

namespace keldar::report {

void TokenLine::parse(const QString &text)
{
    m_text = text;
    m_tokens.clear();
    // start is -1 between tokens; "ab  c" gives (0,2) and (4,1), so runs of blanks never make
    // empty tokens.
    int start = -1;
    const int size = static_cast<int>(text.size());
    for (int i = 0; i < size; ++i) {
        if (text[i] == QLatin1Char(' ')) {
            if (start >= 0) {
                m_tokens.emplace_back(start, i - start);
                start = -1;
            }
        } else if (start < 0) {
            start = i;
        }
    }
    // A token that reaches the end of the line has no closing blank, so it is closed here.
    if (start >= 0) {
        m_tokens.emplace_back(start, size - start);
    }
}

QString TokenLine::token(int n) const
{
    if (n == 0) {
        return m_text;
    }
    if (n < 1 || n > tokenCount()) {
        return {};
    }
    // Token n is stored at index n - 1 because token 0 is the whole text, not an entry.
    const auto &[start, length] = m_tokens[static_cast<std::size_t>(n - 1)];
    return m_text.mid(start, length);
}

QString TokenLine::restOfLine(int n) const
{
    if (n == 0) {
        return m_text;
    }
    if (n < 1 || n > tokenCount()) {
        return {};
    }
    // Taking mid from the token's start keeps the original blanks between later tokens, which
    // joining tokens would lose.
    return m_text.mid(m_tokens[static_cast<std::size_t>(n - 1)].first);
}

int TokenLine::indexOfToken(const QString &text) const
{
    for (int n = 1; n <= tokenCount(); ++n) {
        if (token(n) == text) {
            return n;
        }
    }
    // 0 can never be a match because token numbers start at 1.
    return 0;
}

bool TokenLine::startsWithTokens(const QStringList &tokens) const
{
    // A line with fewer tokens than asked for cannot match them all.
    if (tokens.size() > tokenCount()) {
        return false;
    }
    for (int i = 0; i < tokens.size(); ++i) {
        if (token(i + 1) != tokens[i]) {
            return false;
        }
    }
    return true;
}

bool LineCursor::readLine()
{
    if (atEnd()) {
        return false;
    }
    // m_next is advanced after parsing, so position() counts the line just read.
    m_current.parse(m_lines[m_next]);
    ++m_next;
    return true;
}

namespace {

// Whether `line` starts with `tokens`, looking only as far as those tokens reach: a search over a
// file with very long lines costs the length of their first tokens, not of the whole lines.
bool lineStartsWithTokens(const QString &line, const QStringList &tokens)
{
    qsizetype i = 0;
    const qsizetype size = line.size();
    for (const QString &token : tokens) {
        // Leading and repeated blanks are skipped as in TokenLine::parse, so both tests agree on
        // what a token is.
        while (i < size && line[i] == QLatin1Char(' ')) {
            ++i;
        }
        const qsizetype start = i;
        while (i < size && line[i] != QLatin1Char(' ')) {
            ++i;
        }
        if (QStringView(line).mid(start, i - start) != token) {
            return false;
        }
    }
    return true;
}

} // namespace

bool LineCursor::findLine(const QStringList &tokens)
{
    while (!atEnd()) {
        // Every examined line is consumed, matched or not, so the next search starts after it.
        const qsizetype index = m_next++;
        if (lineStartsWithTokens(m_lines[index], tokens)) {
            m_current.parse(m_lines[index]);
            return true;
        }
    }
    // At the end the last line stays current, as after readLine (parsed once, not per search).
    if (!m_lines.isEmpty() && m_current.text().constData() != m_lines.back().constData()) {
        m_current.parse(m_lines.back());
    }
    // m_next now equals the line count, so atEnd holds and further reads return false.
    return false;
}

void LineCursor::rewind()
{
    m_next = 0;
    m_current = TokenLine();
}

void LineCursor::setPosition(qsizetype position)
{
    // Position 0 or an empty file means standing before the first line, as rewind leaves it.
    if (position <= 0 || m_lines.isEmpty()) {
        rewind();
        return;
    }
    m_next = std::min(position, m_lines.size());
    m_current.parse(m_lines[m_next - 1]);
}

} // namespace keldar::report
