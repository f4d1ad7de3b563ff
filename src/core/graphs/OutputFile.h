#pragma once

#include "core/graphs/MeasuredData.h"
#include "core/graphs/OutputTables.h"

#include <QString>
#include <optional>
#include <variant>

namespace keldar::graphs {

/// The kinds of files the graphs read, by extension.
enum class OutputKind {
    Hydrology,             ///< .hyb
    MassFlux,              ///< .mfl
    MonthlyResidence,      ///< .mob
    WaterMassBalance,      ///< .mwa
    SedimentMassBalance,   ///< .msa
    Distribution,          ///< .dba
    SegmentDistribution,   ///< .db1 .. .db9
    WaterConcentration,    ///< .cwa
    SedimentConcentration, ///< .cs1 .. .cs9
    MeasuredData,          ///< .dat (water or sediment, told apart by the number of columns)
};

/// The kind of `path` from its extension (any case); nothing for other extensions.
std::optional<OutputKind> outputKindOf(const QString &path);
/// The extension of a kind without the dot ("hyb"; "db1" and "cs1" for the nine-file kinds).
QString extensionOf(OutputKind kind);

/// The outside values some files need: the water body kind and the factors of the run whose
/// file is read.
struct OutputReadOptions
{
    bool pond = false;
    double concSuspSolid = 1.0; ///< mg/L; the sorbed-on-suspended-solids factor is this x 1000
    double porosity = 1.0;
    double bulkDensity = 1.0;
    std::optional<bool> sedimentMeasures; ///< .dat: force water (false) or sediment (true)
};

/// Any file read into its record table, with its columns for generic output. For sediment
/// concentration files the surface records come first, then the layer records.
struct OutputContents
{
    OutputKind kind = OutputKind::Hydrology;
    std::variant<HydrologyTable, MassFluxTable, MonthlyResidenceTable, WaterMassBalanceTable,
                 SedimentMassBalanceTable, DistributionTable, WaterConcentrationTable,
                 SedimentConcentrationFile, WaterMeasureTable, SedimentMeasureTable>
        table;
    bool complete = true; ///< .mob: false when the table ended at a short line; .dat: data found

    /// The record tables to print: one, or two for sediment concentration files.
    std::vector<std::vector<ColumnView>> columnBlocks() const;
    std::size_t recordCount() const;
    QStringList warnings() const;
};

/// Reads `path` by its extension. Throws IoError (missing or unreadable file), FormatError (bad
/// content, with file and line) and keldar::Error for an unknown extension.
OutputContents readOutputFile(const QString &path, const OutputReadOptions &options);

/// Refuses what cannot be a model output file before it is read: something that is not a
/// regular file (a pipe would block the reader, a device never end) is an IoError, a file whose
/// first MiB holds no line end a FormatError (a text reader would otherwise read all of a huge
/// file as one line). Reading ones the file kind's reader also checks are not repeated.
void checkOutputFileShape(const QString &path);

} // namespace keldar::graphs
