/*
 * Reads a text file in large blocks and hands it out line by line. TDxTextFile keeps one buffer
 * with a read position (m_pos) and a fill end (m_end). fill() moves the unread rest to the front
 * and appends one more read, and nextRawLine() returns a view into that buffer that stays valid
 * only until the next fill. ReadLine() copies such a view into a TDxLine, which keeps token
 * offsets into its own text, and FindLine() and SkipEmptyLines() loop over ReadLine().
 */
#include "core/graphs/TextFile.h"

#include "core/shell/Errors.h"

#include <QFileInfo>
#include <cstring>

namespace keldar::graphs {
namespace {

// Large enough that a read costs little beside the copy, small enough that a file whose table
// starts near its top is not read far ahead of what is asked.
constexpr std::size_t blockSize = std::size_t(128) << 10;

} // namespace

// Only the character 32 separates tokens, and splitting stops once `maxTokens` are stored, leaving
// the rest unsplit: "  a  bc " gives "a" and "bc" (2), and with maxTokens 1 only "a".
std::size_t splitTokens(std::string_view line, std::string_view *tokens, std::size_t maxTokens)
{
    std::size_t count = 0;
    const char *p = line.data();
    const char *const end = p + line.size();
    while (count < maxTokens) {
        while (p != end && *p == ' ') {
            ++p;
        }
        if (p == end) {
            break;
        }
        const char *start = p;
        while (p != end && *p != ' ') {
            ++p;
        }
        tokens[count++] = std::string_view(start, static_cast<std::size_t>(p - start));
    }
    return count;
}

bool isBlankLine(std::string_view line)
{
    return line.find_first_not_of(' ') == std::string_view::npos;
}

void TDxLine::Parse(std::string_view text)
{
    // The text is copied first because a raw line points into the file buffer, which the next read
    // overwrites.
    m_text.assign(text.data(), text.size());
    m_tokens.clear();
    const std::string_view all(m_text);
    std::size_t p = 0;
    while (p < all.size()) {
        while (p < all.size() && all[p] == ' ') {
            ++p;
        }
        if (p == all.size()) {
            break;
        }
        const std::size_t start = p;
        while (p < all.size() && all[p] != ' ') {
            ++p;
        }
        // Offsets rather than views, so a copied TDxLine still points into its own m_text.
        m_tokens.push_back({start, p - start});
    }
}

std::string_view TDxLine::Token(int n) const
{
    if (n == 0) {
        return m_text;
    }
    if (n < 0 || n > TokenCount()) {
        return {};
    }
    return view(m_tokens[static_cast<std::size_t>(n - 1)]);
}

// The result keeps inner blanks: for "a  b c", RestOfLine(2) is "b c".
std::string_view TDxLine::RestOfLine(int n) const
{
    if (n == 0) {
        return m_text;
    }
    if (n < 0 || n > TokenCount()) {
        return {};
    }
    return std::string_view(m_text).substr(m_tokens[static_cast<std::size_t>(n - 1)].start);
}

int TDxLine::IndexOfToken(std::string_view text) const
{
    for (std::size_t i = 0; i < m_tokens.size(); ++i) {
        if (view(m_tokens[i]) == text) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

bool TDxLine::StartsWithTokens(std::span<const std::string_view> tokens) const
{
    // An empty `tokens` matches every line, including one without tokens.
    if (tokens.size() > m_tokens.size()) {
        return false;
    }
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (view(m_tokens[i]) != tokens[i]) {
            return false;
        }
    }
    return true;
}

TDxTextFile::TDxTextFile(const QString &fileName) : m_fileName(fileName)
{
    // Tested before opening so that a missing path or a folder gets the "not found" message rather
    // than an open error.
    if (!QFileInfo::exists(fileName) || QFileInfo(fileName).isDir()) {
        throw IoError(QLatin1String("File '") + fileName + QLatin1String("' not found"), fileName);
    }
    open();
}

TDxTextFile::~TDxTextFile() = default;

void TDxTextFile::open()
{
    m_file.setFileName(m_fileName);
    // Unbuffered, since fill() does its own block reads into m_buffer.
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        throw IoError(QLatin1String("Unable to open file '") + m_fileName + QLatin1String("': ") +
                          m_file.errorString(),
                      m_fileName);
    }
    // Resets every read position and the line count, which is what lets Rewind() start over by
    // calling open() again.
    m_buffer.resize(blockSize);
    m_pos = 0;
    m_end = 0;
    m_eof = false;
    m_terminated = true;
    m_lineNumber = 0;
}

bool TDxTextFile::fill()
{
    if (m_eof) {
        return false;
    }
    // Keep the unread rest at the front, make room, read one block.
    const std::size_t rest = m_end - m_pos;
    if (m_pos > 0 && rest > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_pos, rest);
    }
    m_pos = 0;
    m_end = rest;
    // Grows by doubling when less than half a block is free after the move, so a line longer than
    // the buffer still fits: a 128 KiB buffer with 100 KiB unread has 28 KiB free, below 64 KiB,
    // and becomes 256 KiB.
    if (m_buffer.size() - m_end < blockSize / 2) {
        m_buffer.resize(m_buffer.size() * 2);
    }
    const qint64 got =
        m_file.read(m_buffer.data() + m_end, static_cast<qint64>(m_buffer.size() - m_end));
    if (got < 0) {
        throw IoError(QLatin1String("Unable to read file '") + m_fileName + QLatin1String("': ") +
                          m_file.errorString(),
                      m_fileName);
    }
    if (got == 0) {
        m_eof = true;
        return false;
    }
    m_end += static_cast<std::size_t>(got);
    return true;
}

bool TDxTextFile::nextRawLine(std::string_view &line)
{
    // Bytes already searched are not searched again: after a fill, m_pos is 0 and the search
    // resumes `scanned` bytes in.
    std::size_t searchFrom = m_pos;
    for (;;) {
        const char *base = m_buffer.data();
        const void *found = std::memchr(base + searchFrom, '\n', m_end - searchFrom);
        if (found != nullptr) {
            const auto newline = static_cast<std::size_t>(static_cast<const char *>(found) - base);
            std::size_t length = newline - m_pos;
            // The length test keeps an empty line ("\n" alone) from reading the byte before it.
            if (length > 0 && base[m_pos + length - 1] == '\r') {
                --length;
            }
            line = std::string_view(base + m_pos, length);
            m_pos = newline + 1;
            m_terminated = true;
            ++m_lineNumber;
            return true;
        }
        const std::size_t scanned = m_end - m_pos;
        // At the end of the file, unread bytes without a '\n' still form one last line, marked
        // unterminated.
        if (!fill()) {
            if (m_pos == m_end) {
                return false;
            }
            const char *data = m_buffer.data();
            std::size_t length = m_end - m_pos;
            // The length is at least 1 here because m_pos != m_end.
            if (data[m_pos + length - 1] == '\r') {
                --length;
            }
            line = std::string_view(m_buffer.data() + m_pos, length);
            m_pos = m_end;
            m_terminated = false;
            ++m_lineNumber;
            return true;
        }
        searchFrom = m_pos + scanned;
    }
}

bool TDxTextFile::ReadLine()
{
    std::string_view raw;
    // On false the current line is left untouched, since Parse() is not called.
    if (!nextRawLine(raw)) {
        return false;
    }
    m_line.Parse(raw);
    return true;
}

bool TDxTextFile::FindLine(std::span<const std::string_view> tokens)
{
    while (ReadLine()) {
        if (m_line.StartsWithTokens(tokens)) {
            return true;
        }
    }
    return false;
}

void TDxTextFile::SkipEmptyLines()
{
    while (ReadLine()) {
        if (m_line.TokenCount() > 0) {
            return;
        }
    }
}

bool TDxTextFile::AtEnd()
{
    if (m_pos < m_end) {
        return false;
    }
    // May call fill(), which moves the buffer, so a view returned by nextRawLine() must not be
    // used after this.
    return !fill();
}

bool TDxTextFile::Rewind()
{
    // Returns true or throws: open() reports every failure as an IoError.
    m_file.close();
    m_line = TDxLine();
    open();
    return true;
}

} // namespace keldar::graphs
