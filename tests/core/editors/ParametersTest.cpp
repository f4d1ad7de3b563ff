/*
 * Tests TParameters, which finds the range block of the range file and passes each row's minimum
 * and maximum to a RangeSink for its table fields. RecordingSink merges the bounds per
 * "table.field" key the way the database module does. ParametersTest writes the given bytes to a
 * temporary Param.for and reads them back. withLine patches a single row of the shipped file, so
 * each case changes one row and the expected counts differ from the clean file by exactly that
 * row. The cases cover unit conversion, bad and shifted rows, exponent spellings, the zero-to-zero
 * rule, truncation, the anchor line and a missing file.
 */
#include "core/editors/Parameters.h"

#include "core/shell/Errors.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

using namespace keldar;
using namespace keldar::editors;

namespace {

struct Range
{
    // An empty optional means that bound was not given.
    std::optional<double> minimum, maximum;
};

/// Keeps the last bounds set per field, as the database module does.
class RecordingSink : public RangeSink
{
public:
    void setFieldRange(const QString &table, const QString &field, std::optional<double> minimum,
                       std::optional<double> maximum) override
    {
        // operator[] creates an empty entry for a new key. Any call, even one with both bounds
        // empty, therefore shows up in has() and in ranges.size().
        Range &range = ranges[table + QLatin1Char('.') + field];
        if (minimum) {
            range.minimum = minimum;
        }
        if (maximum) {
            range.maximum = maximum;
        }
    }
    bool has(const char *key) const { return ranges.count(QString::fromLatin1(key)) > 0; }
    // at() throws for an unknown key, so callers check has() first or accept that the test aborts.
    Range at(const char *key) const { return ranges.at(QString::fromLatin1(key)); }

    std::map<QString, Range> ranges;
};

QByteArray shippedFile()
{
    const QByteArray bytes = test::readAll(QStringLiteral(KELDAR_SOURCE_DIR "/data/Param.for"));
    // EXPECT rather than ASSERT: a missing shipped file fails the test but still returns empty
    // bytes to the caller.
    EXPECT_FALSE(bytes.isEmpty());
    return bytes;
}

class ParametersTest : public test::TempDirTest
{
protected:
    QStringList read(const QByteArray &bytes, RecordingSink &sink)
    {
        // Every call overwrites the same temporary file, so one test can read several variants in
        // turn.
        const QString file = path(QStringLiteral("Param.for"));
        test::writeAll(file, bytes);
        return TParameters(file).ReadRanges(sink);
    }

    /// The shipped file with the line holding `name` replaced by `line`.
    static QByteArray withLine(const QByteArray &name, const QByteArray &line)
    {
        QList<QByteArray> lines = shippedFile().split('\n');
        for (QByteArray &l : lines) {
            // The name must follow a space or '(' and be followed by a space, so "mnu" does not
            // match a longer name that starts with it. Every matching line is replaced.
            if (l.contains(" " + name + " ") || l.contains("(" + name + " ")) {
                // Splitting on '\n' leaves the '\r' off the new line, so it is added back and the
                // joined line ends in "\r\n".
                l = line + '\r';
            }
        }
        return lines.join('\n');
    }
};

} // namespace

TEST_F(ParametersTest, shippedFileSetsConvertedRanges)
{
    RecordingSink sink;
    // The shipped file reads without a single problem.
    EXPECT_TRUE(read(shippedFile(), sink).isEmpty());

    struct Case
    {
        const char *field;
        double minimum, maximum;
    };
    // Trailing notes name the conversion. For example, -0.01 to 0.01 m/d times 1000 gives -10 to
    // 10 mm/d, and a KocSed maximum of 1724000 is the KomSed maximum of 1000000 times 1.724.
    const Case cases[] = {
        {"Locations.Seepage", -10.0, 10.0},           // m/d to mm/d
        {"Substances.KomSed", 0.0, 1000000.0},        // m3/kg to L/kg
        {"Substances.KocSed", 0.0, 1724000.0},        // and Kom to Koc
        {"Substance_Macro.VpTemp", 0.0, 40.0},        // K to degrees C
        {"InitialConcWL.Concentration", 0.0, 1000.0}, // g/m3 to ug/L
        {"HydrologyWatercourse.PlotWidth", 0.0, 1000.0},
        {"HydrologyWatercourse.MarginErosion", 0.0, 1000.0},
        {"SimulationParameters.op_mob", 0.0, 1.0},
        {"SimulationParameters.op_hyb", 0.0, 1.0},
        {"ApplicationSchemes.RatioInfiltration", 0.0, 1.0}, // a fraction stays a fraction
        {"WaterBodies.TotalLength", 1.0, 10000.0},
        {"SedimentxBuildingBlock.Thickness", 1.0e-5, 1.0}, // minimum of one row, maximum of another
        {"ApplicationSchemes.ThicknessSedEroAdded", 1.0e-5, 1.0},
        {"MeteoData.Temperature", -40.0, 50.0},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(sink.has(c.field)) << c.field;
        EXPECT_DOUBLE_EQ(*sink.at(c.field).minimum, c.minimum) << c.field;
        EXPECT_DOUBLE_EQ(*sink.at(c.field).maximum, c.maximum) << c.field;
    }
    // Every applied row reaches its fields; rows the program does not use set nothing.
    EXPECT_EQ(sink.ranges.size(), 93u);
}

TEST_F(ParametersTest, badRowsAreReportedAndTheOthersStillSet)
{
    struct Case
    {
        const char *name;
        QByteArray line;
        const char *problem;   // part of the one report
        const char *unsetField; // the row's field, left unlimited
    };
    // Each case breaks one row in a different way. An integer bound refuses "1.", a real bound
    // refuses "1.2.3", an extra "(" hides the name, and "(" in place of a number is read as an
    // empty value.
    const Case cases[] = {
        {"mnnznowb", "     &  mnnznowb = 1. , mxnznowb = 100 ,", "'1.' is not a valid integer value",
         "SedimentxBuildingBlock.NumberOfSegments"},
        {"mncoss", "     &  mncoss = 0.0 , mxcoss = 1.2.3 ,", "'1.2.3' is not a valid floating point value",
         "WaterBodies.ConcSuspSolid"},
        // An opening parenthesis apart from the name makes the name unfindable.
        {"mndeltwb", "      PARAMETER ( mndeltwb = 1 , mxdeltwb = 3600 ,", "mndeltwb (line 8): the name is not on its line",
         "SimulationParameters.TimestepSediment"},
        {"mnop_hd", "     &  mnop_hd = ( , mxop_hd = 1 ,", "'' is not a valid integer value",
         "SimulationParameters.opHourDay"},
    };
    for (const auto &c : cases) {
        RecordingSink sink;
        const QStringList problems = read(withLine(c.name, c.line), sink);
        // Exactly one report per broken row, so the error does not spread to the rows that follow.
        ASSERT_EQ(problems.size(), 1) << c.name;
        EXPECT_TRUE(problems.front().contains(QString::fromLatin1(c.problem)))
            << problems.front().toStdString();
        EXPECT_FALSE(sink.has(c.unsetField)) << c.name;
        EXPECT_TRUE(sink.has("MeteoData.Temperature")) << c.name; // the last row is still read
        // 92 is 93 minus the broken row's one field: a bad row sets neither of its bounds, and all
        // other rows still set theirs.
        EXPECT_EQ(sink.ranges.size(), 92u) << c.name;
    }
}

TEST_F(ParametersTest, exponentsInEveryFortranSpellingConvert)
{
    struct Case
    {
        QByteArray text;
        double maximum;
    };
    // E and D exponents in either case convert, and a trailing comma right after the number is
    // dropped.
    const Case cases[] = {{"1.0E+03", 1000.0}, {"1.0e3", 1000.0}, {"1.0D+03", 1000.0},
                          {"2.5d-1", 0.25}, {"150,", 150.0}};
    for (const auto &c : cases) {
        RecordingSink sink;
        const QStringList problems =
            read(withLine("mnu", "     &  mnu = 0.0 , mxu = " + c.text + " ,"), sink);
        EXPECT_TRUE(problems.isEmpty()) << c.text.constData();
        EXPECT_DOUBLE_EQ(*sink.at("WaterBodies.FlowVelocity").maximum, c.maximum) << c.text.constData();
    }
}

TEST_F(ParametersTest, zeroToZeroMeansNoLimit)
{
    RecordingSink sink;
    EXPECT_TRUE(read(withLine("mnu", "     &  mnu = 0.0 , mxu = 0.0 ,"), sink).isEmpty());
    // Because the sink creates a key on any call, has() being false shows that a 0 to 0 row makes
    // no call at all.
    EXPECT_FALSE(sink.has("WaterBodies.FlowVelocity"));
}

TEST_F(ParametersTest, aTruncatedFileSetsNothingPastItsEnd)
{
    QByteArray bytes = shippedFile();
    // Cuts the file just before the mnmomette row. That row is reported once, while earlier rows
    // such as the month range still arrive.
    bytes.truncate(bytes.indexOf("     &  mnmomette"));
    RecordingSink sink;
    const QStringList problems = read(bytes, sink);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems.front(), QStringLiteral("mnmomette: the file ends before its line."));
    EXPECT_FALSE(sink.has("MeteoData.Temperature"));
    EXPECT_DOUBLE_EQ(*sink.at("MeteoData.Month").maximum, 12.0);
}

TEST_F(ParametersTest, aLastLineCutWithinItsBoundsSetsNoBound)
{
    // Cut in the middle of "50.0": the maximum would be read as 5.
    QByteArray bytes = shippedFile();
    // Keeps "mxmomette = 5" with no line end after it. The row is refused rather than read with a
    // maximum of 5.
    bytes.truncate(bytes.indexOf("mxmomette = 50.0") + int(qstrlen("mxmomette = 5")));
    RecordingSink sink;
    const QStringList problems = read(bytes, sink);
    ASSERT_EQ(problems.size(), 1) << problems.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(problems.front().startsWith(QStringLiteral("mnmomette (line ")));
    EXPECT_TRUE(problems.front().contains(QStringLiteral("no line end")));
    EXPECT_FALSE(sink.has("MeteoData.Temperature"));
}

TEST_F(ParametersTest, aMisalignedLineIsNeverReadAsAnotherRow)
{
    QByteArray bytes = shippedFile();
    // One extra line shifts every following row by a line. The shifted rows are reported by their
    // expected names instead of taking their neighbours' values, and rows before the insert still
    // set their fields.
    bytes.insert(bytes.indexOf("     &  mnkMan1m"), "C     an extra comment line\r\n");
    RecordingSink sink;
    const QStringList problems = read(bytes, sink);
    ASSERT_FALSE(problems.isEmpty());
    EXPECT_TRUE(problems.front().startsWith(QStringLiteral("mnkMan1m ")));
    EXPECT_TRUE(problems.at(1).startsWith(QStringLiteral("mnalphaen ")));
    EXPECT_FALSE(sink.has("HydrologyWatercourse.Alpha"));
    EXPECT_TRUE(sink.has("HydrologyWatercourse.BottomWidthRC")); // rows before the shift
}

TEST_F(ParametersTest, theAnchorMustMatchExactly)
{
    const QByteArray anchor = "C---- Ranges of input parameters";
    struct Case
    {
        QByteArray line;
        bool found;
    };
    // The match is case-sensitive, tolerates extra spaces between the words and trailing text, but
    // refuses a shortened anchor. Without the anchor a problem is reported and nothing is set.
    const Case cases[] = {{"C---- ranges of input parameters", false},
                          {"C----  Ranges   of input parameters (SI)", true},
                          {"C---- Ranges of input", false}};
    for (const auto &c : cases) {
        QByteArray bytes = shippedFile();
        bytes.replace(anchor, c.line);
        RecordingSink sink;
        const QStringList problems = read(bytes, sink);
        EXPECT_EQ(problems.isEmpty(), c.found) << c.line.constData();
        EXPECT_EQ(sink.ranges.empty(), !c.found) << c.line.constData();
    }
}

TEST_F(ParametersTest, aMissingFileNamesItsPath)
{
    const QString missing = path(QStringLiteral("Param.for"));
    try {
        // The constructor itself throws IoError for a missing file, before any ReadRanges call.
        TParameters reader(missing);
        FAIL() << "no error for a missing file";
    } catch (const IoError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("File '%1' not found").arg(missing));
    }
}
