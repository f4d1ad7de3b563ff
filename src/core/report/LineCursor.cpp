#include "core/report/LineCursor.h"

#include <algorithm>

namespace keldar::report {

void TokenLine::parse(const QString &text)
{
    m_text = text;
    m_tokens.clear();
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
    return m_text.mid(m_tokens[static_cast<std::size_t>(n - 1)].first);
}

int TokenLine::indexOfToken(const QString &text) const
{
    for (int n = 1; n <= tokenCount(); ++n) {
        if (token(n) == text) {
            return n;
        }
    }
    return 0;
}

bool TokenLine::startsWithTokens(const QStringList &tokens) const
{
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
    m_current.parse(m_lines[m_next]);
    ++m_next;
    return true;
}

bool LineCursor::findLine(const QStringList &tokens)
{
    while (readLine()) {
        if (m_current.startsWithTokens(tokens)) {
            return true;
        }
    }
    return false;
}

void LineCursor::rewind()
{
    m_next = 0;
    m_current = TokenLine();
}

void LineCursor::setPosition(qsizetype position)
{
    if (position <= 0 || m_lines.isEmpty()) {
        rewind();
        return;
    }
    m_next = std::min(position, m_lines.size());
    m_current.parse(m_lines[m_next - 1]);
}

} // namespace keldar::report
