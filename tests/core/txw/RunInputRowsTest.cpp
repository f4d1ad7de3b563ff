/*
 * Tests the helpers that read database rows. The value converters turn a QVariant into a number,
 * integer, text, boolean or date, and the fromRow functions build each record through a
 * ColumnReader. NumberedRow fakes a row whose Nth stored column reads as N, so each field's value
 * shows which column it was read from. It also records every name asked for that the table lacks,
 * which catches a misspelt column or one taken from another table.
 */
#include "core/txw/RunInputRows.h"

#include <QDateTime>
#include <QStringList>
#include <gtest/gtest.h>
#include <set>

using namespace keldar::txw;

namespace {

/// A row of a table whose columns hold 1, 2, 3, ... in their stored order. Asking for a column
/// the table does not have is recorded.
class NumberedRow
{
public:
    // Column names are split on single spaces, and their order is taken as the stored order.
    explicit NumberedRow(const char *columns)
        : m_columns(QString::fromLatin1(columns).split(QLatin1Char(' ')))
    {
    }

    // The returned reader captures this, so it must not outlive the NumberedRow it came from.
    ColumnReader reader()
    {
        return [this](const QString &name) {
            const qsizetype i = m_columns.indexOf(name);
            if (i < 0) {
                unknown.insert(name.toStdString());
                return QVariant();
            }
            // The value is the column's 1-based position as a double, e.g. 5.0 for the fifth
            // column. The converters then give a text field "5" and a boolean true.
            return QVariant(static_cast<double>(i + 1));
        };
    }

    // Names asked for that the table does not have, in sorted order.
    std::set<std::string> unknown;

private:
    QStringList m_columns;
};

// Columns of the tables in their stored order.
const char *runsColumns =
    "RunID ProjectID LocationCode CropCode WaterbodyCode Name CreationDate ModificationDate "
    "AppMethod NumberOfApps FirstDayYrApp LastDayYrApp MinIntervalApps ApplicationSchemeID "
    "Selected RunResults CropNr VolgNr FirstDayYrAppJulian LastDayYrAppJulian Comment Locked";
const char *simulationColumns =
    "RunID StartDate EndDate TimestepSediment TimestepOutput TimestepHydrology "
    "NrOfSegmentsOutput ThicknessSedimentOutput NrOfHydrologyCurves DispersionLength "
    "opSimHydrology op_hyb op_mfl op_rc1 op_rc2 op_cwa op_cs1 op_mwa op_mw1 op_msa op_ms1 op_dba "
    "op_db1 op_mob op_OutputFiles opVarFlow opHourDay opPondWC opLatEntryModel LatEntryFile";
const char *substanceColumns =
    "SubstanceCode IsParent Name MolMass MolEntVap SlbWatRef TemRefSlb MolEntSlb CofDifAirRef "
    "DetailedSorption Kom ExpFre ConLiqRef KomSus KocSus ExpFreSus ConLiqRefSus KomSed KocSed "
    "ExpFreSed ConLiqRefSed KomSol KocSol ConLiqRefSol KsorMph MolEntTra DT50WatRef TemRefTraWat "
    "DT50SedRef TemRefTraSed MetSubCode1 MetSubCode2 Comment Locked SubSource";

TEST(RunInputRows, storedValuesReadAsTheOldFieldReadsDid)
{
    EXPECT_EQ(numberValue(QVariant()), 0.0);
    EXPECT_EQ(numberValue(QVariant(QStringLiteral("1.5"))), 1.5);
    // A comma decimal does not parse and reads 0, as null does.
    EXPECT_EQ(numberValue(QVariant(QStringLiteral("1,5"))), 0.0);
    EXPECT_EQ(numberValue(QVariant(7)), 7.0);
    // Integers round to the nearest value (2.6 gives 3); a value outside the int range, such as
    // 1e12, reads 0.
    EXPECT_EQ(integerValue(QVariant(2.6)), 3);
    EXPECT_EQ(integerValue(QVariant(1e12)), 0);
    EXPECT_EQ(textValue(QVariant()), QString());
    EXPECT_FALSE(booleanValue(QVariant()));
    EXPECT_FALSE(booleanValue(QVariant(0)));
    EXPECT_TRUE(booleanValue(QVariant(1)));
    // Any nonzero number is true, -1 included; the text "True" is true, while the text "0" is
    // false.
    EXPECT_TRUE(booleanValue(QVariant(-1)));
    EXPECT_TRUE(booleanValue(QVariant(true)));
    EXPECT_TRUE(booleanValue(QVariant(QStringLiteral("True"))));
    EXPECT_FALSE(booleanValue(QVariant(QStringLiteral("0"))));
    // ISO text, with or without a time, and QDateTime values all give the date part only.
    EXPECT_EQ(dateValue(QVariant(QStringLiteral("1992-01-05 00:00:00"))), QDate(1992, 1, 5));
    EXPECT_EQ(dateValue(QVariant(QStringLiteral("1992-01-05"))), QDate(1992, 1, 5));
    EXPECT_EQ(dateValue(QVariant(QDateTime(QDate(2003, 4, 1), QTime(23, 59)))), QDate(2003, 4, 1));
    // 1899-12-30 reads as no date, as do a non-ISO text and null.
    EXPECT_FALSE(dateValue(QVariant(QStringLiteral("1899-12-30 00:00:00"))).isValid());
    EXPECT_FALSE(dateValue(QVariant(QStringLiteral("05-01-1992"))).isValid());
    EXPECT_FALSE(dateValue(QVariant()).isValid());
}

TEST(RunInputRows, runReadsItsColumnsByName)
{
    NumberedRow row(runsColumns);
    const keldar::txw::Run run = runFromRow(row.reader());
    // gtest streams the message only when the expectation fails, so begin() is dereferenced only
    // when the set is not empty.
    EXPECT_TRUE(row.unknown.empty()) << *row.unknown.begin();
    EXPECT_EQ(run.RunID, QStringLiteral("1"));
    // WaterbodyCode is column 5, NumberOfApps 10, ApplicationSchemeID 14 and CropNr 17, and Locked
    // is column 22, which reads as true.
    EXPECT_EQ(run.WaterbodyCode, QStringLiteral("5"));
    EXPECT_EQ(run.NumberOfApps, 10);
    EXPECT_EQ(run.ApplicationSchemeID, 14);
    EXPECT_EQ(run.CropNr, QStringLiteral("17"));
    EXPECT_EQ(run.Comment, QStringLiteral("21"));
    EXPECT_TRUE(run.Locked);

    // With every column null, the optional scheme id stays empty rather than becoming 0, and
    // Locked is false.
    const keldar::txw::Run noScheme = runFromRow([](const QString &) { return QVariant(); });
    EXPECT_FALSE(noScheme.ApplicationSchemeID.has_value());
    EXPECT_FALSE(noScheme.Locked);
}

TEST(RunInputRows, simulationParametersReadTheirColumnsByName)
{
    NumberedRow row(simulationColumns);
    const SimulationParameters sim = simulationParametersFromRow(row.reader());
    EXPECT_TRUE(row.unknown.empty()) << *row.unknown.begin();
    // Columns 4, 8, 12, 24, 26, 28 and 30 in the stored order; each would read a different number
    // if it were taken one column off.
    EXPECT_EQ(sim.TimestepSediment, 4.0);
    EXPECT_EQ(sim.ThicknessSedimentOutput, 8.0);
    EXPECT_EQ(sim.op_hyb, 12);
    EXPECT_EQ(sim.op_mob, 24);
    EXPECT_EQ(sim.opVarFlow, 26);
    EXPECT_EQ(sim.opPondWC, 28);
    EXPECT_EQ(sim.LatEntryFile, QStringLiteral("30"));
}

TEST(RunInputRows, substanceReadsItsColumnsByName)
{
    NumberedRow row(substanceColumns);
    const Substance s = substanceFromRow(row.reader());
    EXPECT_TRUE(row.unknown.empty()) << *row.unknown.begin();
    EXPECT_EQ(s.Name, QStringLiteral("3"));
    // DetailedSorption is column 10, a nonzero number, hence true. Kom, KomSus, ConLiqRefSus,
    // KocSed, KsorMph and TemRefTraSed sit at columns 11, 14, 17, 19, 25 and 30.
    EXPECT_TRUE(s.DetailedSorption);
    EXPECT_EQ(s.Kom, 11.0);
    EXPECT_EQ(s.KomSus, 14.0);
    EXPECT_EQ(s.ConLiqRefSus, 17.0);
    EXPECT_EQ(s.KocSed, 19.0);
    EXPECT_EQ(s.KsorMph, 25.0);
    EXPECT_EQ(s.TemRefTraSed, 30.0);
}

TEST(RunInputRows, otherTablesReadOnlyTheirOwnColumns)
{
    // Builds a row from the given column list and runs one fromRow function on it; only unknown
    // names fail, unless the lambda also pins a field to its position.
    const auto check = [](const char *columns,
                          const std::function<void(const ColumnReader &)> &read) {
        NumberedRow row(columns);
        read(row.reader());
        EXPECT_TRUE(row.unknown.empty()) << columns << ": " << *row.unknown.begin();
    };
    // The results are thrown away here; the only check is that no column outside the list is asked
    // for.
    check("SegmentNr RunID", [](const ColumnReader &c) { segmentOutputFromRow(c); });
    check("RunID Hour CurveDate", [](const ColumnReader &c) { hydrologyOutputFromRow(c); });
    check("Concentration RunID WaterSegmentNr",
          [](const ColumnReader &c) { initialConcWLFromRow(c); });
    check("Concentration RunID SedimentSegmentNr",
          [](const ColumnReader &c) { initialConcSedimentFromRow(c); });
    check("ProjectID Name Description Path SubstanceCode CreationDate ModificationDate Comment",
          [](const ColumnReader &c) { projectFromRow(c); });
    // SeepageConc is the 11th location column.
    check("LocationCode Name Country LocationTypeCode MeteoStationCode SedimentCode Latitude "
          "Longitude Altitude Seepage SeepageConc Comment Locked",
          [](const ColumnReader &c) { EXPECT_EQ(locationFromRow(c).SeepageConc, 11.0); });
    check("MeteoStationCode Name StartDate EndDate Longitude Latitude Altitude Locked Country",
          [](const ColumnReader &c) { meteoStationFromRow(c); });
    check("MeteoStationCode Year Month Temperature",
          [](const ColumnReader &c) { EXPECT_EQ(meteoDataFromRow(c).Temperature, 4.0); });
    check("CropCode Name Dir_name GanzelmeierCode DistanceCropBank CropNr",
          [](const ColumnReader &c) { EXPECT_EQ(cropFromRow(c).Dir_name, QStringLiteral("3")); });
    // This table spells its key WaterBodyCode, while the runs and hydrology tables use
    // WaterbodyCode. NumberedRow matches names case-sensitively, so each reader must ask for its
    // own table's spelling.
    check("WaterBodyCode Waterbody Width BottomWidth SegmentLength TotalLength Depth "
          "DistanceBankWater SideSlope HeightExchPerim ConcSuspSolid RatioOrganicMatSuspSolid "
          "DryWeightMacrophytes FlowVelocity ConstWaterHeight Comment Locked",
          [](const ColumnReader &c) {
              const WaterBody wb = waterBodyFromRow(c);
              EXPECT_EQ(wb.BottomWidth, 4.0);
              EXPECT_EQ(wb.TotalLength, 6.0);
              EXPECT_EQ(wb.ConstWaterHeight, 15.0);
          });
    check("HydrologyCode WaterbodyCode LengthRC BottomSlopeRC BottomWidthRC SideSlopeRC BaseflowRC "
          "UpstreamAreaRC WeirHeightRC WeirWidthRC KManning Alpha BaseflowWC UpstreamAreaWC "
          "PlotWidth MarginErosion Comment Locked",
          [](const ColumnReader &c) {
              // LengthRC is column 3 and MarginErosion is column 16.
              const HydrologyWatercourse wc = hydrologyWatercourseFromRow(c);
              EXPECT_EQ(wc.LengthRC, 3.0);
              EXPECT_EQ(wc.MarginErosion, 16.0);
          });
    check("HydrologyCode Area Baseflow WeirHeight WeirWidth AreaErosion Comment Locked",
          [](const ColumnReader &c) { EXPECT_EQ(hydrologyPondFromRow(c).AreaErosion, 6.0); });
    check(
        "BuildingBlockID BulkDensity Porosity Tortuosity RatioOrganicMatter Comment Locked",
        [](const ColumnReader &c) { EXPECT_EQ(buildingBlockFromRow(c).RatioOrganicMatter, 5.0); });
    check("SedimentCode LayerID NumberOfSegments BuildingBlockID Thickness",
          [](const ColumnReader &c) { EXPECT_EQ(sedimentLayerFromRow(c).Thickness, 5.0); });
    check("ApplicationSchemeID Name StartDistanceDrift EndDistanceDrift StartDistanceLatEntry "
          "EndDistanceLatEntry opLoadingHourDay RatioInfiltration ThicknessSedEroAdded "
          "opInputUpstreamBound RatioUpstreamBound Comment Locked AffectingWholeWBLength",
          [](const ColumnReader &c) {
              // ThicknessSedEroAdded is column 9, and AffectingWholeWBLength, column 14, reads as
              // true.
              const ApplicationScheme s = applicationSchemeFromRow(c);
              EXPECT_EQ(s.ThicknessSedEroAdded, 9.0);
              EXPECT_TRUE(s.AffectingWholeWBLength);
          });
    check("ApplicationNr SchemeID Rate CAM Depi Perc DateOfApplication Spraydrift PercOfRate "
          "DriftDeposition",
          [](const ColumnReader &c) {
              // Applications name their scheme column SchemeID, not ApplicationSchemeID;
              // DriftDeposition is column 10.
              EXPECT_EQ(keldarApplicationFromRow(c).DriftDeposition, 10.0);
          });
    check("SubstanceCode inform Koc halflife tref vap VpTemp pf expb tresp freund diffusion fstar "
          "fext candeg fconvert",
          [](const ColumnReader &c) {
              // vap and VpTemp are neighbours at columns 6 and 7, so checking both catches a swap
              // between them; diffusion is column 12.
              const SubstanceMacro m = substanceMacroFromRow(c);
              EXPECT_EQ(m.vap, 6.0);
              EXPECT_EQ(m.VpTemp, 7.0);
              EXPECT_EQ(m.diffusion, 12.0);
          });
}

} // namespace
