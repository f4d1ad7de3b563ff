#pragma once

#include <QFile>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace keldar::graphs {

/// Splits `line` at blanks (only the character 32 separates; tabs belong to tokens) and stores
/// at most `maxTokens` tokens in `tokens`. Returns the number stored.
std::size_t splitTokens(std::string_view line, std::string_view *tokens, std::size_t maxTokens);

/// True when the line is empty or holds only blanks.
bool isBlankLine(std::string_view line);

/// One line split into blank-separated tokens numbered from 1. The line owns its text; tokens
/// are positions in it, copied only when a caller keeps them.
class TDxLine
{
public:
    /// Replaces the line text and splits it again.
    void Parse(std::string_view text);

    std::string_view LineText() const { return m_text; }
    int TokenCount() const { return static_cast<int>(m_tokens.size()); }
    /// n = 0: the whole line; 1..TokenCount: token n; otherwise "".
    std::string_view Token(int n) const;
    /// n = 0: the whole line; 1..TokenCount: from the start of token n to the end of the line,
    /// blanks included; otherwise "".
    std::string_view RestOfLine(int n) const;
    /// 1-based index of the first token equal to `text` (case-sensitive), 0 when none.
    int IndexOfToken(std::string_view text) const;
    /// True when the line has at least as many tokens and the first ones equal `tokens`.
    bool StartsWithTokens(std::span<const std::string_view> tokens) const;
    bool StartsWithTokens(std::initializer_list<std::string_view> tokens) const
    {
        return StartsWithTokens(std::span<const std::string_view>(tokens.begin(), tokens.size()));
    }
    bool TokenIs(std::string_view text, int n) const { return Token(n) == text; }
    std::string_view FirstToken() const { return Token(1); }
    std::string_view LastToken() const { return TokenCount() > 0 ? Token(TokenCount()) : ""; }

private:
    struct Span
    {
        std::size_t start;
        std::size_t length;
    };
    std::string_view view(const Span &span) const
    {
        return std::string_view(m_text).substr(span.start, span.length);
    }

    std::string m_text;
    std::vector<Span> m_tokens; ///< positions, so that copies of a line stay valid
};

/// Bytes that are written right away, by a read or a writer: growing keeps the contents but
/// leaves the new room as it is (no zeroing of memory that is overwritten anyway), shrinking
/// keeps the room for later.
class ByteBuffer
{
public:
    char *data() { return m_data.get(); }
    const char *data() const { return m_data.get(); }
    std::size_t size() const { return m_size; }
    void resize(std::size_t size)
    {
        if (size > m_capacity) {
            const std::size_t capacity = std::max(size, 2 * m_capacity);
            std::unique_ptr<char[]> bigger(new char[capacity]);
            if (m_size > 0) {
                std::memcpy(bigger.get(), m_data.get(), m_size);
            }
            m_data = std::move(bigger);
            m_capacity = capacity;
        }
        m_size = size;
    }

private:
    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

/// Reads a text file line by line, in big blocks. Lines end with CR LF or LF; a final line
/// break adds no empty line. Lines may hold any number of tokens.
class TDxTextFile
{
public:
    /// Opens the file. Throws IoError "File '<name>' not found" when it does not exist, and an
    /// IoError naming the file when it cannot be opened.
    explicit TDxTextFile(const QString &fileName);
    ~TDxTextFile();
    TDxTextFile(const TDxTextFile &) = delete;
    TDxTextFile &operator=(const TDxTextFile &) = delete;

    /// Reads and splits the next line. At the end returns false and keeps the current line.
    bool ReadLine();
    /// Reads lines until one starts with `tokens` (the current line itself is not tested).
    /// False at the end of the file, with the last line current.
    bool FindLine(std::span<const std::string_view> tokens);
    bool FindLine(std::initializer_list<std::string_view> tokens)
    {
        return FindLine(std::span<const std::string_view>(tokens.begin(), tokens.size()));
    }
    /// Reads until a line with at least one token, or the end.
    void SkipEmptyLines();
    /// True when no further line can be read.
    bool AtEnd();
    /// Starts again from the first line with an empty current line.
    bool Rewind();

    TDxLine &Line() { return m_line; }
    const TDxLine &Line() const { return m_line; }
    const QString &FileName() const { return m_fileName; }
    /// 1-based number of the line read last (0 before the first).
    qint64 LineNumber() const { return m_lineNumber; }
    /// False when the line read last ended at the end of the file without a line break.
    bool LineTerminated() const { return m_terminated; }

    /// Bytes of the file read so far (the lines returned, with their line ends): where the next
    /// line starts.
    qint64 position() const { return m_file.pos() - static_cast<qint64>(m_end - m_pos); }

    /// Bytes not yet read: a size hint for bulk readers.
    qint64 remainingBytes() const
    {
        return m_file.size() - m_file.pos() + static_cast<qint64>(m_end - m_pos);
    }

    /// Reads the next line without splitting it, for bulk readers: `line` stays valid until
    /// the next read or AtEnd(). Does not change the current line of Line().
    bool nextRawLine(std::string_view &line);

private:
    void open();
    bool fill();

    QString m_fileName;
    QFile m_file;
    ByteBuffer m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
    bool m_terminated = true;
    qint64 m_lineNumber = 0;
    TDxLine m_line;
};

} // namespace keldar::graphs
