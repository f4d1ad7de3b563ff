#pragma once

#include "core/graphs/ReadProgress.h"
#include "core/graphs/Conversion.h"
#include "core/graphs/ModelTime.h"
#include "core/graphs/TextFile.h"
#include "core/shell/Errors.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>

namespace keldar::graphs {

QString fileLineMessage(const QString &path, qint64 line, const QString &message);

namespace detail {

/// The tokens of one data line, 1-based; a missing token is "". Splitting a line converts, on
/// the way, the tokens that are short decimal numbers (the usual case), so that real() and
/// integer() need not read them again; any other token is converted when asked for, with the
/// same result or error.
struct DataLine
{
    static constexpr std::size_t maxTokens = 16;
    std::array<std::string_view, maxTokens> tokens;
    std::size_t count = 0;

    /// Splits `text` at blanks like splitTokens, at most `tokensNeeded` tokens; returns count.
    std::size_t split(std::string_view text, std::size_t tokensNeeded)
    {
        return splitText<true>(text, tokensNeeded);
    }
    /// The same for a line whose line end follows `text` in memory ('\r' or '\n' at
    /// text.end()): its loops need not test for the end of the text.
    std::size_t splitTerminated(std::string_view text, std::size_t tokensNeeded)
    {
        return splitText<false>(text, tokensNeeded);
    }

private:
    template <bool Bounded> std::size_t splitText(std::string_view text, std::size_t tokensNeeded)
    {
        m_converted = 0;
        m_whole = 0;
        count = 0;
        const std::size_t limit = std::min(tokensNeeded, maxTokens);
        const char *p = text.data();
        const char *const end = p + text.size();
        while (count < limit) {
            while ((!Bounded || p != end) && *p == ' ') {
                ++p;
            }
            if (p == end) {
                break;
            }
            const char *const start = p;
            bool whole = false;
            bool converted = parseFastPrefix<Bounded>(p, end, m_numbers[count], whole);
            if (p != end && *p != ' ') {
                converted = false; // a time stamp, say: the rest of the token is short
                while (p != end && *p != ' ') {
                    ++p;
                }
            }
            tokens[count] = std::string_view(start, static_cast<std::size_t>(p - start));
            if (converted) {
                m_converted |= std::uint32_t(1) << count;
                if (whole) {
                    m_whole |= std::uint32_t(1) << count;
                }
            }
            ++count;
        }
        return count;
    }

public:
    std::string_view operator()(int n) const
    {
        return n >= 1 && static_cast<std::size_t>(n) <= count
                   ? tokens[static_cast<std::size_t>(n - 1)]
                   : std::string_view();
    }
    double real(int n) const
    {
        if (n >= 1 && static_cast<std::size_t>(n) <= count &&
            (m_converted >> (n - 1) & 1U) != 0) {
            return m_numbers[static_cast<std::size_t>(n - 1)];
        }
        return ParseFloatToken((*this)(n));
    }
    std::int32_t integer(int n) const
    {
        if (n >= 1 && static_cast<std::size_t>(n) <= count && (m_whole >> (n - 1) & 1U) != 0) {
            // A sign and at most 19 digits below 2^53: the double holds the number exactly.
            const double value = m_numbers[static_cast<std::size_t>(n - 1)];
            if (value >= double(std::numeric_limits<std::int32_t>::min()) &&
                value <= double(std::numeric_limits<std::int32_t>::max())) {
                return static_cast<std::int32_t>(value);
            }
        }
        return ParseIntToken((*this)(n));
    }

private:
    std::array<double, maxTokens> m_numbers{};
    std::uint32_t m_converted = 0; ///< bit n-1: token n is converted in m_numbers
    std::uint32_t m_whole = 0;     ///< bit n-1: token n is a sign and digits only
};

/// Where a table of a model file starts and how far each line is split.
struct TableLayout
{
    std::span<const std::string_view> positionLine; ///< empty: the file has none
    int positionColumn = 0;
    std::span<const std::string_view> headerLine;
    int ignoredLines = 0;
    std::size_t tokensNeeded = 0; ///< split each data line up to this many tokens
};

struct ScanResult
{
    bool headerFound = false;
    bool hasPosition = false;
    double position = 0.0;
};

inline QString incompleteLastLine(const QString &path, qint64 line)
{
    return fileLineMessage(path, line,
                           QStringLiteral("the last line has no line end (the file was cut "
                                          "short while being written) and was left out."));
}

/// Finds the table of `layout` in `file`: reads the position line (if any), the header line and
/// the lines ignored after it, so that the next line read is the first data line. False (with
/// `result` telling what was found) when the file ends before. A bad position value throws
/// ConversionError.
inline bool findTableStart(TDxTextFile &file, const TableLayout &layout, ScanResult &result)
{
    if (!layout.positionLine.empty()) {
        if (!file.FindLine(layout.positionLine)) {
            return false;
        }
        result.position = ParseFloatToken(file.Line().Token(layout.positionColumn));
        result.hasPosition = true;
    }
    if (!file.FindLine(layout.headerLine)) {
        return false;
    }
    result.headerFound = true;
    std::string_view raw;
    for (int i = 0; i < layout.ignoredLines; ++i) {
        if (!file.nextRawLine(raw)) {
            return false;
        }
    }
    return true;
}

/// Reads a model output table: the position line (if any), the header line, the ignored lines,
/// then one call of `onLine` per data line up to a line without tokens or the end of the file.
/// `onLine` returns false to stop early. `reserve` gets an estimate of the number of data lines
/// once the first one is known. Conversion errors become FormatErrors naming file and line; a
/// last line without its line end is left out with a warning.
template <typename Reserve, typename OnLine>
ScanResult scanTable(const QString &path, const TableLayout &layout, QStringList &warnings,
                     Reserve &&reserve, OnLine &&onLine)
{
    TDxTextFile file(path);
    ScanResult result;
    try {
        if (!findTableStart(file, layout, result)) {
            return result;
        }
        std::string_view raw;
        DataLine line;
        bool reserved = false;
        int sinceReport = 0;
        while (file.nextRawLine(raw)) {
            if (file.LineTerminated()) {
                line.splitTerminated(raw, layout.tokensNeeded); // its line end follows it
            } else {
                line.split(raw, layout.tokensNeeded);
            }
            if (line.count == 0) {
                break;
            }
            if (!file.LineTerminated()) {
                warnings << incompleteLastLine(path, file.LineNumber());
                break;
            }
            if (!reserved) {
                reserved = true;
                // Every data line holds a 17-character time stamp and numbers.
                const std::size_t lineBytes = std::max<std::size_t>(raw.size() + 2, 24);
                const double estimate = static_cast<double>(file.remainingBytes()) /
                                        static_cast<double>(lineBytes) * 1.05;
                reserve(static_cast<std::size_t>(estimate) + 1);
            }
            if (!onLine(line)) {
                break;
            }
            if (++sinceReport == ReadProgress::linesPerReport) {
                sinceReport = 0;
                const qint64 done = file.position();
                ReadProgress::report(path, done,
                                     done + file.remainingBytes());
            }
        }
    } catch (const ConversionError &e) {
        throw FormatError(fileLineMessage(path, file.LineNumber(), e.message()), path,
                          file.LineNumber());
    }
    return result;
}

} // namespace detail
} // namespace keldar::graphs
