/*
 * Maps file extensions to output kinds and reads a file into the matching record table held in the
 * OutputContents variant. readOutputFile runs checkOutputFileShape first, then picks the kind with
 * outputKindOf, emplaces that table type and calls its load with only the options that kind needs.
 * columnBlocks, recordCount and warnings then dispatch on whichever table the variant holds,
 * treating the sediment concentration file as two tables. extensionOf goes the other way, giving
 * the first extension of each numbered series.
 */
#include "core/graphs/OutputFile.h"

#include "core/shell/Errors.h"

#include <QFile>
#include <QFileInfo>

namespace keldar::graphs {

std::optional<OutputKind> outputKindOf(const QString &path)
{
    // Lowercasing makes "RUN.HYB" and "run.hyb" the same kind; a path without a dot gives an empty
    // suffix and so nothing.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("hyb")) {
        return OutputKind::Hydrology;
    }
    if (suffix == QLatin1String("mfl")) {
        return OutputKind::MassFlux;
    }
    if (suffix == QLatin1String("mob")) {
        return OutputKind::MonthlyResidence;
    }
    if (suffix == QLatin1String("mwa")) {
        return OutputKind::WaterMassBalance;
    }
    if (suffix == QLatin1String("msa")) {
        return OutputKind::SedimentMassBalance;
    }
    // "dba" must be tested before the numbered check below; its third letter is no digit, so it
    // would otherwise fall through to nothing.
    if (suffix == QLatin1String("dba")) {
        return OutputKind::Distribution;
    }
    if (suffix == QLatin1String("cwa")) {
        return OutputKind::WaterConcentration;
    }
    if (suffix == QLatin1String("dat")) {
        return OutputKind::MeasuredData;
    }
    // Only the digits 1 to 9 count: "cs3" is a sediment concentration file, while "db0" or "cs10"
    // give nothing.
    if (suffix.size() == 3 && suffix[2] >= QLatin1Char('1') && suffix[2] <= QLatin1Char('9')) {
        if (suffix.startsWith(QLatin1String("db"))) {
            return OutputKind::SegmentDistribution;
        }
        if (suffix.startsWith(QLatin1String("cs"))) {
            return OutputKind::SedimentConcentration;
        }
    }
    return std::nullopt;
}

QString extensionOf(OutputKind kind)
{
    switch (kind) {
    case OutputKind::Hydrology:
        return QStringLiteral("hyb");
    case OutputKind::MassFlux:
        return QStringLiteral("mfl");
    case OutputKind::MonthlyResidence:
        return QStringLiteral("mob");
    case OutputKind::WaterMassBalance:
        return QStringLiteral("mwa");
    case OutputKind::SedimentMassBalance:
        return QStringLiteral("msa");
    case OutputKind::Distribution:
        return QStringLiteral("dba");
    case OutputKind::SegmentDistribution:
        return QStringLiteral("db1");
    case OutputKind::WaterConcentration:
        return QStringLiteral("cwa");
    case OutputKind::SedimentConcentration:
        return QStringLiteral("cs1");
    case OutputKind::MeasuredData:
        return QStringLiteral("dat");
    }
    // Reached only for a value outside the enumerators, giving an empty extension.
    return {};
}

std::vector<std::vector<ColumnView>> OutputContents::columnBlocks() const
{
    return std::visit(
        [](const auto &t) -> std::vector<std::vector<ColumnView>> {
            using T = std::decay_t<decltype(t)>;
            // Surface block first, then layers, the same order recordCount sums and streaming
            // delivers.
            if constexpr (std::is_same_v<T, SedimentConcentrationFile>) {
                return {t.surface.columns(), t.layers.columns()};
            } else {
                return {t.columns()};
            }
        },
        table);
}

std::size_t OutputContents::recordCount() const
{
    return std::visit(
        [](const auto &t) -> std::size_t {
            using T = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<T, SedimentConcentrationFile>) {
                return t.surface.count() + t.layers.count();
            } else {
                return t.count();
            }
        },
        table);
}

QStringList OutputContents::warnings() const
{
    // Copies the list of whichever table the variant holds; each table type must have a warnings
    // member for this to compile.
    return std::visit([](const auto &t) { return t.warnings; }, table);
}

void checkOutputFileShape(const QString &path)
{
    const QFileInfo info(path);
    // A missing path passes here so that the reader reports it; only something that exists but is
    // not a regular file is refused.
    if (info.exists() && !info.isFile()) {
        throw IoError(QStringLiteral("File '%1' is not a regular file.").arg(path), path);
    }
    // 1 << 20 = 1048576 bytes: files up to this size skip the scan entirely.
    constexpr qint64 scanned = qint64(1) << 20;
    if (info.size() <= scanned) {
        return; // the reader sees the whole of it anyway
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return; // the reader says why
    }
    if (!file.read(scanned).contains('\n')) {
        throw FormatError(QStringLiteral("File '%1' is not a model output file: its first MiB "
                                         "holds no line end.")
                              .arg(path),
                          path, 1);
    }
}

OutputContents readOutputFile(const QString &path, const OutputReadOptions &options)
{
    // The shape check runs before the extension check, so a directory with an unknown extension
    // throws IoError rather than keldar::Error.
    checkOutputFileShape(path);
    const auto kind = outputKindOf(path);
    if (!kind) {
        throw keldar::Error(QLatin1String("File '") + path +
                            QLatin1String("' is no model output or measured-data file (unknown "
                                          "extension)."));
    }
    OutputContents contents;
    contents.kind = *kind;
    switch (*kind) {
    case OutputKind::Hydrology:
        contents.table.emplace<HydrologyTable>().load(path, options.pond);
        break;
    case OutputKind::MassFlux:
        contents.table.emplace<MassFluxTable>().load(path);
        break;
    case OutputKind::MonthlyResidence:
        // Only the monthly and measured-data loads report completeness; every other kind leaves
        // complete at its default true.
        contents.complete = contents.table.emplace<MonthlyResidenceTable>().load(path);
        break;
    case OutputKind::WaterMassBalance:
        contents.table.emplace<WaterMassBalanceTable>().load(path);
        break;
    case OutputKind::SedimentMassBalance:
        contents.table.emplace<SedimentMassBalanceTable>().load(path);
        break;
    case OutputKind::Distribution:
        contents.table.emplace<DistributionTable>().load(path, false);
        break;
    case OutputKind::SegmentDistribution:
        contents.table.emplace<DistributionTable>().load(path, true);
        break;
    case OutputKind::WaterConcentration:
        // The factor is passed scaled: 2.5 mg/L becomes 2500.
        contents.table.emplace<WaterConcentrationTable>().load(path, options.concSuspSolid * 1000);
        break;
    case OutputKind::SedimentConcentration:
        contents.table.emplace<SedimentConcentrationFile>().load(path, options.porosity,
                                                                 options.bulkDensity);
        break;
    case OutputKind::MeasuredData: {
        // An explicit option wins; only when it is unset does the file's content decide between
        // sediment and water measures.
        const bool sediment = options.sedimentMeasures.has_value()
                                  ? *options.sedimentMeasures
                                  : looksLikeSedimentMeasures(path);
        if (sediment) {
            contents.complete = contents.table.emplace<SedimentMeasureTable>().load(path);
        } else {
            contents.complete = contents.table.emplace<WaterMeasureTable>().load(path);
        }
        break;
    }
    }
    return contents;
}

} // namespace keldar::graphs
