/*
 * Exercises the line tokenizer and the buffered text-file reader. The TDxLine tests parse strings
 * directly through parsed(). TextFileTest writes bytes to a file in a temporary directory and
 * opens it with TDxTextFile, then checks line reading, line numbers, searching, rewinding and
 * end-of-file behaviour. A randomized test checks the free function splitTokens against TDxLine,
 * token by token.
 */
#include "core/graphs/TextFile.h"

#include "core/shell/Errors.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

using namespace keldar::graphs;
using keldar::test::TempDirTest;
using keldar::test::writeAll;

namespace {

// Parses into a fresh TDxLine and returns it by value, so each expectation fits in one expression.
TDxLine parsed(std::string_view text)
{
    TDxLine line;
    line.Parse(text);
    return line;
}

class TextFileTest : public TempDirTest
{
protected:
    // Every call writes to the same name, f.txt, so a later call replaces the earlier content; the
    // full path is returned for the reader.
    QString file(const QByteArray &bytes)
    {
        const QString name = path(QStringLiteral("f.txt"));
        writeAll(name, bytes);
        return name;
    }
};

} // namespace

// Tokens are numbered from 1. Index 0 gives the whole line, leading blanks included, and any index
// outside 1..count gives an empty string. RestOfLine(2) keeps the line's trailing blanks from
// token 2 on.
TEST(TDxLine, splitsAtBlanksOnly)
{
    const TDxLine line = parsed("  a   b  ");
    EXPECT_EQ(line.TokenCount(), 2);
    EXPECT_EQ(line.Token(1), "a");
    EXPECT_EQ(line.Token(2), "b");
    EXPECT_EQ(line.RestOfLine(2), "b  ");
    EXPECT_EQ(line.Token(0), "  a   b  ");
    EXPECT_EQ(line.RestOfLine(0), "  a   b  ");
    EXPECT_EQ(line.Token(3), "");
    EXPECT_EQ(line.Token(-1), "");
    EXPECT_EQ(line.RestOfLine(99), "");
    EXPECT_EQ(line.FirstToken(), "a");
    EXPECT_EQ(line.LastToken(), "b");

    // Empty and all-blank lines both have zero tokens, and the first and last token then come back
    // empty.
    for (const char *blank : {"", "   "}) {
        const TDxLine empty = parsed(blank);
        EXPECT_EQ(empty.TokenCount(), 0);
        EXPECT_EQ(empty.FirstToken(), "");
        EXPECT_EQ(empty.LastToken(), "");
    }
    // Only spaces separate tokens, so a tab stays inside its token and "a\tb" counts as one.
    EXPECT_EQ(parsed("a\tb").TokenCount(), 1);
}

// 300 tokens go past 256, so the token count is not capped at a small fixed size; IndexOfToken
// gives the 1-based position.
TEST(TDxLine, holdsAnyNumberOfTokens)
{
    std::string text;
    for (int i = 1; i <= 300; ++i) {
        text += std::to_string(i) + " ";
    }
    const TDxLine line = parsed(text);
    ASSERT_EQ(line.TokenCount(), 300);
    EXPECT_EQ(line.Token(256), "256");
    EXPECT_EQ(line.LastToken(), "300");
    EXPECT_EQ(line.IndexOfToken("299"), 299);
}

// Matching is case-sensitive and works on whole tokens. "*Dat-Hr" is a single token, so it does
// not match the two tokens "*" and "Dat-Hr", and a line shorter than the prefix fails.
// IndexOfToken gives 0 when there is no match.
TEST(TDxLine, comparesTokensExactly)
{
    const TDxLine header = parsed("* Dat-Hr t hrc");
    EXPECT_TRUE(header.StartsWithTokens({"*", "Dat-Hr"}));
    EXPECT_FALSE(parsed("*Dat-Hr x").StartsWithTokens({"*", "Dat-Hr"}));
    EXPECT_FALSE(parsed("* dat-hr").StartsWithTokens({"*", "Dat-Hr"}));
    EXPECT_FALSE(parsed("*").StartsWithTokens({"*", "Dat-Hr"}));
    EXPECT_EQ(header.IndexOfToken("hrc"), 4);
    EXPECT_EQ(header.IndexOfToken("HRC"), 0);
    EXPECT_TRUE(header.TokenIs("t", 3));
    EXPECT_FALSE(header.TokenIs("T", 3));
}

// The constructor throws for a missing file, and the error carries the path both in its message
// and in path().
TEST_F(TextFileTest, missingFileIsReportedWithItsName)
{
    const QString missing = path(QStringLiteral("nothing.hyb"));
    try {
        TDxTextFile reader(missing);
        FAIL() << "no error";
    } catch (const keldar::IoError &e) {
        EXPECT_EQ(e.message(), QLatin1String("File '") + missing + QLatin1String("' not found"));
        EXPECT_EQ(e.path(), missing);
    }
}

// All three byte sequences must give the same two lines, whether they end in CR LF or LF and
// whether the last line has a terminator. After the last line AtEnd is true, and one more ReadLine
// fails but keeps the current line and the line number.
TEST_F(TextFileTest, readsCrLfAndLfAlikeAndKeepsTheLastLineAtTheEnd)
{
    for (const QByteArray &bytes : {QByteArray("one 1\r\ntwo 2\r\n"), QByteArray("one 1\ntwo 2\n"),
                                    QByteArray("one 1\r\ntwo 2")}) {
        TDxTextFile reader(file(bytes));
        ASSERT_TRUE(reader.ReadLine());
        EXPECT_EQ(reader.Line().LastToken(), "1");
        EXPECT_EQ(reader.LineNumber(), 1);
        ASSERT_TRUE(reader.ReadLine());
        EXPECT_EQ(reader.Line().LineText(), "two 2");
        EXPECT_TRUE(reader.AtEnd());
        EXPECT_FALSE(reader.ReadLine());
        EXPECT_EQ(reader.Line().LineText(), "two 2");
        EXPECT_EQ(reader.LineNumber(), 2);
    }
    // LineTerminated tells whether the current line ended with a line break: true for "a", false
    // for the unterminated "b".
    TDxTextFile unterminated(file("a\r\nb"));
    unterminated.ReadLine();
    EXPECT_TRUE(unterminated.LineTerminated());
    unterminated.ReadLine();
    EXPECT_FALSE(unterminated.LineTerminated());
}

TEST_F(TextFileTest, findLineStartsAfterTheCurrentLine)
{
    TDxTextFile reader(file("* Dat-Hr first\r\nx\r\n* Dat-Hr second\r\nlast\r\n"));
    ASSERT_TRUE(reader.FindLine({"*", "Dat-Hr"}));
    EXPECT_EQ(reader.Line().LastToken(), "first");
    ASSERT_TRUE(reader.FindLine({"*", "Dat-Hr"}));
    EXPECT_EQ(reader.Line().LastToken(), "second");
    EXPECT_FALSE(reader.FindLine({"*", "Dat-Hr"}));
    EXPECT_EQ(reader.Line().LineText(), "last");

    ASSERT_TRUE(reader.Rewind());
    EXPECT_EQ(reader.Line().TokenCount(), 0);
    ASSERT_TRUE(reader.FindLine({"*", "Dat-Hr"}));
    EXPECT_EQ(reader.Line().LastToken(), "first");
    EXPECT_EQ(reader.LineNumber(), 1);
}

TEST_F(TextFileTest, skipsEmptyLines)
{
    TDxTextFile reader(file("\r\n   \r\nvalue\r\n"));
    reader.SkipEmptyLines();
    EXPECT_EQ(reader.Line().FirstToken(), "value");
    EXPECT_EQ(reader.LineNumber(), 3);
}

// A 3 MiB line must be assembled across several reads, and the line after it must still be found
// intact.
TEST_F(TextFileTest, readsLinesLongerThanOneBlock)
{
    const QByteArray longLine(3 * 1024 * 1024, 'x');
    TDxTextFile reader(file("short\r\n" + longLine + "\r\nend"));
    ASSERT_TRUE(reader.ReadLine());
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_EQ(reader.Line().LineText().size(), static_cast<std::size_t>(longLine.size()));
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_EQ(reader.Line().LineText(), "end");
}

// The fixed seed 3 makes the 20000 lines repeat on every run. Spaces are weighted heavily, and a
// tab and a non-ASCII byte are mixed in. Lines hold at most 40 characters, so at most 20 tokens,
// which fits the 64 slots.
TEST(TDxLine, fastSplitterAgreesWithTheLineTokens)
{
    std::mt19937 random(3);
    const char alphabet[] = {' ', ' ', ' ', 'a', '\t', '1', '\xe9'};
    for (int i = 0; i < 20000; ++i) {
        std::string text(random() % 41, ' ');
        for (char &c : text) {
            c = alphabet[random() % sizeof alphabet];
        }
        const TDxLine line = parsed(text);
        std::array<std::string_view, 64> tokens{};
        const std::size_t count = splitTokens(text, tokens.data(), tokens.size());
        ASSERT_EQ(static_cast<int>(count), line.TokenCount()) << '"' << text << '"';
        for (std::size_t k = 0; k < count; ++k) {
            ASSERT_EQ(tokens[k], line.Token(static_cast<int>(k) + 1)) << '"' << text << '"';
        }
        // With room for only 2 views, splitTokens returns min(count, 2): a line of 5 tokens yields
        // 2.
        EXPECT_EQ(splitTokens(text, tokens.data(), 2), std::min<std::size_t>(count, 2));
    }
}
