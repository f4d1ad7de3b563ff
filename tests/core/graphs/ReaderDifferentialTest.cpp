// The fast readers against a deliberately plain reader on generated files.
#include "core/graphs/OutputTables.h"
#include "core/graphs/SyntheticOutput.h"
#include "core/shell/Numbers.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace keldar::graphs;

namespace {

struct PlainTable
{
    std::vector<std::vector<std::string>> rows; ///< the tokens of each data line
};

// Reads every line after the header block up to the first blank line, splitting with a
// string stream.
PlainTable readPlain(const QString &path, int ignored, const char *positionStart = nullptr)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::string line;
    PlainTable table;
    bool positionFound = positionStart == nullptr;
    while (std::getline(in, line)) {
        if (!positionFound) {
            positionFound = line.rfind(positionStart, 0) == 0;
            continue;
        }
        if (line.rfind("*      Dat-Hr", 0) == 0) {
            break;
        }
    }
    for (int i = 0; i < ignored; ++i) {
        std::getline(in, line);
    }
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::istringstream words(line);
        std::vector<std::string> tokens;
        std::string word;
        while (words >> word) {
            tokens.push_back(word);
        }
        if (tokens.empty()) {
            break;
        }
        table.rows.push_back(tokens);
    }
    return table;
}

double number(const std::string &token)
{
    return keldar::shell::parseDouble(token).value();
}

ModelTime stamp(const std::string &token)
{
    static const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const int month = static_cast<int>(months.find(token.substr(3, 3)) / 3) + 1;
    return makeModelTime(std::stoi(token.substr(7, 4)), month, std::stoi(token.substr(0, 2)),
                         std::stoi(token.substr(12, 2)), std::stoi(token.substr(15, 2)))
        .value();
}

void expectSame(double fast, double plain, std::size_t row, const char *what)
{
    EXPECT_EQ(std::memcmp(&fast, &plain, sizeof fast), 0)
        << what << " in row " << row << ": " << fast << " against " << plain;
}

class ReaderDifferentialTest : public keldar::test::TempDirTest
{
};

} // namespace

TEST_F(ReaderDifferentialTest, waterConcentrationsMatchAPlainReader)
{
    SyntheticOptions options;
    options.segments = 7;
    options.hours = 3000;
    options.seed = 11;
    const QString file = path(QStringLiteral("run.cwa"));
    writeSyntheticOutput(OutputKind::WaterConcentration, file, options);
    WaterConcentrationTable fast;
    fast.load(file, 2.5);
    const PlainTable plain = readPlain(file, 2);
    ASSERT_EQ(fast.count(), plain.rows.size());
    ASSERT_EQ(fast.count(), 21000u);
    EXPECT_EQ(fast.timeCount, 3000);
    EXPECT_EQ(fast.maxSegment, 7);
    for (std::size_t r = 0; r < plain.rows.size(); ++r) {
        const auto &t = plain.rows[r];
        ASSERT_EQ(fast.time[r], stamp(t[0])) << r;
        expectSame(fast.timeNumber[r], number(t[1]), r, "TimeNumber");
        ASSERT_EQ(fast.segment[r], std::stoi(t[2])) << r;
        expectSame(fast.distance[r], number(t[3]), r, "Distance");
        expectSame(fast.total[r], number(t[4]), r, "Total");
        expectSame(fast.dissolved[r], number(t[5]), r, "Dissolved");
        expectSame(fast.sorbedSuspended[r], number(t[6]) * 2.5, r, "SorbedSuspended");
        expectSame(fast.sorbedMacrophytes[r], number(t[7]), r, "SorbedMacrophytes");
    }
}

TEST_F(ReaderDifferentialTest, sedimentLayersAndHydrologyMatchAPlainReader)
{
    SyntheticOptions options;
    options.segments = 4;
    options.hours = 2000;
    options.seed = 5;
    options.fileNumber = 3;
    const QString cs = path(QStringLiteral("run.cs3"));
    writeSyntheticOutput(OutputKind::SedimentConcentration, cs, options);
    SedimentConcentrationFile fast;
    fast.load(cs, 0.6, 800);
    EXPECT_EQ(fast.segmentPosition, 25.0);
    const PlainTable plain = readPlain(cs, 1, "* (middle");
    ASSERT_EQ(fast.surface.count() + fast.layers.count(), plain.rows.size());
    std::size_t s = 0;
    std::size_t l = 0;
    for (std::size_t r = 0; r < plain.rows.size(); ++r) {
        const auto &t = plain.rows[r];
        const bool top = t[2] == "top";
        const SedimentConcentrationTable &table = top ? fast.surface : fast.layers;
        const std::size_t i = top ? s++ : l++;
        ASSERT_EQ(table.time[i], stamp(t[0]));
        ASSERT_EQ(table.layer[i], top ? 0 : std::stoi(t[2]));
        expectSame(table.depth[i], top ? 0.0 : number(t[3]), r, "Depth");
        expectSame(table.total[i], number(t[4]), r, "Total");
        expectSame(table.dissolved[i], number(t[5]) * 0.6, r, "Dissolved");
        expectSame(table.sorbed[i], number(t[6]) * 800 * 1000, r, "Sorbed");
    }
    EXPECT_EQ(fast.layers.maxLayer, 4);
    EXPECT_EQ(fast.layers.timeCount, 2000);

    const QString hyb = path(QStringLiteral("run.hyb"));
    writeSyntheticOutput(OutputKind::Hydrology, hyb, options);
    HydrologyTable hydrology;
    hydrology.load(hyb, false);
    const PlainTable plainHyb = readPlain(hyb, 2);
    ASSERT_EQ(hydrology.count(), plainHyb.rows.size());
    ASSERT_EQ(hydrology.count(), 2000u);
    for (std::size_t r = 0; r < plainHyb.rows.size(); ++r) {
        const auto &t = plainHyb.rows[r];
        expectSame(hydrology.depth[r], number(t[2]), r, "Depth");
        expectSame(hydrology.outflow[r], number(t[5]) / 24, r, "Outflow");
        expectSame(hydrology.residenceTime[r], number(t[8]), r, "ResidenceTime");
        expectSame(hydrology.flux[r], number(t[9]) * 1000 / 24, r, "Flux");
    }
}
