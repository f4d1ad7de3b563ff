#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace keldar::report {

/// One line split into blank-separated tokens (only the blank separates; tabs belong to tokens).
/// Token numbers start at 1; token 0 is the whole line.
class TokenLine
{
public:
    TokenLine() = default;
    explicit TokenLine(const QString &text) { parse(text); }

    void parse(const QString &text);
    const QString &text() const { return m_text; }
    int tokenCount() const { return static_cast<int>(m_tokens.size()); }

    /// Token n (1-based); 0 gives the whole line; any other n the empty string.
    QString token(int n) const;
    /// The text from the first character of token n to the end of the line, blanks included;
    /// 0 gives the whole line; any other n the empty string.
    QString restOfLine(int n) const;
    /// The 1-based number of the first token equal to `text` (case-sensitive), 0 when none.
    int indexOfToken(const QString &text) const;
    /// True when the line's first tokens equal `tokens`, in order (case-sensitive).
    bool startsWithTokens(const QStringList &tokens) const;
    QString lastToken() const { return token(tokenCount()); }

private:
    QString m_text;
    std::vector<std::pair<int, int>> m_tokens; // start (0-based) and length
};

/// Walks the lines of a small text file held in memory, as a file reader would: `readLine` steps
/// to the next line; `findLine` searches from the line after the current one; at the end the last
/// line read stays current. `position` and `setPosition` let a caller undo a failed search.
class LineCursor
{
public:
    explicit LineCursor(QStringList lines) : m_lines(std::move(lines)) {}

    /// Reads the next line; false at the end (the current line stays).
    bool readLine();
    /// Reads lines until one starts with `tokens`; false at the end.
    bool findLine(const QStringList &tokens);
    /// Back to before the first line, with an empty current line.
    void rewind();
    bool atEnd() const { return m_next >= m_lines.size(); }

    const TokenLine &current() const { return m_current; }

    /// The number of lines read so far (1 = standing on the first line).
    qsizetype position() const { return m_next; }
    /// Stands on line `position` (1-based) again; 0 is before the first line.
    void setPosition(qsizetype position);

private:
    QStringList m_lines;
    qsizetype m_next = 0;
    TokenLine m_current;
};

} // namespace keldar::report
