/*
 * Converts between QString and the two single-byte character sets, and reads and writes whole text
 * files. decodeText and encodeText map each byte to one character and back, with one table
 * covering bytes 0x80..0x9F of Windows-1252. Writers encode each line, add CR LF and hand the
 * bytes to an atomic file whose commit puts them in place. Every fileio::WriteError is rethrown as
 * an IoError carrying the target path, so callers catch one error type. readTextLines reads the
 * file in one go and splits it at each LF.
 */
#include "core/shell/TextFiles.h"

#include "core/shell/Errors.h"
#include "fileio/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>

namespace keldar::shell {
namespace {

// Unicode code points of the bytes 0x80..0x9F in Windows-1252; 0 where the byte is undefined
// (it is then read as the Latin-1 control character of the same value).
constexpr std::array<char16_t, 32> windows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// ASCII and 0xA0..0xFF are the same in both sets and pass unchanged. Windows-1252 then searches
// the table, whose index i stands for byte 0x80 + i. Latin-1 takes 0x80..0x9F as themselves, and
// anything else becomes '?'. Example: U+00E9 gives byte 0xE9 in either set.
char encodeChar(QChar c, TextEncoding encoding)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
        return static_cast<char>(static_cast<unsigned char>(u));
    }
    if (encoding == TextEncoding::Windows1252) {
        for (std::size_t i = 0; i < windows1252High.size(); ++i) {
            if (windows1252High[i] == u) {
                return static_cast<char>(0x80 + i);
            }
        }
    } else if (u <= 0xFF) {
        return static_cast<char>(static_cast<unsigned char>(u));
    }
    return '?';
}

} // namespace

QString decodeText(const QByteArray &bytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::Latin1) {
        return QString::fromLatin1(bytes);
    }
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        // A byte in 0x80..0x9F with a non-zero table entry takes that entry; every other byte
        // becomes the code point of the same value.
        if (b >= 0x80 && b <= 0x9F && windows1252High[b - 0x80] != 0) {
            text.append(QChar(windows1252High[b - 0x80]));
        } else {
            text.append(QChar(static_cast<char16_t>(b)));
        }
    }
    return text;
}

QByteArray encodeText(const QString &text, TextEncoding encoding)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        bytes.append(encodeChar(c, encoding));
    }
    return bytes;
}

namespace {

// Encodes the path in the local file-name encoding for the std::string interface of AtomicFile.
std::string nativePath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

[[noreturn]] void rethrow(const fileio::WriteError &error, const QString &path)
{
    throw IoError(QString::fromLocal8Bit(error.what()), path);
}

} // namespace

void commitFile(const QString &path, const QByteArray &bytes, bool executable)
{
    try {
        fileio::AtomicFile file(nativePath(path));
        file.setExecutable(executable);
        file.write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        file.commit();
    } catch (const fileio::WriteError &error) {
        rethrow(error, path);
    }
}

TextFileWriter::TextFileWriter(const QString &path, TextEncoding encoding)
    : m_path(path), m_encoding(encoding)
{
    try {
        m_file = std::make_unique<fileio::AtomicFile>(nativePath(path));
    } catch (const fileio::WriteError &error) {
        rethrow(error, path);
    }
}

// Defined here rather than in the header because unique_ptr needs the complete AtomicFile type to
// delete it.
TextFileWriter::~TextFileWriter() = default;

void TextFileWriter::writeLine(const QString &line)
{
    QByteArray bytes = encodeText(line, m_encoding);
    // CR LF is added after encoding, so every line, the last one included, ends with it.
    bytes.append("\r\n", 2);
    try {
        m_file->write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const fileio::WriteError &error) {
        rethrow(error, m_path);
    }
}

void TextFileWriter::writeLines(const QStringList &lines)
{
    for (const QString &line : lines) {
        writeLine(line);
    }
}

void TextFileWriter::commit()
{
    try {
        m_file->commit();
    } catch (const fileio::WriteError &error) {
        rethrow(error, m_path);
    }
}

void writeTextFile(const QString &path, const QStringList &lines, TextEncoding encoding)
{
    TextFileWriter writer(path, encoding);
    writer.writeLines(lines);
    writer.commit();
}

QStringList readTextLines(const QString &path, TextEncoding encoding)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw IoError(QStringLiteral("Cannot read the file '%1': %2")
                          .arg(QDir::toNativeSeparators(path), file.errorString()),
                      path);
    }
    const QByteArray bytes = file.readAll();
    // A failed read is checked apart from a failed open; both give the same message with Qt's
    // error text.
    if (file.error() != QFileDevice::NoError) {
        throw IoError(QStringLiteral("Cannot read the file '%1': %2")
                          .arg(QDir::toNativeSeparators(path), file.errorString()),
                      path);
    }
    QStringList lines;
    qsizetype start = 0;
    // Example: the bytes "a\r\nb" give "a" (its CR dropped) and then "b" as a last line without a
    // break. "a\n" gives only "a", and an empty file gives no lines.
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        const bool lastWithoutBreak = end < 0;
        if (lastWithoutBreak) {
            end = bytes.size();
        }
        qsizetype lineEnd = end;
        // A CR is dropped only right before an LF; a CR at the very end of a file without a final
        // LF stays in the last line.
        if (!lastWithoutBreak && lineEnd > start && bytes[lineEnd - 1] == '\r') {
            --lineEnd;
        }
        lines.append(decodeText(bytes.mid(start, lineEnd - start), encoding));
        start = end + 1;
    }
    return lines;
}

} // namespace keldar::shell
