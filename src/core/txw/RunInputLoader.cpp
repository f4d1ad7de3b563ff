/*
 * Loads everything one run's files need into a RunInput. TableRows opens a DataSet on one table,
 * either whole or filtered on one column, and offers case-insensitive scans; firstMatch and
 * layersOf build on it. LoadRunInput reads the run first and throws when it is absent, then the
 * lists keyed by the run, then the records named by the run's codes. A missing record leaves its
 * optional empty, and the lookups that depend on it (station data, sediment, hydrology, scheme
 * events, substance values) are skipped. LoadCurrentRunInput takes its keys from the current rows
 * of the database module's data sets.
 */
#include "core/txw/RunInputLoader.h"

#include "core/database/DataSet.h"
#include "core/database/TdmKeldar.h"
#include "core/shell/Errors.h"
#include "core/shell/Paths.h"
#include "core/txw/RunInputRows.h"

#include <functional>
#include <memory>

namespace keldar::txw {

namespace {

/// All rows of one table in table order, read once.
class TableRows
{
public:
    TableRows(const QSqlDatabase &db, const QString &table)
        : m_rows(db::DataSet::forTable(db, QStringLiteral("txw.") + table, table))
    {
        m_rows->open();
    }
    /// Only the rows whose `column` equals `value` (looked up by the column's index, so that
    /// the cost of one run does not grow with the other runs of the database).
    TableRows(const QSqlDatabase &db, const QString &table, const char *column,
              const QVariant &value)
        : m_rows(db::DataSet::forTable(db, QStringLiteral("txw.") + table, table))
    {
        // The filter is set before open, so open reads only the matching rows.
        m_rows->setFilter({{QLatin1String(column), value}});
        m_rows->setFiltered(true);
        m_rows->open();
    }

    int count() const { return m_rows->recordCount(); }

    // The reader holds a raw pointer to the DataSet, so it is only valid while this TableRows
    // lives. A column the table does not have gives an invalid QVariant, which the value readers
    // turn into 0, empty text, false or a null date.
    ColumnReader row(int index) const
    {
        const db::DataSet *rows = m_rows.get();
        return [rows, index](const QString &column) {
            const int c = rows->columnIndex(column);
            return c < 0 ? QVariant() : rows->valueAt(index, c);
        };
    }

    QString text(int index, const char *column) const
    {
        return textValue(row(index)(QLatin1String(column)));
    }

    /// The first row whose `column` equals `value` without regard to case; -1 when none.
    int find(const char *column, const QString &value,
             Qt::CaseSensitivity cs = Qt::CaseInsensitive) const
    {
        // A linear scan that returns the first match, so among duplicate codes the earliest row in
        // table order wins.
        for (int i = 0; i < count(); ++i) {
            if (text(i, column).compare(value, cs) == 0) {
                return i;
            }
        }
        return -1;
    }

    /// Every row whose `column` equals `value` without regard to case, in table order.
    template <typename T>
    std::vector<T> all(const char *column, const QString &value,
                       const std::function<T(const ColumnReader &)> &read) const
    {
        // Matches are appended in table order, which is the order the files later write.
        std::vector<T> result;
        for (int i = 0; i < count(); ++i) {
            if (text(i, column).compare(value, Qt::CaseInsensitive) == 0) {
                result.push_back(read(row(i)));
            }
        }
        return result;
    }

private:
    std::unique_ptr<db::DataSet> m_rows;
};

// Returns an empty optional when no row matches, which is how a missing record reaches the checks.
template <typename T>
std::optional<T> firstMatch(const TableRows &rows, const char *column, const QString &value,
                            T (*read)(const ColumnReader &))
{
    const int i = rows.find(column, value);
    return i < 0 ? std::nullopt : std::optional<T>(read(rows.row(i)));
}

// Both tables are read whole. Layers matching the sediment code, in any case, keep table order;
// each one takes the first building block with the same ID, and a layer whose block is not found
// keeps the zero values.
std::vector<SedimentLayer> layersOf(const QSqlDatabase &db, const QString &sedimentCode)
{
    const TableRows layers(db, QStringLiteral("SedimentxBuildingBlock"));
    const TableRows blocks(db, QStringLiteral("BuildingBlocks"));
    std::vector<SedimentLayer> result =
        layers.all<SedimentLayer>("SedimentCode", sedimentCode, sedimentLayerFromRow);
    for (SedimentLayer &layer : result) {
        const int b = blocks.find("BuildingBlockID", layer.BuildingBlockID);
        if (b >= 0) {
            layer.block = buildingBlockFromRow(blocks.row(b));
        }
    }
    return result;
}

} // namespace

RunInput LoadRunInput(QSqlDatabase db, const RunInputKeys &keys)
{
    RunInput in;
    in.projectName = keys.projectName;

    // The filter narrows the table by RunID; find then takes the first remaining row whose RunID
    // matches without regard to case.
    const TableRows runs(db, QStringLiteral("Runs"), "RunID", keys.runId);
    const int r = runs.find("RunID", keys.runId);
    if (r < 0) {
        throw Error(QStringLiteral("The run %1 was not found.").arg(keys.runId));
    }
    in.run = runFromRow(runs.row(r));
    // Later lookups use the ID as stored in the row, not the key as passed.
    const QString runId = in.run.RunID;

    // Without a SimulationParameters row the defaults stay: NrOfHydrologyCurves and opPondWC are
    // 1, everything else is 0 or empty.
    if (const auto sim = firstMatch(TableRows(db, QStringLiteral("SimulationParameters"), "RunID", runId), "RunID",
                                    runId, simulationParametersFromRow)) {
        in.simulation = *sim;
    }
    in.segmentOutput = TableRows(db, QStringLiteral("SegmentOutput"), "RunID", runId)
                           .all<SegmentOutputRow>("RunID", runId, segmentOutputFromRow);
    in.hydrologyOutput = TableRows(db, QStringLiteral("HydrologyOutput"), "RunID", runId)
                             .all<HydrologyOutputRow>("RunID", runId, hydrologyOutputFromRow);
    in.initialConcWL = TableRows(db, QStringLiteral("InitialConcWL"), "RunID", runId)
                           .all<InitialConcWLRow>("RunID", runId, initialConcWLFromRow);
    in.initialConcSediment =
        TableRows(db, QStringLiteral("InitialConcSediment"), "RunID", runId)
            .all<InitialConcSedimentRow>("RunID", runId, initialConcSedimentFromRow);

    // The filter gets the integer ID, while find compares its text form, for example 12 against
    // "12".
    if (const auto project = firstMatch(TableRows(db, QStringLiteral("Projects"), "ProjectID", in.run.ProjectID),
                                        "ProjectID",
                                        QString::number(in.run.ProjectID), projectFromRow)) {
        in.project = *project;
        // The folder stays empty when the project is missing or runFilesFolderOf gives no value,
        // and WriteMeteoDataFile then returns false.
        in.runFilesFolder = shell::runFilesFolderOf(project->Path).value_or(QString());
    }

    in.location = firstMatch(TableRows(db, QStringLiteral("Locations")), "LocationCode",
                             in.run.LocationCode, locationFromRow);
    if (in.location) {
        in.meteoStation =
            firstMatch(TableRows(db, QStringLiteral("MeteoStations")), "MeteoStationCode",
                       in.location->MeteoStationCode, meteoStationFromRow);
        if (in.meteoStation) {
            // Meteo rows are matched on the station's stored code, not the location's copy of it.
            in.meteoData =
                TableRows(db, QStringLiteral("MeteoData"))
                    .all<MeteoDataRow>("MeteoStationCode", in.meteoStation->MeteoStationCode,
                                       meteoDataFromRow);
        }
        // The code is kept even when no layers match, so the sediment can name a code with an
        // empty layer list.
        in.sediment.SedimentCode = in.location->SedimentCode;
        in.sediment.layers = layersOf(db, in.location->SedimentCode);
    }
    in.crop = firstMatch(TableRows(db, QStringLiteral("Crops")), "CropCode", in.run.CropCode,
                         cropFromRow);
    in.waterBody = firstMatch(TableRows(db, QStringLiteral("WaterBodies")), "WaterBodyCode",
                              in.run.WaterbodyCode, waterBodyFromRow);

    if (in.location) {
        // The location code must match exactly and the water body code in any case. Only the first
        // matching link is used: the loop stops there even when its hydrology row is missing.
        const TableRows links(db, QStringLiteral("LocationxWaterBody"));
        for (int i = 0; i < links.count(); ++i) {
            if (links.text(i, "LocationCode") == in.location->LocationCode &&
                links.text(i, "WaterBodyCode").compare(in.run.WaterbodyCode, Qt::CaseInsensitive) ==
                    0) {
                const QString code = links.text(i, "HydrologyCode");
                // isPond picks the table: FOCUS_POND in any case reads HydrologyPond, every other
                // water body reads HydrologyWatercourse, each matched on a case-sensitive
                // hydrology code.
                if (in.isPond()) {
                    const TableRows ponds(db, QStringLiteral("HydrologyPond"));
                    const int p = ponds.find("HydrologyCode", code, Qt::CaseSensitive);
                    if (p >= 0) {
                        in.hydrologyPond = hydrologyPondFromRow(ponds.row(p));
                    }
                } else {
                    const TableRows courses(db, QStringLiteral("HydrologyWatercourse"));
                    const int w = courses.find("HydrologyCode", code, Qt::CaseSensitive);
                    if (w >= 0) {
                        in.hydrologyWatercourse = hydrologyWatercourseFromRow(courses.row(w));
                    }
                }
                break;
            }
        }
    }

    // The high-Koc sediment is looked up for every run, whatever the location; its code is taken
    // as stored in the table.
    const TableRows sediments(db, QStringLiteral("Sediment"));
    const int k = sediments.find("SedimentCode", highKocSedimentCode);
    if (k >= 0) {
        const QString code = sediments.text(k, "SedimentCode");
        in.highKocSediment = Sediment{code, layersOf(db, code)};
    }

    if (in.run.ApplicationSchemeID) {
        const QString id = QString::number(*in.run.ApplicationSchemeID);
        in.scheme = firstMatch(TableRows(db, QStringLiteral("ApplicationSchemes")),
                               "ApplicationSchemeID", id, applicationSchemeFromRow);
        if (in.scheme) {
            // Events are matched on SchemeID as text, against the decimal form of the run's scheme
            // ID.
            in.scheme->applications =
                TableRows(db, QStringLiteral("KeldarApplications"))
                    .all<KeldarApplication>("SchemeID", id, keldarApplicationFromRow);
        }
    }

    // A substance code in the keys wins over the sub-project's own.
    const QString substanceCode =
        keys.substanceCode.isEmpty() ? in.project.SubstanceCode : keys.substanceCode;
    in.substance = firstMatch(TableRows(db, QStringLiteral("Substances")), "SubstanceCode",
                              substanceCode, substanceFromRow);
    if (in.substance) {
        in.substanceMacro =
            firstMatch(TableRows(db, QStringLiteral("Substance_Macro")), "SubstanceCode",
                       in.substance->SubstanceCode, substanceMacroFromRow);
    }
    return in;
}

RunInput LoadCurrentRunInput(db::TdmKeldar &dm)
{
    const db::DataSet &runs = dm.dataSet(QStringLiteral("qryRuns"));
    // A closed or empty qryRuns means no current run; the map and substance data sets are optional
    // and leave their keys empty.
    if (!runs.isOpen() || runs.isEmpty()) {
        throw Error(QStringLiteral("There is no current run."));
    }
    RunInputKeys keys;
    keys.runId = textValue(runs.value(QStringLiteral("RunID")));
    const db::DataSet &map = dm.dataSet(QStringLiteral("tblKeldarMap"));
    if (map.isOpen() && !map.isEmpty()) {
        keys.projectName = textValue(map.value(QStringLiteral("Name")));
    }
    const db::DataSet &substances = dm.dataSet(QStringLiteral("tblSubstances"));
    if (substances.isOpen() && !substances.isEmpty()) {
        keys.substanceCode = textValue(substances.value(QStringLiteral("SubstanceCode")));
    }
    return LoadRunInput(dm.database(), keys);
}

} // namespace keldar::txw
