#include "core/graphs/OutputStream.h"

#include "core/graphs/TableScanner.h"
#include "core/shell/Errors.h"

#include <QFile>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <span>
#include <thread>

namespace keldar::graphs {

using detail::DataLine;

namespace {

/// How the parse of a piece ended.
enum class PieceEnd {
    Open,         ///< every line was a data line: the table goes on in the next piece
    Blank,        ///< a line without tokens ended the table
    Unterminated, ///< the file's last line has no line end and was left out
    Failed,       ///< a value could not be converted
};

/// A run of whole lines of the file and what parsing it gave. Pieces are used again for later
/// runs of lines, with their text buffer and table: no fresh memory on the way.
struct Piece
{
    ByteBuffer data;
    std::shared_ptr<void> table; ///< the table the lines were parsed into, of the read's type
    RecordChunk chunk;
    qint64 lines = 0; ///< lines read, the one that ended the table included
    PieceEnd end = PieceEnd::Open;
    QString error;
    std::exception_ptr failure;
    bool done = false;
};

/// Parses pieces on worker threads and hands them back in the order they were submitted. The
/// thread that takes them parses too while it would otherwise wait: with one thread fewer than
/// cores, no core idles and no thread sleeps and wakes for every piece.
class PiecePipeline
{
public:
    PiecePipeline(unsigned workers, std::function<void(Piece &)> parse) : m_parse(std::move(parse))
    {
        for (unsigned i = 0; i < workers; ++i) {
            m_threads.emplace_back([this] { work(); });
        }
    }
    ~PiecePipeline()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread &thread : m_threads) {
            thread.join();
        }
    }
    PiecePipeline(const PiecePipeline &) = delete;
    PiecePipeline &operator=(const PiecePipeline &) = delete;

    void submit(const std::shared_ptr<Piece> &piece)
    {
        bool wake = false;
        {
            const std::lock_guard lock(m_mutex);
            m_order.push_back(piece);
            m_todo.push_back(piece);
            wake = m_idle > 0;
        }
        if (wake) {
            m_wake.notify_one();
        }
    }
    std::size_t inFlight() const
    {
        const std::lock_guard lock(m_mutex);
        return m_order.size();
    }
    /// The oldest piece, once parsed; nothing when no piece is in flight.
    std::shared_ptr<Piece> takeNext()
    {
        std::unique_lock lock(m_mutex);
        if (m_order.empty()) {
            return {};
        }
        while (!m_order.front()->done) {
            if (!m_todo.empty()) {
                std::shared_ptr<Piece> piece = std::move(m_todo.front());
                m_todo.pop_front();
                lock.unlock();
                parse(*piece);
                lock.lock();
                piece->done = true;
                continue;
            }
            m_waiting = true;
            m_done.wait(lock);
            m_waiting = false;
        }
        std::shared_ptr<Piece> piece = std::move(m_order.front());
        m_order.pop_front();
        return piece;
    }

private:
    void parse(Piece &piece)
    {
        try {
            m_parse(piece);
        } catch (...) {
            piece.failure = std::current_exception();
        }
    }

    void work()
    {
        for (;;) {
            std::shared_ptr<Piece> piece;
            {
                std::unique_lock lock(m_mutex);
                ++m_idle;
                m_wake.wait(lock, [this] { return m_stop || !m_todo.empty(); });
                --m_idle;
                if (m_stop) {
                    return;
                }
                piece = std::move(m_todo.front());
                m_todo.pop_front();
            }
            parse(*piece);
            bool wake = false;
            {
                const std::lock_guard lock(m_mutex);
                piece->done = true;
                wake = m_waiting;
            }
            if (wake) {
                m_done.notify_one();
            }
        }
    }

    std::function<void(Piece &)> m_parse;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::deque<std::shared_ptr<Piece>> m_order, m_todo;
    unsigned m_idle = 0;    ///< workers waiting for a piece
    bool m_waiting = false; ///< the taking thread waits for the oldest piece
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

/// Parses the lines of `piece` into a fresh copy of `prototype` (an empty table with the
/// options of the read), with the stop rules of the whole-file loader, and runs `work` on the
/// records `select` picks from it.
template <typename Table, typename Select>
void parsePiece(Piece &piece, const Table &prototype, std::size_t tokensNeeded, Select select,
                const std::function<void(RecordChunk &)> &work)
{
    std::shared_ptr<Table> table;
    if (piece.table && piece.table.use_count() == 1) {
        // No chunk of an earlier run of lines still views it.
        table = std::static_pointer_cast<Table>(piece.table);
        *table = prototype; // empty again, its columns keep their room
    } else {
        table = std::make_shared<Table>(prototype);
        piece.table = table;
    }
    const char *p = piece.data.data();
    const char *const end = p + piece.data.size();
    if (const auto *first = static_cast<const char *>(
            std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) {
        // Room for the piece's lines, estimated from its first one: no growing on the way.
        table->reserve(piece.data.size() / std::size_t(first - p + 1) * 11 / 10 + 16);
    }
    TimeStampDecoder decoder;
    DataLine line;
    while (p != end) {
        const auto *newline =
            static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        std::size_t length = static_cast<std::size_t>((newline ? newline : end) - p);
        if (length > 0 && p[length - 1] == '\r') {
            --length;
        }
        ++piece.lines;
        if (newline != nullptr) {
            line.splitTerminated(std::string_view(p, length), tokensNeeded);
        } else {
            line.split(std::string_view(p, length), tokensNeeded);
        }
        if (line.count == 0) {
            piece.end = PieceEnd::Blank;
            break;
        }
        if (newline == nullptr) {
            piece.end = PieceEnd::Unterminated;
            break;
        }
        try {
            table->appendLine(line, decoder);
        } catch (const ConversionError &e) {
            piece.end = PieceEnd::Failed;
            piece.error = e.message();
            break;
        }
        p = newline + 1;
    }
    const auto &records = select(*table);
    piece.chunk.columns = records.columns();
    piece.chunk.rows = records.count();
    piece.chunk.owner = table;
    if (work) {
        work(piece.chunk);
    }
}

/// The error of a file that has not the table its extension promises: empty, some other file,
/// or cut off before its table began.
QString noTableMessage(const QString &path, const detail::TableLayout &layout,
                       const detail::ScanResult &found)
{
    const auto words = [](std::span<const std::string_view> line) {
        QStringList joined;
        for (const std::string_view word : line) {
            joined << QString::fromLatin1(word.data(), qsizetype(word.size()));
        }
        return joined.join(QLatin1Char(' '));
    };
    const QString missing = !layout.positionLine.empty() && !found.hasPosition
                                ? words(layout.positionLine)
                                : words(layout.headerLine);
    return QStringLiteral("File '%1' is not a model output file of its kind: no line \"%2\" "
                          "(with the lines that follow it) was found.")
        .arg(path, missing);
}

/// Streams the table of one file kind; see streamOutputFile.
template <typename Table, typename Select>
void streamTable(const QString &path, const Table &prototype, Select select,
                 const std::function<void(RecordChunk &)> &work,
                 const std::function<void(const RecordChunk &)> &deliver,
                 const StreamTuning &tuning, QStringList &warnings)
{
    const detail::TableLayout layout = prototype.layout();
    qint64 dataStart = 0;
    qint64 lineBase = 0;
    {
        TDxTextFile file(path);
        detail::ScanResult found;
        try {
            if (!detail::findTableStart(file, layout, found)) {
                throw FormatError(noTableMessage(path, layout, found), path, file.LineNumber());
            }
        } catch (const ConversionError &e) {
            throw FormatError(fileLineMessage(path, file.LineNumber(), e.message()), path,
                              file.LineNumber());
        }
        dataStart = file.position();
        lineBase = file.LineNumber();
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !in.seek(dataStart)) {
        throw IoError(QLatin1String("Unable to open file '") + path + QLatin1String("': ") +
                          in.errorString(),
                      path);
    }
    const unsigned threads =
        tuning.threads > 0 ? tuning.threads : std::max(1U, std::thread::hardware_concurrency());
    const std::size_t pieceBytes = std::max<std::size_t>(tuning.pieceBytes, 64);
    // Enough pieces ahead to keep every thread busy while the oldest is delivered.
    const std::size_t maxInFlight = 2 * std::size_t(threads) + 1;
    PiecePipeline pipeline(threads - 1, [&](Piece &piece) {
        parsePiece(piece, prototype, layout.tokensNeeded, select, work);
    });

    std::vector<std::shared_ptr<Piece>> spare; // delivered pieces, to be filled again
    std::string carry; // the start of a line that the last piece cut off
    bool atEnd = false;
    const auto readPiece = [&]() {
        std::shared_ptr<Piece> piece;
        if (spare.empty()) {
            piece = std::make_shared<Piece>();
        } else {
            piece = std::move(spare.back());
            spare.pop_back();
        }
        piece->data.resize(carry.size());
        if (!carry.empty()) {
            std::memcpy(piece->data.data(), carry.data(), carry.size());
        }
        carry.clear();
        for (;;) {
            const std::size_t old = piece->data.size();
            piece->data.resize(old + pieceBytes);
            const qint64 got = in.read(piece->data.data() + old, qint64(pieceBytes));
            if (got < 0) {
                throw IoError(QLatin1String("Unable to read file '") + path +
                                  QLatin1String("': ") + in.errorString(),
                              path);
            }
            piece->data.resize(old + std::size_t(got));
            if (got == 0) {
                atEnd = true; // the rest, with a last line that may lack its line end
                break;
            }
            const std::string_view text(piece->data.data(), piece->data.size());
            const std::size_t cut = text.rfind('\n');
            if (cut != std::string_view::npos && cut >= old) {
                carry.assign(text.substr(cut + 1));
                piece->data.resize(cut + 1);
                break;
            }
            // A line longer than a piece: read on.
        }
        return piece;
    };
    const auto recycle = [&](const std::shared_ptr<Piece> &piece) {
        piece->chunk.columns.clear();
        piece->chunk.rows = 0;
        piece->chunk.text.resize(0);
        piece->chunk.figures.reset();
        piece->chunk.owner.reset();
        piece->lines = 0;
        piece->end = PieceEnd::Open;
        piece->error.clear();
        piece->failure = nullptr;
        piece->done = false;
        spare.push_back(piece);
    };

    for (;;) {
        while (!atEnd && pipeline.inFlight() < maxInFlight) {
            pipeline.submit(readPiece());
        }
        const std::shared_ptr<Piece> piece = pipeline.takeNext();
        if (!piece) {
            return;
        }
        if (piece->failure) {
            std::rethrow_exception(piece->failure);
        }
        if (piece->chunk.rows > 0) {
            deliver(piece->chunk);
        }
        const qint64 lastLine = lineBase + piece->lines;
        const PieceEnd pieceEnd = piece->end;
        const QString pieceError = piece->error;
        recycle(piece);
        switch (pieceEnd) {
        case PieceEnd::Open:
            break;
        case PieceEnd::Blank:
            return;
        case PieceEnd::Unterminated:
            warnings << detail::incompleteLastLine(path, lastLine);
            return;
        case PieceEnd::Failed:
            throw FormatError(fileLineMessage(path, lastLine, pieceError), path, lastLine);
        }
        lineBase = lastLine;
    }
}

template <typename Table>
void streamWhole(const QString &path, const Table &prototype,
                 const std::function<void(RecordChunk &)> &work,
                 const std::function<void(const RecordChunk &)> &deliver,
                 const StreamTuning &tuning, QStringList &warnings)
{
    streamTable(
        path, prototype, [](const Table &table) -> const Table & { return table; }, work, deliver,
        tuning, warnings);
}

} // namespace

bool isStreamable(OutputKind kind)
{
    return kind != OutputKind::MonthlyResidence && kind != OutputKind::MeasuredData;
}

std::vector<ColumnView> streamColumns(OutputKind kind)
{
    switch (kind) {
    case OutputKind::Hydrology:
        return HydrologyTable().columns();
    case OutputKind::MassFlux:
        return MassFluxTable().columns();
    case OutputKind::WaterMassBalance:
        return WaterMassBalanceTable().columns();
    case OutputKind::SedimentMassBalance:
        return SedimentMassBalanceTable().columns();
    case OutputKind::Distribution:
    case OutputKind::SegmentDistribution:
        return DistributionTable().columns();
    case OutputKind::WaterConcentration:
        return WaterConcentrationTable().columns();
    case OutputKind::SedimentConcentration:
        return SedimentConcentrationTable().columns();
    case OutputKind::MonthlyResidence:
    case OutputKind::MeasuredData:
        break;
    }
    throw keldar::Error(QStringLiteral("This kind of file is read whole, not streamed."));
}

QStringList streamOutputFile(const QString &path, const OutputReadOptions &options,
                             const std::function<void(RecordChunk &)> &work,
                             const std::function<void(const RecordChunk &)> &deliver,
                             const StreamTuning &tuning)
{
    checkOutputFileShape(path);
    const auto kind = outputKindOf(path);
    if (!kind || !isStreamable(*kind)) {
        throw keldar::Error(QLatin1String("File '") + path +
                            QLatin1String("' is no model output file that can be streamed."));
    }
    QStringList warnings;
    switch (*kind) {
    case OutputKind::Hydrology: {
        HydrologyTable table;
        table.pond = options.pond;
        streamWhole(path, table, work, deliver, tuning, warnings);
        break;
    }
    case OutputKind::MassFlux:
        streamWhole(path, MassFluxTable(), work, deliver, tuning, warnings);
        break;
    case OutputKind::WaterMassBalance:
        streamWhole(path, WaterMassBalanceTable(), work, deliver, tuning, warnings);
        break;
    case OutputKind::SedimentMassBalance:
        streamWhole(path, SedimentMassBalanceTable(), work, deliver, tuning, warnings);
        break;
    case OutputKind::Distribution:
    case OutputKind::SegmentDistribution: {
        DistributionTable table;
        table.atSegment = *kind == OutputKind::SegmentDistribution;
        streamWhole(path, table, work, deliver, tuning, warnings);
        break;
    }
    case OutputKind::WaterConcentration: {
        WaterConcentrationTable table;
        table.suspendedSolidsFactor = options.concSuspSolid * 1000;
        streamWhole(path, table, work, deliver, tuning, warnings);
        break;
    }
    case OutputKind::SedimentConcentration: {
        // The surface records come first, then the layer records: one pass for each, so that
        // neither is kept.
        SedimentConcentrationFile table;
        table.porosity = options.porosity;
        table.bulkDensity = options.bulkDensity;
        QStringList layerWarnings;
        streamTable(
            path, table,
            [](const SedimentConcentrationFile &f) -> const SedimentConcentrationTable & {
                return f.surface;
            },
            work, deliver, tuning, warnings);
        streamTable(
            path, table,
            [](const SedimentConcentrationFile &f) -> const SedimentConcentrationTable & {
                return f.layers;
            },
            work, deliver, tuning, layerWarnings);
        break;
    }
    case OutputKind::MonthlyResidence:
    case OutputKind::MeasuredData:
        break;
    }
    return warnings;
}

} // namespace keldar::graphs
