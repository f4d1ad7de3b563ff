// keldar output FILE [--csv | --summary]: reads a model output or measured-data file by its
// extension and prints its records as CSV or a JSON summary. Times print as ISO text
// "yyyy-mm-dd hh:mm:ss"; numbers in their shortest round-trip form.
#include "cli/Command.h"
#include "core/graphs/OutputFile.h"
#include "core/shell/Errors.h"
#include "core/shell/Numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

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

void appendCell(std::string &line, const ColumnView &column, std::size_t row)
{
    switch (column.type) {
    case ColumnView::Type::Real:
        line += shell::formatShortest(column.reals[row]);
        break;
    case ColumnView::Type::Integer:
        line += std::to_string(column.integers[row]);
        break;
    case ColumnView::Type::Time:
        line += graphs::formatIsoDateTime(column.times[row]);
        break;
    }
}

void printCsv(const graphs::OutputContents &contents, std::ostream &out)
{
    const auto blocks = contents.columnBlocks();
    std::string text;
    for (std::size_t c = 0; c < blocks.front().size(); ++c) {
        text += (c == 0 ? "" : ",") + blocks.front()[c].name;
    }
    text += '\n';
    for (const auto &columns : blocks) {
        const std::size_t rows = columns.front().times.size();
        for (std::size_t r = 0; r < rows; ++r) {
            for (std::size_t c = 0; c < columns.size(); ++c) {
                if (c > 0) {
                    text += ',';
                }
                appendCell(text, columns[c], r);
            }
            text += '\n';
            if (text.size() > (std::size_t(1) << 20)) {
                out << text;
                text.clear();
            }
        }
    }
    out << text;
}

std::string jsonNumber(double value)
{
    return std::isfinite(value) ? shell::formatShortest(value) : std::string("null");
}

void printSummary(const graphs::OutputContents &contents, std::ostream &out)
{
    const auto blocks = contents.columnBlocks();
    out << "{\"records\": " << contents.recordCount() << ", \"columns\": [";
    for (std::size_t c = 0; c < blocks.front().size(); ++c) {
        const ColumnView &first = blocks.front()[c];
        out << (c == 0 ? "" : ", ") << "{\"name\": \"" << first.name << "\", ";
        if (first.type == ColumnView::Type::Time) {
            bool any = false;
            graphs::ModelTime lo = 0;
            graphs::ModelTime hi = 0;
            for (const auto &columns : blocks) {
                for (const graphs::ModelTime t : columns[c].times) {
                    lo = any ? std::min(lo, t) : t;
                    hi = any ? std::max(hi, t) : t;
                    any = true;
                }
            }
            if (any) {
                out << "\"min\": \"" << graphs::formatIsoDateTime(lo) << "\", \"max\": \""
                    << graphs::formatIsoDateTime(hi) << "\", \"sum\": null}";
            } else {
                out << "\"min\": null, \"max\": null, \"sum\": null}";
            }
            continue;
        }
        bool any = false;
        double lo = 0.0;
        double hi = 0.0;
        double sum = 0.0;
        for (const auto &columns : blocks) {
            const ColumnView &column = columns[c];
            const std::size_t rows = column.type == ColumnView::Type::Real ? column.reals.size()
                                                                           : column.integers.size();
            for (std::size_t r = 0; r < rows; ++r) {
                const double v = column.type == ColumnView::Type::Real
                                     ? column.reals[r]
                                     : static_cast<double>(column.integers[r]);
                lo = any ? std::min(lo, v) : v;
                hi = any ? std::max(hi, v) : v;
                sum += v;
                any = true;
            }
        }
        if (any) {
            out << "\"min\": " << jsonNumber(lo) << ", \"max\": " << jsonNumber(hi)
                << ", \"sum\": " << jsonNumber(sum) << "}";
        } else {
            out << "\"min\": null, \"max\": null, \"sum\": 0}";
        }
    }
    out << "]}\n";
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
    const graphs::OutputContents contents = graphs::readOutputFile(file, options);
    for (const QString &warning : contents.warnings()) {
        context.err << "keldar output: warning: " << warning.toStdString() << "\n";
    }
    if (contents.kind == graphs::OutputKind::MeasuredData && !contents.complete) {
        context.err << "keldar output: " << file.toStdString() << ": "
                    << graphs::noDateTimeMessage().toStdString() << "\n";
        return ExitError;
    }
    if (csv) {
        printCsv(contents, context.out);
    } else {
        printSummary(contents, context.out);
    }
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
