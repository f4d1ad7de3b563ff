#pragma once

#include "core/graphs/OutputFile.h"
#include "core/graphs/OutputTables.h"
#include "core/graphs/TextFile.h"

#include <QString>
#include <QStringList>
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace keldar::graphs {

/// The records of one piece of a file: column views over a table that lives as long as the
/// chunk, and whatever a worker made of them.
struct RecordChunk
{
    std::vector<ColumnView> columns;
    std::size_t rows = 0;
    ByteBuffer text;                   ///< text a worker made of them (CSV, say)
    std::any figures;                  ///< anything else a worker made of them
    std::shared_ptr<const void> owner; ///< keeps the viewed table alive
};

/// Whether `kind` can be streamed: the large model output tables. Monthly files and measured
/// data are small and are read whole with readOutputFile.
bool isStreamable(OutputKind kind);

/// The columns (names and types, no rows) of the records of `kind`; for sediment concentration
/// files those of each of its two blocks. Throws keldar::Error for a kind that cannot stream.
std::vector<ColumnView> streamColumns(OutputKind kind);

/// How a file is streamed: the number of threads that parse, the calling one included (0: one
/// per core; 1: the calling thread alone), and the size of the pieces the file is cut into (at
/// line ends).
struct StreamTuning
{
    unsigned threads = 0;
    std::size_t pieceBytes = std::size_t(128) << 10; ///< small enough to stay in a core's cache
};

/// Reads the records of the model output file `path` without keeping them, with the same
/// results as readOutputFile: the data lines are cut into pieces at line ends and parsed on
/// several threads; `work` runs on the thread that parsed a piece (to format
/// it, say), `deliver` on the calling thread, piece by piece in file order. A sediment
/// concentration file is read twice: its surface records first, then its layer records. Memory
/// stays at a few pieces of a fraction of a MB whatever the file size.
///
/// Returns the warnings of the read (a last line cut short). Throws IoError for a missing or
/// unreadable file and keldar::Error for a kind that cannot stream; a bad value throws the
/// FormatError of readOutputFile (naming file and line) after the records before it have been
/// delivered. Unlike readOutputFile, a file without its table (no header line: empty, another
/// kind of file, cut before the table) is a FormatError too.
QStringList streamOutputFile(const QString &path, const OutputReadOptions &options,
                             const std::function<void(RecordChunk &)> &work,
                             const std::function<void(const RecordChunk &)> &deliver,
                             const StreamTuning &tuning = {});

} // namespace keldar::graphs
