// keldar output FILE [--csv | --summary]: reads a model output or measured-data file by its
// extension and prints its records as CSV or a JSON summary. Times print as ISO text
// "yyyy-mm-dd hh:mm:ss"; numbers in their shortest round-trip form.
#include "cli/Command.h"
#include "cli/OutputSummary.h"
#include "core/graphs/OutputFile.h"
#include "core/graphs/OutputStream.h"
#include "core/shell/Errors.h"
#include "core/shell/Numbers.h"

#include <algorithm>
#include <any>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace keldar::cli {
namespace {

using graphs::ColumnView;

double parseOption(const QString &option, const QString &value)
{
    const auto number = shell::parseDouble(value);
    if (!number) {
        throw UsageError{option + QLatin1String(" needs a number, not '") + value +
                         QLatin1Char('\'')};
    }
    return *number;
}

/// Writes records as CSV lines: numbers in their shortest round-trip form and times as ISO
/// text, straight into the output text; the date part of the time stamps is made once per day.
class CsvWriter
{
public:
    /// Appends the CSV lines of `rows` records to `text`, which it grows as needed.
    template <typename Text>
    void appendRows(const std::vector<ColumnView> &columns, std::size_t rows, Text &text)
    {
        // A cell takes at most 32 characters (a number 24; a time stamp 19, more only for a
        // year beyond 9999) and its comma, and room for copies of 48 bytes at a time.
        const std::size_t rowRoom = columns.size() * 64 + 1;
        m_last.assign(columns.size(), LastNumber{});
        std::size_t used = text.size();
        for (std::size_t r = 0; r < rows; ++r) {
            if (text.size() - used < rowRoom) {
                text.resize(used + std::max(rowRoom, (rows - r) * (rowRoom / 4 + 1)));
            }
            char *const start = text.data() + used;
            char *out = start;
            for (std::size_t c = 0; c < columns.size(); ++c) {
                if (c > 0) {
                    *out++ = ',';
                }
                const ColumnView &column = columns[c];
                switch (column.type) {
                case ColumnView::Type::Real:
                    out = writeNumber(column.reals[r], m_last[c], out);
                    break;
                case ColumnView::Type::Integer:
                    out = std::to_chars(out, out + 32, column.integers[r]).ptr;
                    break;
                case ColumnView::Type::Time:
                    out = writeTime(column.times[r], out);
                    break;
                }
            }
            *out++ = '\n';
            used += std::size_t(out - start);
        }
        text.resize(used);
    }

private:
    /// The text of a column's last number: times, distances and segment data repeat from one
    /// record to the next, and their text need not be made again.
    struct LastNumber
    {
        std::uint64_t bits = 0;
        std::uint8_t length = 0; ///< 0: none yet
        std::array<char, 48> text{}; ///< room for writeShortest's 40
    };

    static char *writeNumber(double value, LastNumber &last, char *out)
    {
        const auto bits = std::bit_cast<std::uint64_t>(value);
        if (last.length == 0 || bits != last.bits) {
            last.bits = bits;
            last.length = static_cast<std::uint8_t>(
                shell::writeShortest(last.text.data(), value) - last.text.data());
        }
        std::memcpy(out, last.text.data(), last.text.size()); // the cell has room for all
        return out + last.length;
    }

    // "yyyy-mm-dd hh:mm:00" as formatIsoDateTime writes it: the date part of the day (through
    // formatIsoDateTime itself), then the hour and minute, always two digits each.
    char *writeTime(graphs::ModelTime time, char *out)
    {
        std::int64_t day = time / graphs::minutesPerDay;
        std::int64_t minutes = time % graphs::minutesPerDay;
        if (minutes < 0) {
            minutes += graphs::minutesPerDay;
            --day;
        }
        if (!m_hasDay || day != m_day) {
            const std::string date = graphs::formatIsoDateTime(day * graphs::minutesPerDay);
            // Keeps the blank after the date; a year beyond 9999 makes the part longer.
            m_dateLength = std::min(date.size() - 8, m_datePart.size());
            std::memcpy(m_datePart.data(), date.data(), m_dateLength);
            m_day = day;
            m_hasDay = true;
        }
        const auto hour = static_cast<int>(minutes / 60);
        const auto minute = static_cast<int>(minutes % 60);
        const char clock[8] = {char('0' + hour / 10),   char('0' + hour % 10), ':',
                               char('0' + minute / 10), char('0' + minute % 10), ':',
                               '0',                     '0'};
        std::memcpy(out, m_datePart.data(), m_datePart.size()); // the cell has room for all
        out += m_dateLength;
        std::memcpy(out, clock, sizeof clock);
        return out + sizeof clock;
    }

    std::vector<LastNumber> m_last;
    std::int64_t m_day = 0;
    bool m_hasDay = false;
    std::array<char, 32> m_datePart{};
    std::size_t m_dateLength = 0;
};

std::string csvHeader(const std::vector<ColumnView> &columns)
{
    std::string text;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        text += (c == 0 ? "" : ",") + columns[c].name;
    }
    return text + '\n';
}

/// Prints a file read whole (monthly files, measured data).
void printContents(const graphs::OutputContents &contents, bool csv, std::ostream &out)
{
    const auto blocks = contents.columnBlocks();
    if (csv) {
        CsvWriter writer;
        std::string text = csvHeader(blocks.front());
        for (const auto &columns : blocks) {
            writer.appendRows(columns, columns.front().times.size(), text);
        }
        out << text;
        return;
    }
    SummaryBuilder summary(blocks.front());
    for (const auto &columns : blocks) {
        summary.add(columns);
    }
    summary.print(out, contents.recordCount());
}

/// Streams a model output table: parsed and formatted on all cores, written in file order,
/// nothing kept. The CSV header goes out with the first records (or at the end), so that a
/// file that cannot be read prints nothing.
QStringList streamContents(const QString &file, graphs::OutputKind kind,
                           const graphs::OutputReadOptions &options, bool csv, std::ostream &out)
{
    const std::vector<ColumnView> columns = graphs::streamColumns(kind);
    if (csv) {
        bool headerDone = false;
        const auto header = [&] {
            if (!headerDone) {
                out << csvHeader(columns);
                headerDone = true;
            }
        };
        const QStringList warnings = graphs::streamOutputFile(
            file, options,
            [](graphs::RecordChunk &chunk) {
                CsvWriter().appendRows(chunk.columns, chunk.rows, chunk.text);
            },
            [&](const graphs::RecordChunk &chunk) {
                header();
                out.write(chunk.text.data(), static_cast<std::streamsize>(chunk.text.size()));
            });
        header();
        return warnings;
    }
    SummaryBuilder summary(columns);
    std::size_t records = 0;
    const QStringList warnings = graphs::streamOutputFile(
        file, options,
        [](graphs::RecordChunk &chunk) { chunk.figures = SummaryBuilder::partOf(chunk.columns); },
        [&](const graphs::RecordChunk &chunk) {
            summary.add(chunk.columns,
                        std::any_cast<const std::vector<SummaryBuilder::Part> &>(chunk.figures));
            records += chunk.rows;
        });
    summary.print(out, records);
    return warnings;
}

int runOutput(CommandContext &context)
{
    const QString file = context.args.front();
    const bool csv = context.isSet(QStringLiteral("csv"));
    const bool summary = context.isSet(QStringLiteral("summary"));
    graphs::OutputReadOptions options;
    options.pond = context.isSet(QStringLiteral("pond"));
    if (context.isSet(QStringLiteral("water")) && context.isSet(QStringLiteral("sediment"))) {
        throw UsageError{QStringLiteral("--water and --sediment exclude each other")};
    }
    if (context.isSet(QStringLiteral("water"))) {
        options.sedimentMeasures = false;
    } else if (context.isSet(QStringLiteral("sediment"))) {
        options.sedimentMeasures = true;
    }
    for (const auto &[name, target] :
         {std::pair{"conc-susp-solid", &options.concSuspSolid},
          std::pair{"porosity", &options.porosity}, std::pair{"bulk-density", &options.bulkDensity}}) {
        const QString option = QString::fromLatin1(name);
        if (context.isSet(option)) {
            *target = parseOption(QStringLiteral("--") + option, context.value(option));
        }
    }
    if (csv && summary) {
        throw UsageError{QStringLiteral("--csv and --summary exclude each other")};
    }
    const auto warn = [&context](const QStringList &warnings) {
        for (const QString &warning : warnings) {
            context.err << "keldar output: warning: " << warning.toStdString() << "\n";
        }
    };
    const auto kind = graphs::outputKindOf(file);
    if (kind && graphs::isStreamable(*kind)) {
        warn(streamContents(file, *kind, options, csv, context.out));
        return ExitOk;
    }
    const graphs::OutputContents contents = graphs::readOutputFile(file, options);
    warn(contents.warnings());
    if (contents.kind == graphs::OutputKind::MeasuredData && !contents.complete) {
        context.err << "keldar output: " << file.toStdString() << ": "
                    << graphs::noDateTimeMessage().toStdString() << "\n";
        return ExitError;
    }
    printContents(contents, csv, context.out);
    return ExitOk;
}

const CommandRegistration registration(
    "output",
    {QStringLiteral("FILE"),
     QStringLiteral("Reads a model output file (.hyb .mfl .mob .mwa .msa .dba .db1-9 .cwa .cs1-9) "
                    "or measured data (.dat) and prints its records as CSV or a JSON summary (the "
                    "default). Times print as \"yyyy-mm-dd hh:mm:ss\"; factors default to 1."),
     {{QStringLiteral("csv"), QStringLiteral("Prints every record as CSV.")},
      {QStringLiteral("summary"), QStringLiteral("Prints a JSON summary (the default).")},
      {QStringLiteral("pond"), QStringLiteral("Reads the file of a pond.")},
      {QStringLiteral("conc-susp-solid"),
       QStringLiteral("Concentration of suspended solids in mg/L."), QStringLiteral("MG_PER_L")},
      {QStringLiteral("porosity"), QStringLiteral("Porosity of the sediment."),
       QStringLiteral("P")},
      {QStringLiteral("bulk-density"), QStringLiteral("Bulk density of the sediment in kg/m3."),
       QStringLiteral("KG_PER_M3")},
      {QStringLiteral("water"), QStringLiteral("Measured data are water concentrations.")},
      {QStringLiteral("sediment"), QStringLiteral("Measured data are sediment contents.")}},
     runOutput});

} // namespace
} // namespace keldar::cli
