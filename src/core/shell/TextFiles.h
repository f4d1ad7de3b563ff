#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace keldar::fileio {
class AtomicFile;
}

namespace keldar::shell {

/// The single-byte character sets of our text files. Model and input files are Latin-1; report
/// and summary texts are Windows-1252 (as Latin-1, but 0x80-0x9F hold typographic characters).
enum class TextEncoding { Latin1, Windows1252 };

/// Decodes single-byte text to a QString.
QString decodeText(const QByteArray &bytes, TextEncoding encoding);

/// Encodes a QString to single bytes; a character the set cannot hold becomes '?'.
QByteArray encodeText(const QString &text, TextEncoding encoding);

/// Replaces the file at `path` with `bytes` in one checked step (temporary file, flush, sync,
/// size check, rename). Every file the programs write goes this way. Throws IoError naming the
/// file and the cause (a full disk included); the old file then stays as it was.
void commitFile(const QString &path, const QByteArray &bytes, bool executable = false);

/// Writes a text file line by line, each line followed by CR LF, into a temporary file beside the
/// target that is renamed into place by `commit()` after the checks of commitFile. Destroyed
/// without `commit()` (an error half way), it removes the temporary file and the old file stays
/// as it was.
class TextFileWriter
{
public:
    /// Opens the temporary file. Throws IoError when it cannot be created.
    explicit TextFileWriter(const QString &path, TextEncoding encoding = TextEncoding::Latin1);
    ~TextFileWriter();
    TextFileWriter(const TextFileWriter &) = delete;
    TextFileWriter &operator=(const TextFileWriter &) = delete;

    /// Appends `line` and CR LF. Throws IoError on a write error.
    void writeLine(const QString &line);

    /// Appends several lines.
    void writeLines(const QStringList &lines);

    /// Renames the finished file into place. Throws IoError when that fails (the old file stays).
    void commit();

    const QString &path() const { return m_path; }

private:
    QString m_path;
    TextEncoding m_encoding;
    std::unique_ptr<fileio::AtomicFile> m_file;
};

/// Writes `lines` as a whole text file (each line followed by CR LF) through TextFileWriter.
void writeTextFile(const QString &path, const QStringList &lines,
                   TextEncoding encoding = TextEncoding::Latin1);

/// Reads a whole text file as lines without their line ends; CR LF and LF both end a line and a
/// final line end gives no extra empty line. Throws IoError when the file cannot be read.
QStringList readTextLines(const QString &path, TextEncoding encoding = TextEncoding::Latin1);

} // namespace keldar::shell
