// The installed range file against the data the programs ship and the FOCUS standard values: a
// modeller's FOCUS ditch, pond or stream must never be refused, physical nonsense always.

#include "core/database/DatabaseSetup.h"
#include "core/editors/Parameters.h"
#include "support/TempDir.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <utility>

using namespace keldar;

namespace {

struct Bounds
{
    std::optional<double> minimum, maximum;

    /// A range of 0 to 0 means no limit.
    bool accepts(double value) const
    {
        if (minimum.value_or(0.0) == 0.0 && maximum.value_or(0.0) == 0.0) {
            return true;
        }
        return (!minimum || value >= *minimum) && (!maximum || value <= *maximum);
    }
};

/// The ranges as the database module receives them, a half range completing the other half.
class CollectingSink : public editors::RangeSink
{
public:
    void setFieldRange(const QString &table, const QString &field, std::optional<double> minimum,
                       std::optional<double> maximum) override
    {
        Bounds &bounds = ranges[{table, field}];
        if (minimum) {
            bounds.minimum = minimum;
        }
        if (maximum) {
            bounds.maximum = maximum;
        }
    }
    std::map<std::pair<QString, QString>, Bounds> ranges;
};

class RangeFileCoverage : public test::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The file the programs read from their folder.
        const editors::TParameters reader(QStringLiteral(KELDAR_BIN_DIR "/Param.for"));
        ASSERT_TRUE(reader.ReadRanges(sink).isEmpty());
        ASSERT_FALSE(sink.ranges.empty());
    }

    const Bounds &bounds(const char *table, const char *field) const
    {
        const auto it = sink.ranges.find({QString::fromLatin1(table), QString::fromLatin1(field)});
        EXPECT_NE(it, sink.ranges.end()) << table << "." << field;
        static const Bounds none;
        return it == sink.ranges.end() ? none : it->second;
    }

    CollectingSink sink;
};

} // namespace

TEST_F(RangeFileCoverage, acceptsEveryRecordOfTheReferenceAndDemoData)
{
    const QString file = path(QStringLiteral("db.sqlite"));
    db::initDatabaseFile(file, true, path(QStringLiteral("projects")));
    const QString connection = QUuid::createUuid().toString();
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        database.setDatabaseName(file);
        ASSERT_TRUE(database.open());
        int checked = 0;
        for (const auto &[where, range] : sink.ranges) {
            const auto &[table, field] = where;
            QSqlQuery query(database);
            ASSERT_TRUE(query.exec(QStringLiteral("SELECT rowid, \"%2\" FROM \"%1\" WHERE \"%2\" "
                                                  "IS NOT NULL")
                                       .arg(table, field)))
                << table.toStdString() << "." << field.toStdString();
            while (query.next()) {
                ++checked;
                const double value = query.value(1).toDouble();
                EXPECT_TRUE(range.accepts(value))
                    << table.toStdString() << "." << field.toStdString() << " of row "
                    << query.value(0).toLongLong() << ": " << value << " outside "
                    << range.minimum.value_or(0) << " .. " << range.maximum.value_or(0);
            }
        }
        // The FOCUS water bodies, their hydrology and sediment, the demo's runs and substances.
        EXPECT_GT(checked, 300);
    }
    QSqlDatabase::removeDatabase(connection);
}

TEST_F(RangeFileCoverage, acceptsTheFocusStandardValuesAndRefusesPhysicalNonsense)
{
    struct Value
    {
        const char *table;
        const char *field;
        double value;
    };
    const Value focus[] = {
        // Water layer: 15 mg/L suspended solids with 9 % organic matter.
        {"WaterBodies", "ConcSuspSolid", 15.0},
        {"WaterBodies", "RatioOrganicMatSuspSolid", 0.09},
        // Ditch and stream 100 m long, 1 m bottom width, 0.3 m deep; pond 30 x 30 m, 1 m deep.
        {"WaterBodies", "TotalLength", 100.0},
        {"WaterBodies", "TotalLength", 30.0},
        {"WaterBodies", "BottomWidth", 1.0},
        {"WaterBodies", "BottomWidth", 30.0},
        {"WaterBodies", "ConstWaterHeight", 0.3},
        {"WaterBodies", "ConstWaterHeight", 1.0},
        {"WaterBodies", "SideSlope", 0.0001},
        // Pond contributing area 0.45 ha; stream upstream catchment 100 ha.
        {"HydrologyPond", "Area", 0.45},
        {"HydrologyWatercourse", "UpstreamAreaWC", 100.0},
        {"HydrologyWatercourse", "UpstreamAreaRC", 100.0},
        // Sediment: 800 kg/m3, porosity 0.6, 9 % organic matter.
        {"BuildingBlocks", "BulkDensity", 800.0},
        {"BuildingBlocks", "Porosity", 0.6},
        {"BuildingBlocks", "RatioOrganicMatter", 0.09},
        // Time steps of 600 s, hourly and daily output.
        {"SimulationParameters", "TimestepSediment", 600.0},
        {"SimulationParameters", "TimestepHydrology", 600.0},
        {"SimulationParameters", "TimestepOutput", 1.0},
        {"SimulationParameters", "TimestepOutput", 24.0},
        // Substances across their real span.
        {"Substances", "DT50WatRef", 0.1},
        {"Substances", "DT50WatRef", 10000.0},
        {"Substances", "DT50SedRef", 0.1},
        {"Substances", "DT50SedRef", 10000.0},
        {"Substances", "KomSus", 0.0},
        {"Substances", "KomSus", 1.0e6},
        {"Substances", "KomSed", 0.0},
        {"Substances", "KomSed", 1.0e6},
        {"Substances", "MolMass", 20.0},
        {"Substances", "MolMass", 2000.0},
        {"Substance_Macro", "vap", 1.0e-10},
    };
    for (const Value &v : focus) {
        EXPECT_TRUE(bounds(v.table, v.field).accepts(v.value))
            << v.table << "." << v.field << " = " << v.value;
    }

    const Value nonsense[] = {
        {"WaterBodies", "ConstWaterHeight", 0.0},
        {"WaterBodies", "ConstWaterHeight", -0.3},
        {"WaterBodies", "BottomWidth", -1.0},
        {"WaterBodies", "ConcSuspSolid", -1.0},
        {"WaterBodies", "RatioOrganicMatSuspSolid", 1.5},
        {"HydrologyPond", "Area", -0.45},
        {"BuildingBlocks", "Porosity", 1.2},
        {"BuildingBlocks", "RatioOrganicMatter", 1.1},
        {"Substances", "DT50WatRef", -1.0},
        {"MeteoData", "Year", 1800.0},
        {"MeteoData", "Month", 13.0},
    };
    for (const Value &v : nonsense) {
        EXPECT_FALSE(bounds(v.table, v.field).accepts(v.value))
            << v.table << "." << v.field << " = " << v.value;
    }
}
