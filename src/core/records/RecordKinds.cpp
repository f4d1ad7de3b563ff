/*
 * Holds the fixed list of record kinds the command line edits and answers lookups on it. Each kind
 * has its data sets, its key column, an optional name column, a prefix for copies and its child
 * lists. recordKinds builds the list once, on its first call, and keeps it for the rest of the
 * program. Because of that, the pointers that findKind and RecordKind::child return stay valid.
 * kindList renders the same list as help text, and unitOf maps a table and column to the unit
 * printed beside a field.
 */
#include "core/records/RecordKinds.h"

#include <map>

namespace keldar::records {

const ChildKind *RecordKind::child(const QString &childName) const
{
    // Compares without regard to case, so "Event" finds the child named "event"; the first match
    // in declaration order wins.
    for (const ChildKind &c : children) {
        if (c.name.compare(childName, Qt::CaseInsensitive) == 0) {
            return &c;
        }
    }
    // No child of that name; callers such as resolve turn this into a usage error that lists the
    // kind's children.
    return nullptr;
}

const std::vector<RecordKind> &recordKinds()
{
    // A function-local static: the lambda runs once, on the first call, and the vector lives until
    // the program ends, so pointers into it never dangle.
    static const std::vector<RecordKind> kinds = [] {
        // Shortens the Latin-1 literals below.
        const auto s = [](const char *text) { return QString::fromLatin1(text); };
        std::vector<RecordKind> list;
        // Fields in RecordKind's order: name, data sets, key column, name column, copy prefix,
        // children, integerKey. A project's key is its Name column, and it has neither a name
        // column nor children.
        list.push_back({s("project"), {s("tblKeldarMap")}, s("Name"), {}, {}, {}, false});
        // All four run lists are details (isDetail true), so position opens them unfiltered rather
        // than filtering them on RunID.
        list.push_back({s("run"),
                        {s("qryRuns")},
                        s("RunID"),
                        s("Name"),
                        s("copy of "),
                        {{s("segment"), s("tblSegmentOutput"), s("RunID"), true},
                         {s("curve"), s("tblHydrologyOutput"), s("RunID"), true},
                         {s("water-conc"), s("tblInitialConcWL"), s("RunID"), true},
                         {s("sediment-conc"), s("tblInitialConcSediment"), s("RunID"), true}},
                        false});
        // The location's link rows are not a detail: position and copyChildren filter
        // tblLocationxWaterBody on LocationCode themselves.
        list.push_back({s("location"),
                        {s("tblLocations")},
                        s("LocationCode"),
                        s("Name"),
                        s("copy of "),
                        {{s("link"), s("tblLocationxWaterBody"), s("LocationCode"), false}},
                        false});
        list.push_back({s("water-body"), {s("tblWaterBodies")}, s("WaterBodyCode"),
                        s("Waterbody"), s("c_"), {}, false});
        // Two data sets: position searches tblHydrologyWatercourse first, then tblHydrologyPond,
        // and checkNewKey refuses a key found in either.
        list.push_back({s("hydrology"),
                        {s("tblHydrologyWatercourse"), s("tblHydrologyPond")},
                        s("HydrologyCode"),
                        {},
                        {},
                        {},
                        false});
        list.push_back({s("sediment"),
                        {s("tblSediment")},
                        s("SedimentCode"),
                        s("Name"),
                        s("copy_"),
                        {{s("layer"), s("tblSedimentxBuildingBlock"), s("SedimentCode"), true}},
                        false});
        // No name column, so a copy keeps its fields and gets only the new key, with no prefixed
        // name.
        list.push_back({s("building-block"), {s("tblBuildingBlocks")}, s("BuildingBlockID"), {},
                        {}, {}, false});
        list.push_back({s("substance"),
                        {s("tblSubstances")},
                        s("SubstanceCode"),
                        s("Name"),
                        s("c_"),
                        {{s("macro"), s("tblSubstance_Macro"), s("SubstanceCode"), true}},
                        false});
        list.push_back({s("meteo-station"),
                        {s("tblMeteoStations")},
                        s("MeteoStationCode"),
                        s("Name"),
                        s("c_"),
                        {{s("month"), s("tblMeteoData"), s("MeteoStationCode"), true}},
                        false});
        // The only kind with integerKey set: position and create parse its key as a whole number.
        // Its events link through SchemeID, not through the key column's own name.
        list.push_back({s("scheme"),
                        {s("tblApplicationSchemes")},
                        s("ApplicationSchemeID"),
                        s("Name"),
                        s("copy of "),
                        {{s("event"), s("tblApplications"), s("SchemeID"), true}},
                        true});
        // This order is the order of the help, of kindList and of findKind's search.
        return list;
    }();
    return kinds;
}

const RecordKind *findKind(const QString &name)
{
    // Linear search over the static list; the first case-insensitive match is returned.
    for (const RecordKind &kind : recordKinds()) {
        if (kind.name.compare(name, Qt::CaseInsensitive) == 0) {
            return &kind;
        }
    }
    return nullptr;
}

QString kindList()
{
    QStringList items;
    for (const RecordKind &kind : recordKinds()) {
        // One item per kind, such as "run (RunID)", joined with ", ".
        items << QStringLiteral("%1 (%2)").arg(kind.name, kind.keyColumn);
    }
    return items.join(QStringLiteral(", "));
}

QString unitOf(const QString &table, const QString &column)
{
    // The units the editors print beside their fields.
    static const std::map<QString, QString> units = {
        {QStringLiteral("locations.latitude"), QStringLiteral("degrees")},
        {QStringLiteral("locations.longitude"), QStringLiteral("degrees")},
        {QStringLiteral("locations.altitude"), QStringLiteral("m")},
        {QStringLiteral("waterbodies.width"), QStringLiteral("m")},
        {QStringLiteral("waterbodies.bottomwidth"), QStringLiteral("m")},
        {QStringLiteral("waterbodies.segmentlength"), QStringLiteral("m")},
        {QStringLiteral("waterbodies.totallength"), QStringLiteral("m")},
        {QStringLiteral("waterbodies.depth"), QStringLiteral("m")},
        {QStringLiteral("waterbodies.distancebankwater"), QStringLiteral("m")},
        {QStringLiteral("waterbodies.heightexchperim"), QStringLiteral("m")},
        {QStringLiteral("waterbodies.concsuspsolid"), QStringLiteral("mg/L")},
        {QStringLiteral("waterbodies.dryweightmacrophytes"), QStringLiteral("g/m2")},
        {QStringLiteral("hydrologypond.area"), QStringLiteral("ha")},
        {QStringLiteral("hydrologypond.baseflow"), QStringLiteral("m3/d")},
        {QStringLiteral("hydrologypond.weirheight"), QStringLiteral("m")},
        {QStringLiteral("hydrologypond.weirwidth"), QStringLiteral("m")},
        {QStringLiteral("hydrologypond.areaerosion"), QStringLiteral("ha")},
        {QStringLiteral("sedimentxbuildingblock.thickness"), QStringLiteral("m")},
        {QStringLiteral("buildingblocks.bulkdensity"), QStringLiteral("kg/m3")},
        {QStringLiteral("substances.molmass"), QStringLiteral("g/mol")},
        {QStringLiteral("substances.dt50watref"), QStringLiteral("d")},
        {QStringLiteral("substances.dt50sedref"), QStringLiteral("d")},
        {QStringLiteral("substances.kom"), QStringLiteral("L/kg")},
        {QStringLiteral("substances.slbwatref"), QStringLiteral("mg/L")},
        {QStringLiteral("meteodata.temperature"), QStringLiteral("C")},
        {QStringLiteral("keldarapplications.rate"), QStringLiteral("kg/ha")},
        {QStringLiteral("keldarapplications.percofrate"), QStringLiteral("%")},
        {QStringLiteral("keldarapplications.driftdeposition"), QStringLiteral("mg/m2")},
        {QStringLiteral("simulationparameters.timestepsediment"), QStringLiteral("s")},
        {QStringLiteral("simulationparameters.timestepoutput"), QStringLiteral("h")},
        {QStringLiteral("simulationparameters.timestephydrology"), QStringLiteral("s")},
        {QStringLiteral("simulationparameters.thicknesssedimentoutput"), QStringLiteral("m")},
        {QStringLiteral("simulationparameters.dispersionlength"), QStringLiteral("m")},
    };
    // Both parts are lower-cased, so the lookup ignores case: unitOf("WaterBodies", "Depth") looks
    // up "waterbodies.depth" and gives "m".
    const auto found = units.find(table.toLower() + QLatin1Char('.') + column.toLower());
    // A pair not in the map gives an empty string, which callers show as no unit.
    return found == units.end() ? QString() : found->second;
}

} // namespace keldar::records
