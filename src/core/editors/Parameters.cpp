/*
 * Reads the range table of a Fortran parameter file and passes each bound on to a RangeSink as the
 * allowed range of database fields. The constructor loads the file as raw lines. ReadRanges finds
 * the anchor line and then walks the fixed row table in order, stepping down by each row's line
 * count. On each row's line it finds the row's name and reads the tokens two and six places after
 * it as minimum and maximum. It cleans and converts those by the row's kind and each target's unit
 * conversion, then calls setFieldRange once per target. A row that cannot be read is recorded as a
 * problem and skipped without stopping the walk; problemsMessage turns the list into one text.
 */
#include "core/editors/Parameters.h"

#include "core/shell/Errors.h"
#include "core/shell/Numbers.h"

#include <QFile>

#include <vector>

namespace keldar::editors {
namespace {

// Chooses the cleaning and number check for both bounds of a row. An integer result is still held
// as a double, so all kinds share the same minimum and maximum variables.
enum class Kind {
    Integer,             ///< cleaned and converted as integers
    Real,                ///< cleaned and converted as reals
    RealTextIntegerValue, ///< cleaned as reals, converted as integers ("1." is refused)
    RealMinIntegerMax,   ///< cleaned as integers; minimum converted as a real, maximum as an integer
};

// Which bound reaches the sink; the other one is passed as no value.
enum class Half { Both, MinOnly, MaxOnly };

enum class Conversion {
    None,
    Times1000,       ///< m/d to mm/d, g/m3 to ug/L, m3/kg to L/kg, kg/m3 to mg/L
    // For example, 0.01 m3/kg becomes 10, then 17.24 L/kg.
    Times1000Koc,    ///< Kom in m3/kg to Koc in L/kg: times 1000, then times 1.724
    // For example, 293.15 becomes 20.
    KelvinToCelsius, ///< minus 273.15
};

// One database field that takes the row's range, together with the unit change applied to both
// bounds for that field.
struct Target
{
    const char *table;
    const char *field;
    Conversion conversion;
};

struct Row
{
    // Counted from the previous row's line; for the first row, from the first non-blank line after
    // the anchor. A value of 1 means the next line, and 2 skips one line.
    int lines; ///< raw lines to read before the row's own line
    const char *name;
    Kind kind;
    Half half;
    std::vector<Target> targets; ///< empty: the row is read but sets nothing
};

// The parameter file's range table, in file order. The infiltration ratio keeps its bounds as a
// fraction (0..1): the field holds a fraction and the input file writes it unconverted.
const std::vector<Row> &rows()
{
    // Names are matched as whole tokens, so a leading '(' is part of the name. Rows without
    // targets are still located and parsed, which keeps the walk's position and reports their
    // faults. mnzwb and mnlesewb set the same two thickness fields, one giving only the maximum
    // and the other only the minimum.
    static const std::vector<Row> table = {
        {1, "(mndeltwb", Kind::Integer, Half::Both, {{"SimulationParameters", "TimestepSediment", Conversion::None}}},
        {1, "mndeltouth", Kind::Integer, Half::Both, {{"SimulationParameters", "TimestepOutput", Conversion::None}}},
        {1, "mnnwbsy", Kind::Integer, Half::Both, {{"SimulationParameters", "NrOfSegmentsOutput", Conversion::None}}},
        {1, "mniwbsy", Kind::Integer, Half::Both, {{"SegmentOutput", "SegmentNr", Conversion::None}}},
        {1, "mnktop", Kind::Integer, Half::Both, {}},
        {1, "mnntcurve", Kind::Integer, Half::Both, {{"SimulationParameters", "NrOfHydrologyCurves", Conversion::None}}},
        {1, "mnop_oufi", Kind::Integer, Half::Both, {{"SimulationParameters", "op_hyb", Conversion::None}, {"SimulationParameters", "op_mfl", Conversion::None}, {"SimulationParameters", "op_rc1", Conversion::None}, {"SimulationParameters", "op_rc2", Conversion::None}, {"SimulationParameters", "op_cwa", Conversion::None}, {"SimulationParameters", "op_cs1", Conversion::None}, {"SimulationParameters", "op_mwa", Conversion::None}, {"SimulationParameters", "op_mw1", Conversion::None}, {"SimulationParameters", "op_msa", Conversion::None}, {"SimulationParameters", "op_ms1", Conversion::None}, {"SimulationParameters", "op_dba", Conversion::None}, {"SimulationParameters", "op_db1", Conversion::None}, {"SimulationParameters", "op_mob", Conversion::None}}},
        {2, "(mnQseif", Kind::Real, Half::Both, {{"Locations", "Seepage", Conversion::Times1000}}},
        {1, "mncolot", Kind::Real, Half::Both, {{"Locations", "SeepageConc", Conversion::None}}},
        {1, "mnop_vafl", Kind::Integer, Half::Both, {{"SimulationParameters", "opVarFlow", Conversion::None}}},
        {1, "mnop_hd", Kind::Integer, Half::Both, {{"SimulationParameters", "opHourDay", Conversion::None}}},
        {1, "mndelthy", Kind::Integer, Half::Both, {{"SimulationParameters", "TimestepHydrology", Conversion::None}}},
        {1, "mnwdh", Kind::Real, Half::Both, {{"WaterBodies", "ConstWaterHeight", Conversion::None}}},
        {1, "mnu", Kind::Real, Half::Both, {{"WaterBodies", "FlowVelocity", Conversion::None}}},
        {1, "mnop_powc", Kind::Integer, Half::Both, {{"SimulationParameters", "opPondWC", Conversion::None}}},
        {1, "mnarpo", Kind::Real, Half::Both, {{"HydrologyPond", "Area", Conversion::None}}},
        {1, "mnarerpo", Kind::Real, Half::Both, {}},
        {1, "mnQbasepo", Kind::Real, Half::Both, {{"HydrologyPond", "Baseflow", Conversion::None}}},
        {1, "mncrestbodypo", Kind::Real, Half::Both, {{"HydrologyPond", "WeirHeight", Conversion::None}}},
        {1, "mnwicrestpo", Kind::Real, Half::Both, {{"HydrologyPond", "WeirWidth", Conversion::None}}},
        {1, "mnlerc", Kind::Real, Half::Both, {{"HydrologyWatercourse", "LengthRC", Conversion::None}}},
        {1, "mnbotslrc", Kind::Real, Half::Both, {{"HydrologyWatercourse", "BottomSlopeRC", Conversion::None}}},
        {1, "mnwibotrc", Kind::Real, Half::Both, {{"HydrologyWatercourse", "BottomWidthRC", Conversion::None}}},
        {1, "mnsislrc", Kind::Real, Half::Both, {{"HydrologyWatercourse", "SideSlopeRC", Conversion::None}}},
        {1, "mnQbaserc", Kind::Real, Half::Both, {{"HydrologyWatercourse", "BaseflowRC", Conversion::None}}},
        {1, "mnarrc", Kind::Real, Half::Both, {{"HydrologyWatercourse", "UpstreamAreaRC", Conversion::None}}},
        {1, "mncrestbodyrc", Kind::Real, Half::Both, {{"HydrologyWatercourse", "WeirHeightRC", Conversion::None}}},
        {1, "mnwicrestrc", Kind::Real, Half::Both, {{"HydrologyWatercourse", "WeirWidthRC", Conversion::None}}},
        {1, "mnkMan1m", Kind::Real, Half::Both, {{"HydrologyWatercourse", "KManning", Conversion::None}}},
        {1, "mnalphaen", Kind::Real, Half::Both, {{"HydrologyWatercourse", "Alpha", Conversion::None}}},
        {1, "mnQbasewc", Kind::Real, Half::Both, {{"HydrologyWatercourse", "BaseflowWC", Conversion::None}}},
        {1, "mnarupwc", Kind::Real, Half::Both, {{"HydrologyWatercourse", "UpstreamAreaWC", Conversion::None}}},
        {1, "mnleplot", Kind::Real, Half::Both, {{"HydrologyWatercourse", "PlotWidth", Conversion::None}, {"HydrologyWatercourse", "MarginErosion", Conversion::None}}},
        {2, "(mnxdit", Kind::RealMinIntegerMax, Half::Both, {{"WaterBodies", "TotalLength", Conversion::None}}},
        {3, "mnnxnodit", Kind::Real, Half::Both, {}},
        {4, "mnlesedit", Kind::Real, Half::Both, {}},
        {2, "mnwibot", Kind::Real, Half::Both, {{"WaterBodies", "BottomWidth", Conversion::None}}},
        {1, "mnsisl", Kind::Real, Half::Both, {{"WaterBodies", "SideSlope", Conversion::None}}},
        {1, "mnwdhfl", Kind::Real, Half::Both, {{"WaterBodies", "HeightExchPerim", Conversion::None}}},
        {1, "mncoss", Kind::Real, Half::Both, {{"WaterBodies", "ConcSuspSolid", Conversion::None}}},
        {1, "mnraomss", Kind::Real, Half::Both, {{"WaterBodies", "RatioOrganicMatSuspSolid", Conversion::None}}},
        {1, "mndwmp", Kind::Real, Half::Both, {{"WaterBodies", "DryWeightMacrophytes", Conversion::None}}},
        {1, "mncastwl", Kind::Real, Half::Both, {{"InitialConcWL", "Concentration", Conversion::Times1000}}},
        {2, "mnzwb", Kind::Real, Half::MaxOnly, {{"ApplicationSchemes", "ThicknessSedEroAdded", Conversion::None}, {"SedimentxBuildingBlock", "Thickness", Conversion::None}}},
        {2, "mnnznowb", Kind::RealTextIntegerValue, Half::Both, {{"SedimentxBuildingBlock", "NumberOfSegments", Conversion::None}}},
        {2, "mnlesewb", Kind::Real, Half::MinOnly, {{"SedimentxBuildingBlock", "Thickness", Conversion::None}, {"ApplicationSchemes", "ThicknessSedEroAdded", Conversion::None}}},
        {2, "mnbdwb", Kind::Real, Half::Both, {{"BuildingBlocks", "BulkDensity", Conversion::None}}},
        {1, "mnpor", Kind::Real, Half::Both, {{"BuildingBlocks", "Porosity", Conversion::None}}},
        {1, "mntor", Kind::Real, Half::Both, {{"BuildingBlocks", "Tortuosity", Conversion::None}}},
        {1, "mnraomwb", Kind::Real, Half::Both, {{"BuildingBlocks", "RatioOrganicMatter", Conversion::None}}},
        {1, "mnldis", Kind::Real, Half::Both, {{"SimulationParameters", "DispersionLength", Conversion::None}}},
        {1, "mncastwb", Kind::Real, Half::Both, {{"InitialConcSediment", "Concentration", Conversion::Times1000}}},
        {2, "(mnop_ldsd", Kind::Integer, Half::Both, {}},
        {1, "mnop_lddr", Kind::Integer, Half::Both, {}},
        {1, "mnop_ldro", Kind::Integer, Half::Both, {}},
        {1, "mnntldsd", Kind::Integer, Half::Both, {}},
        {1, "mnapplot", Kind::Real, Half::Both, {{"KeldarApplications", "Rate", Conversion::None}}},
        {1, "mnmldsd", Kind::Real, Half::Both, {{"KeldarApplications", "Perc", Conversion::None}}},
        {1, "mnstxld", Kind::Real, Half::Both, {{"ApplicationSchemes", "StartDistanceDrift", Conversion::None}}},
        {1, "mnenxld", Kind::Real, Half::Both, {{"ApplicationSchemes", "EndDistanceDrift", Conversion::None}}},
        {1, "mnop1_lddr", Kind::Real, Half::Both, {}},
        {1, "mnop_lddrhd", Kind::Real, Half::Both, {}},
        {1, "mnop1_ldro", Kind::Real, Half::Both, {}},
        {1, "mnop_ldrohd", Kind::Real, Half::Both, {}},
        {1, "mnraindr", Kind::Real, Half::Both, {{"ApplicationSchemes", "RatioInfiltration", Conversion::None}}},
        {1, "mnnsewbldro", Kind::Real, Half::Both, {}},
        {1, "mnop_ldupbound", Kind::Integer, Half::Both, {{"ApplicationSchemes", "opInputUpstreamBound", Conversion::None}}},
        {1, "mnrasuupbound", Kind::Real, Half::Both, {{"ApplicationSchemes", "RatioUpstreamBound", Conversion::None}}},
        {2, "(mnmamol", Kind::Real, Half::Both, {{"Substances", "MolMass", Conversion::None}}},
        {1, "mnpsat", Kind::Real, Half::Both, {{"Substance_Macro", "vap", Conversion::None}}},
        {1, "mntepsat", Kind::Real, Half::Both, {{"Substance_Macro", "VpTemp", Conversion::KelvinToCelsius}}},
        {1, "mnmepsat", Kind::Real, Half::Both, {{"Substances", "MolEntVap", Conversion::None}}},
        {1, "mncosol", Kind::Real, Half::Both, {{"Substances", "SlbWatRef", Conversion::None}}},
        {1, "mntesol", Kind::Real, Half::Both, {{"Substances", "TemRefSlb", Conversion::KelvinToCelsius}}},
        {1, "mnmesol", Kind::Real, Half::Both, {{"Substances", "MolEntSlb", Conversion::None}}},
        {1, "mnkdmpdit", Kind::Real, Half::Both, {{"Substances", "KsorMph", Conversion::Times1000}}},
        {1, "mnkdomssdit", Kind::Real, Half::Both, {{"Substances", "KomSus", Conversion::Times1000}, {"Substances", "KocSus", Conversion::Times1000Koc}}},
        {1, "mncoobkomss", Kind::Real, Half::Both, {{"Substances", "ConLiqRefSus", Conversion::Times1000}}},
        {1, "mnexfrss", Kind::Real, Half::Both, {{"Substances", "ExpFreSus", Conversion::None}}},
        {1, "mnkdomwb1", Kind::Real, Half::Both, {{"Substances", "KomSed", Conversion::Times1000}, {"Substances", "KocSed", Conversion::Times1000Koc}}},
        {1, "mncoobkomwb", Kind::Real, Half::Both, {{"Substances", "ConLiqRefSed", Conversion::Times1000}}},
        {1, "mnexfrwb", Kind::Real, Half::Both, {{"Substances", "ExpFreSed", Conversion::None}}},
        {1, "mndt50wl", Kind::Real, Half::Both, {{"Substances", "DT50WatRef", Conversion::None}}},
        {1, "mntedt50wl", Kind::Real, Half::Both, {{"Substances", "TemRefTraWat", Conversion::KelvinToCelsius}}},
        {1, "mnaetf", Kind::Real, Half::Both, {{"Substances", "MolEntTra", Conversion::None}}},
        {1, "mndt50wb", Kind::Real, Half::Both, {{"Substances", "DT50SedRef", Conversion::None}}},
        {1, "mntedt50wb", Kind::Real, Half::Both, {{"Substances", "TemRefTraSed", Conversion::KelvinToCelsius}}},
        {3, "mnkdfw", Kind::Real, Half::Both, {{"Substance_Macro", "diffusion", Conversion::None}}},
        {2, "(mnyearmet", Kind::Integer, Half::Both, {{"MeteoData", "Year", Conversion::None}}},
        {1, "mnmomet", Kind::Integer, Half::Both, {{"MeteoData", "Month", Conversion::None}}},
        {1, "mnmomette", Kind::Real, Half::Both, {{"MeteoData", "Temperature", Conversion::None}}},
    };
    return table;
}

/// Tokens separated by blanks only (a tab belongs to its token); numbered from 1, and a token
/// beyond the count is empty.
class Tokens
{
public:
    // Splits on the space character only; runs of blanks leave empty parts, and those are dropped,
    // so leading and repeated blanks do not shift the numbering.
    explicit Tokens(const QByteArray &line)
    {
        for (const QByteArray &part : line.split(' ')) {
            if (!part.isEmpty()) {
                m_tokens.push_back(part);
            }
        }
    }
    QByteArray token(qsizetype n) const
    {
        // A request for token 0, a negative number or one past the count gives an empty array
        // rather than failing, so a short line yields empty bound texts.
        return n >= 1 && n <= m_tokens.size() ? m_tokens[n - 1] : QByteArray();
    }
    // Gives the 1-based position of the first token equal to `name`, or 0 when there is none;
    // callers treat 0 as "not on this line".
    qsizetype indexOf(const QByteArray &name) const
    {
        const qsizetype index = m_tokens.indexOf(name);
        return index < 0 ? 0 : index + 1;
    }
    qsizetype count() const { return m_tokens.size(); }

private:
    QList<QByteArray> m_tokens;
};

// Keeps only digits and '-', dropping everything else, including a decimal point and an exponent
// letter. "1.5" becomes "15" and "1E3" becomes "13".
QByteArray cleanInteger(const QByteArray &text)
{
    QByteArray result;
    for (const char c : text) {
        if (c == '-' || (c >= '0' && c <= '9')) {
            result.append(c);
        }
    }
    return result;
}

// Keeps what a real number in a Fortran file may hold; 'd'/'D' exponents become 'E'.
QByteArray cleanReal(const QByteArray &text)
{
    QByteArray result;
    for (const char c : text) {
        if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'E' || c == 'e') {
            result.append(c);
        } else if (c == 'd' || c == 'D') {
            result.append('E');
        }
    }
    return result;
}

// The thrown Error carries the conversion message that ReadRanges attaches to the row's name and
// line.
double toReal(const QByteArray &text)
{
    const auto value = shell::parseDouble(std::string_view(text.constData(), std::size_t(text.size())));
    if (!value) {
        throw Error(QStringLiteral("'%1' is not a valid floating point value").arg(QString::fromLatin1(text)));
    }
    return *value;
}

// The range check is the 32-bit int range, so "3000000000" is refused. The result is returned as a
// double to fit the shared bound variables.
double toInteger(const QByteArray &text)
{
    const auto value = shell::parseInteger(std::string_view(text.constData(), std::size_t(text.size())));
    if (!value || *value < -2147483648LL || *value > 2147483647LL) {
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(text)));
    }
    return double(*value);
}

double convert(double value, Conversion conversion)
{
    switch (conversion) {
    case Conversion::None:
        return value;
    case Conversion::Times1000:
        return value * 1000.0;
    case Conversion::Times1000Koc:
        return (value * 1000.0) * 1.724;
    case Conversion::KelvinToCelsius:
        return value - 273.15;
    }
    return value;
}

// The first five tokens must match exactly; leading blanks and any tokens after "parameters" are
// allowed.
bool isAnchor(const Tokens &tokens)
{
    return tokens.token(1) == "C----" && tokens.token(2) == "Ranges" && tokens.token(3) == "of" &&
           tokens.token(4) == "input" && tokens.token(5) == "parameters";
}

} // namespace

// Throws IoError when the file cannot be opened; nothing is read then.
TParameters::TParameters(const QString &fileName) : m_fileName(fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw IoError(QStringLiteral("File '%1' not found").arg(fileName), fileName);
    }
    const QByteArray bytes = file.readAll();
    m_lines = bytes.split('\n');
    // Splitting on '\n' leaves an empty last part when the file ends with a line break; that part
    // is removed. Otherwise the last line had no break and is marked as possibly cut off.
    if (!m_lines.isEmpty() && m_lines.back().isEmpty()) {
        m_lines.removeLast(); // the line break after the last line starts no new line
    } else if (!m_lines.isEmpty()) {
        m_lastLineCut = true; // a file cut off in the middle of its last line
    }
    for (QByteArray &line : m_lines) {
        // CR is chopped only after the cut-off check, so a file ending in "\r\n" still counts as
        // complete.
        if (line.endsWith('\r')) {
            line.chop(1);
        }
    }
}

QString TParameters::defaultFileName(const QString &programFolder)
{
    // Just appends "/Param.for" to the folder as given; nothing checks that the file exists.
    return programFolder + QStringLiteral("/Param.for");
}

QStringList TParameters::ReadRanges(RangeSink &sink) const
{
    QStringList problems;
    const qsizetype lineCount = m_lines.size();
    qsizetype current = 0; // 0-based index of the current line
    // The anchor is searched for from the top; lines before it are ignored.
    while (current < lineCount && !isAnchor(Tokens(m_lines[current]))) {
        ++current;
    }
    // Without the anchor there is one problem, and the sink is never called.
    if (current >= lineCount) {
        problems << QStringLiteral("The line \"C---- Ranges of input parameters\" is missing; no range was set.");
        return problems;
    }
    ++current;
    // Skips the anchor line and any blank lines after it; the first row's offset counts from the
    // line where this stops.
    while (current < lineCount && Tokens(m_lines[current]).count() == 0) {
        ++current;
    }

    for (const Row &row : rows()) {
        current += row.lines;
        const QString name = QString::fromLatin1(row.name);
        // `current` only grows, so once it passes the end every remaining row reports the same
        // problem.
        if (current >= lineCount) {
            problems << QStringLiteral("%1: the file ends before its line.").arg(name);
            continue;
        }
        // Reports a 1-based line number for the user.
        const QString where = QStringLiteral("%1 (line %2)").arg(name).arg(current + 1);
        // A cut-off last line is refused even when its tokens parse.
        if (m_lastLineCut && current == lineCount - 1) {
            // Its maximum may be cut short ("1000" read as "10"): no bound is better than a
            // wrong one.
            problems << QStringLiteral("%1: the line has no line end; the file is cut off.")
                            .arg(where);
            continue;
        }
        const Tokens tokens(m_lines[current]);
        const qsizetype at = tokens.indexOf(QByteArray(row.name));
        if (at == 0) {
            problems << QStringLiteral("%1: the name is not on its line.").arg(where);
            continue;
        }
        // The minimum is the second token after the name and the maximum the sixth. If the line is
        // too short, the missing token is empty.
        const QByteArray minText = tokens.token(at + 2);
        const QByteArray maxText = tokens.token(at + 6);
        double minimum = 0.0;
        double maximum = 0.0;
        try {
            switch (row.kind) {
            case Kind::Integer:
                minimum = toInteger(cleanInteger(minText));
                maximum = toInteger(cleanInteger(maxText));
                break;
            case Kind::Real:
                minimum = toReal(cleanReal(minText));
                maximum = toReal(cleanReal(maxText));
                break;
            // Cleaned as a real so that a decimal point survives and is then refused by the
            // integer parse; "1." fails instead of turning into 1.
            case Kind::RealTextIntegerValue:
                minimum = toInteger(cleanReal(minText));
                maximum = toInteger(cleanReal(maxText));
                break;
            // The minimum is cleaned as an integer, so its decimal point is dropped before the
            // real parse: "0.5" is read as 5.
            case Kind::RealMinIntegerMax:
                minimum = toReal(cleanInteger(minText));
                maximum = toInteger(cleanInteger(maxText));
                break;
            }
        } catch (const Error &e) {
            problems << QStringLiteral("%1: %2").arg(where, e.message());
            continue;
        }
        // Only both bounds at 0 mean no limit; a single 0 bound is passed on as a real limit.
        if (minimum == 0.0 && maximum == 0.0) {
            continue; // 0 to 0 in the file: no limit
        }
        // Each target gets the same bounds, converted by its own conversion. A row with two
        // targets, such as mnkdomwb1, sets one field times 1000 and the other times 1000 and
        // 1.724.
        for (const Target &target : row.targets) {
            std::optional<double> low = convert(minimum, target.conversion);
            std::optional<double> high = convert(maximum, target.conversion);
            if (row.half == Half::MaxOnly) {
                low.reset();
            } else if (row.half == Half::MinOnly) {
                high.reset();
            }
            sink.setFieldRange(QString::fromLatin1(target.table), QString::fromLatin1(target.field),
                               low, high);
        }
    }
    return problems;
}

QString TParameters::problemsMessage(const QString &fileName, const QStringList &problems)
{
    // The problems are joined with CR LF under a heading that names the file.
    return QStringLiteral("Some ranges in '%1' could not be read; those fields are not limited:\r\n")
               .arg(fileName) +
           problems.join(QStringLiteral("\r\n"));
}

} // namespace keldar::editors
