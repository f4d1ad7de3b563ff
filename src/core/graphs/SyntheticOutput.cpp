/*
 * Generates model output tables with made-up but deterministic values, for tests and benchmarks.
 * writeSyntheticOutput fills in a default start time and creates one Random that it shares with
 * the chosen table writer. It then hands that writer a Writer. Each table writer emits header
 * lines and then rows per hour (per hour and segment or layer, or per day and sampling point for
 * measured data), and the file is committed only after the table is complete. Writer collects text
 * in a large buffer, pads numeric fields to fixed widths and passes the buffer to an AtomicFile
 * block by block, turning write errors into IoError. Every value comes from the single Random in
 * call order, so reordering draws changes every later value for a seed.
 */
#include "core/graphs/SyntheticOutput.h"

#include "core/shell/Errors.h"
#include "fileio/AtomicFile.h"

#include <QFile>
#include <array>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>

namespace keldar::graphs {
namespace {

// The buffer size at which endLine hands the text to the file: 2^20 bytes.
constexpr std::size_t flushSize = std::size_t(1) << 20;

// A fast line builder writing through the checked file commit in big blocks.
class Writer
{
public:
    explicit Writer(const QString &path) : m_path(path)
    {
        // Opening the atomic file can throw fileio::WriteError, which guarded rethrows as IoError
        // naming the path.
        guarded([&] {
            m_file = std::make_unique<fileio::AtomicFile>(QFile::encodeName(path).toStdString());
        });
        // The extra 4096 bytes leave room for the line that carries the buffer past flushSize, so
        // lines shorter than that do not make it grow.
        m_buffer.reserve(flushSize + 4096);
    }

    void text(std::string_view s) { m_buffer.append(s); }
    void blank(int n = 1) { m_buffer.append(static_cast<std::size_t>(n), ' '); }

    // Right-aligned in `width` characters, scientific with `digits` decimals ("2.02562E-03").
    void sci(double value, int digits, int width = 13)
    {
        std::array<char, 48> b{};
        auto r = std::to_chars(b.data(), b.data() + b.size(), value, std::chars_format::scientific,
                               digits);
        // std::to_chars writes a lowercase e with a sign and at least two exponent digits, e.g.
        // 2.0256e-03 for 4 digits. The loop swaps in the capital E the tables use.
        for (char *p = b.data(); p != r.ptr; ++p) {
            if (*p == 'e') {
                *p = 'E';
            }
        }
        aligned(std::string_view(b.data(), static_cast<std::size_t>(r.ptr - b.data())), width);
    }

    // Writes fixed-point with `decimals` decimals, right-aligned; e.g. fix(1.5, 5) writes 1.50000
    // after four spaces at the default width of 11.
    void fix(double value, int decimals, int width = 11)
    {
        std::array<char, 64> b{};
        auto r =
            std::to_chars(b.data(), b.data() + b.size(), value, std::chars_format::fixed, decimals);
        aligned(std::string_view(b.data(), static_cast<std::size_t>(r.ptr - b.data())), width);
    }

    void integer(long long value, int width)
    {
        std::array<char, 32> b{};
        auto r = std::to_chars(b.data(), b.data() + b.size(), value);
        aligned(std::string_view(b.data(), static_cast<std::size_t>(r.ptr - b.data())), width);
    }

    // Writes the 17-character time column as day-month-year-hour'h'minute. Day, hour and minute
    // have two digits and the year four, all with leading zeros; the month is the first three
    // characters of monthAbbreviation. E.g. 5th, 1981, 14:30 gives 05-, the abbreviation, then
    // -1981-14h30.
    void stamp(ModelTime t)
    {
        const CivilTime c = civilTime(t);
        std::array<char, 17> b{};
        b[0] = static_cast<char>('0' + c.day / 10);
        b[1] = static_cast<char>('0' + c.day % 10);
        b[2] = '-';
        const std::string_view m = monthAbbreviation(c.month);
        b[3] = m[0];
        b[4] = m[1];
        b[5] = m[2];
        b[6] = '-';
        b[7] = static_cast<char>('0' + c.year / 1000);
        b[8] = static_cast<char>('0' + c.year / 100 % 10);
        b[9] = static_cast<char>('0' + c.year / 10 % 10);
        b[10] = static_cast<char>('0' + c.year % 10);
        b[11] = '-';
        b[12] = static_cast<char>('0' + c.hour / 10);
        b[13] = static_cast<char>('0' + c.hour % 10);
        b[14] = 'h';
        b[15] = static_cast<char>('0' + c.minute / 10);
        b[16] = static_cast<char>('0' + c.minute % 10);
        m_buffer.append(b.data(), b.size());
    }

    // Lines end in CR LF. The buffer is flushed only at line ends, so every block written ends
    // with a whole line.
    void endLine()
    {
        m_buffer.append("\r\n");
        if (m_buffer.size() >= flushSize) {
            flush();
        }
    }

    void line(std::string_view s)
    {
        text(s);
        endLine();
    }

    // Writes what is left and commits the atomic file; the result is the total of bytes handed to
    // write.
    qint64 commit()
    {
        flush();
        guarded([&] { m_file->commit(); });
        return m_written;
    }

private:
    // At least one space always precedes a field, so neighbouring columns never run together: a
    // 3-character value at width 13 gets 10 spaces, and a 15-character one gets 1.
    void aligned(std::string_view s, int width)
    {
        const int pad = width - static_cast<int>(s.size());
        m_buffer.append(static_cast<std::size_t>(pad > 1 ? pad : 1), ' ');
        m_buffer.append(s);
    }

    void flush()
    {
        // The size is taken before the buffer is cleared; m_written grows only when the write did
        // not throw.
        const auto size = static_cast<qint64>(m_buffer.size());
        guarded([&] { m_file->write(m_buffer); });
        m_written += size;
        m_buffer.clear();
    }

    // Rethrows fileio::WriteError as IoError with the file path; other exceptions pass through
    // unchanged.
    template <typename Fn> void guarded(Fn &&step)
    {
        try {
            step();
        } catch (const fileio::WriteError &error) {
            throw IoError(QString::fromLocal8Bit(error.what()), m_path);
        }
    }

    std::unique_ptr<fileio::AtomicFile> m_file;
    QString m_path;
    std::string m_buffer;
    qint64 m_written = 0;
};

// Deterministic pseudo-random numbers in [0, 1).
class Random
{
public:
    // The seed is multiplied and incremented before use; equal seeds give equal sequences.
    explicit Random(std::uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ULL + 1) {}
    double next()
    {
        // Three xorshift steps advance the 64-bit state; the high bits left after the shift by 11
        // are scaled into [0, 1).
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return static_cast<double>(m_state >> 11) * (1.0 / 9007199254740992.0);
    }

private:
    std::uint64_t m_state;
};

// The pesticide pulse of the water layer at hour h: drift events every 30 days, decaying with
// a half-life of about four days, plus small drainage pulses.
double pulse(int hour)
{
    // Gives the hours since the last event, which falls at every multiple of 720 hours. E.g. hour
    // 860 is 140 hours after the event at 720, so the pulse is 1.0e-2 * e^-1, about 3.68e-3.
    const int sinceEvent = hour % (30 * 24);
    return 1.0e-2 * std::exp(-static_cast<double>(sinceEvent) / 140.0);
}

// Comment lines starting with '*' head every table except the measured-data file.
void preamble(Writer &w, std::string_view what)
{
    w.line("* Synthetic model output for tests and benchmarks (not a simulation result)");
    w.text("* Contents: ");
    w.line(what);
    w.line("* Run: SYNTH0001");
    w.line("*");
}

void trailer(Writer &w)
{
    // A blank line, then the closing comment line.
    w.endLine();
    w.line("* End of table");
}

ModelTime timeOf(const SyntheticOptions &o, int hour)
{
    // Adds 60 units per hour, so hour 1 is one hour after start.
    return o.start + hour * 60;
}

void writeHydrology(Writer &w, const SyntheticOptions &o, Random &rnd)
{
    preamble(w, "hydrology");
    w.line("*      Dat-Hr         Time      hrc       Vol     QoutP      Qout      ResP      "
           "QdrP      Res       Qdr");
    w.line("*                      (d)      (m)      (m3)    (m3/d)    (m3/d)       (d)     "
           "(m/d)       (d)     (m/d)");
    w.line("*");
    double depth = 0.3;
    for (int h = 1; h <= o.hours; ++h) {
        // About one hour in twenty rains, and only then is a second number drawn, so the number of
        // draws per hour varies.
        const bool rain = rnd.next() < 0.05;
        const double drain = rain ? 0.05 * rnd.next() : 0.0;
        // The depth above 0.3 m keeps 70% each hour and rain adds four times the drainage. From
        // 0.5 m a dry hour gives 0.44 m; drainage near 0.05 adds nearly 0.2 m.
        depth = 0.3 + 0.7 * (depth - 0.3) + drain * 4;
        // Outflow is at least 10, so the residence-time columns below never divide by zero.
        const double outflow = 10.0 + 1.0e4 * drain + 50 * rnd.next();
        const double volume = depth * 100 * 1.0;
        w.stamp(timeOf(o, h));
        w.fix(h / 24.0, 5);
        w.fix(depth, 4, 9);
        w.sci(volume, 4, 11);
        w.sci(outflow * 0.8, 4, 11);
        w.sci(outflow, 4, 11);
        w.sci(volume / outflow * 5, 4, 11);
        w.sci(drain * 0.9, 4, 11);
        w.sci(volume / outflow, 4, 11);
        w.sci(drain, 4, 11);
        w.endLine();
    }
}

void writeMassFlux(Writer &w, const SyntheticOptions &o, Random &rnd)
{
    preamble(w, "substance flux");
    w.line("*      Dat-Hr         Time        Fldr");
    w.line("*                      (d)     (mg/m2/h)");
    w.line("*");
    for (int h = 1; h <= o.hours; ++h) {
        w.stamp(timeOf(o, h));
        w.fix(h / 24.0, 5);
        // About 3% of hours carry a flux below 5; all others are zero.
        w.sci(rnd.next() < 0.03 ? 5.0 * rnd.next() : 0.0, 5);
        w.endLine();
    }
}

void writeMonthly(Writer &w, const SyntheticOptions &o, Random &rnd)
{
    preamble(w, "monthly residence time");
    w.line("*   imo month year     Qin     Qout    Vmean   Res      Qdr    Qup");
    w.line("*    (-)   (-)  (-)  (m3/d)   (m3/d)    (m3)   (d)    (m3/d) (m3/d)");
    w.line("*");
    // Months are counted from the first output hour to the last, both included. A 24-hour run from
    // 1 January 00:00 ends on 2 January 00:00 and gives one row; a run ending exactly at 1
    // February 00:00 adds a February row.
    const CivilTime first = civilTime(timeOf(o, 1));
    const CivilTime last = civilTime(timeOf(o, o.hours));
    int year = first.year;
    int month = first.month;
    for (int imo = 1; year < last.year || (year == last.year && month <= last.month); ++imo) {
        w.integer(imo, 6);
        w.blank(2);
        w.text(monthAbbreviation(month));
        w.integer(year, 6);
        const double res = 0.5 + 20 * rnd.next();
        w.sci(100 + 50 * rnd.next(), 4, 11);
        w.sci(100 + 50 * rnd.next(), 4, 11);
        w.sci(30 + rnd.next(), 4, 11);
        w.sci(res, 4, 11);
        w.sci(rnd.next(), 4, 11);
        w.sci(rnd.next(), 4, 11);
        w.endLine();
        // After December the month wraps to January of the next year.
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    w.line("*  Mean over the simulation");
}

// Cumulative masses: each term grows by a random share of the hour's pulse.
void writeCumulative(Writer &w, const SyntheticOptions &o, Random &rnd, int terms,
                     std::string_view what, std::string_view heading, std::string_view units)
{
    preamble(w, what);
    w.line(heading);
    w.line(units);
    w.line("*");
    // There is room for up to 12 terms, and the two calls pass 10 and 8. The sums only grow, so
    // each column is cumulative.
    std::array<double, 12> sums{};
    for (int h = 1; h <= o.hours; ++h) {
        w.stamp(timeOf(o, h));
        w.fix(h / 24.0, 5);
        w.sci(pulse(h), 4, 12);
        w.sci(pulse(h) * 0.9, 4, 12);
        for (int t = 0; t < terms; ++t) {
            // The conditional covers the whole ||. The first hour of each 30-day cycle always
            // adds; otherwise about 2% of hours do. The increment is below 1.0e-4, and at h % 720
            // == 1 the 2% draw is skipped.
            sums[static_cast<std::size_t>(t)] +=
                h % (30 * 24) == 1 || rnd.next() < 0.02 ? 1.0e-4 * rnd.next() : 0.0;
            w.sci(sums[static_cast<std::size_t>(t)], 5, 13);
        }
        w.endLine();
    }
    trailer(w);
}

void writeDistribution(Writer &w, const SyntheticOptions &o, Random &rnd, bool segmentFile)
{
    preamble(w, segmentFile ? "distribution at a segment" : "distribution in the water body");
    if (segmentFile) {
        w.text("* at segment ");
        w.integer(o.fileNumber, 1);
        w.text(" of water layer with midpoint at x =");
        // Gives the midpoint of segment n at 10 m per segment: file 3 gives x = 25.000.
        w.fix(10.0 * o.fileNumber - 5.0, 3, 8);
        w.line(" m");
    }
    w.line("*      Dat-Hr         Time       Mtot       Mdis       Mss      Mmac      Msed     "
           "Mdsed     Msorb");
    w.line("*                      (d)        (g)        (g)       (g)       (g)       (g)       "
           "(g)       (g)");
    w.line("*");
    if (segmentFile) {
        w.line("*  (per metre of water course)");
    }
    // Every mass column is a fixed share of the pulse, except the dissolved mass, which varies
    // between 80% and 90% of it.
    for (int h = 1; h <= o.hours; ++h) {
        const double p = pulse(h);
        w.stamp(timeOf(o, h));
        w.fix(h / 24.0, 5);
        w.sci(p * 2, 4, 11);
        w.sci(p * (0.8 + 0.1 * rnd.next()), 4, 11);
        w.sci(p * 0.01, 4, 11);
        w.sci(p * 0.1, 4, 11);
        w.sci(p * 0.5, 4, 11);
        w.sci(p * 0.05, 4, 11);
        w.sci(p * 0.45, 4, 11);
        w.endLine();
    }
    trailer(w);
}

void writeWaterConcentration(Writer &w, const SyntheticOptions &o, Random &rnd)
{
    preamble(w, "concentrations in the water layer");
    w.line("*      Dat-Hr         Time  Seg       x        Total    Dissolved   Sorb.susp.  "
           "Sorb.macro.");
    w.line("*                      (d)   (-)     (m)       (g/m3)      (g/m3)      (g/g)      "
           "(g/m2)");
    w.line("*");
    // Writes one row per hour and segment, with the segments inner.
    for (int h = 1; h <= o.hours; ++h) {
        const ModelTime t = timeOf(o, h);
        const double p = pulse(h);
        for (int s = 1; s <= o.segments; ++s) {
            // Lower downstream, but never below zero however many segments there are.
            const double c = p * std::exp(-0.02 * (s - 1)) * (0.95 + 0.1 * rnd.next());
            w.stamp(t);
            w.fix(h / 24.0, 5, 12);
            w.integer(s, 5);
            // Gives the segment midpoint at 10 m per segment: segment 1 is at 5.00 m.
            w.fix(10.0 * s - 5.0, 2, 10);
            w.sci(c * 1.1, 5);
            w.sci(c, 5);
            w.sci(c * 0.05, 5);
            w.sci(c * 0.3, 5);
            w.endLine();
        }
    }
    trailer(w);
}

void writeSedimentConcentration(Writer &w, const SyntheticOptions &o, Random &rnd)
{
    preamble(w, "concentrations in the sediment");
    w.text("* (middle of segment at distance");
    w.fix(10.0 * o.fileNumber - 5.0, 2, 7);
    w.line(" m)");
    w.line("*      Dat-Hr         Time  Lay     z          Total    Pore water      Sorbed");
    w.line("*                      (d)   (-)    (m)        (g/m3)      (g/m3)       (g/kg)");
    for (int h = 1; h <= o.hours; ++h) {
        const ModelTime t = timeOf(o, h);
        const double p = pulse(h) * 0.1;
        // Layers run from 0 to segments inclusive, one row more than segments per hour. Layer 0 is
        // the sediment top at z = 0, labelled "top"; layer k sits at 0.001·k m.
        for (int layer = 0; layer <= o.segments; ++layer) {
            // Each deeper layer holds e^-0.5, about 61%, of the one above.
            const double c = p * std::exp(-layer * 0.5) * (0.95 + 0.1 * rnd.next());
            w.stamp(t);
            w.fix(h / 24.0, 5, 12);
            if (layer == 0) {
                w.text("  top");
                w.fix(0.0, 4, 9);
            } else {
                w.integer(layer, 5);
                w.fix(0.001 * layer, 4, 9);
            }
            w.sci(c * 2, 5);
            w.sci(c, 5);
            w.sci(c * 0.001, 5);
            w.endLine();
        }
    }
    trailer(w);
}

void writeMeasured(Writer &w, const SyntheticOptions &o, Random &rnd)
{
    // The measured file has its own two header lines and a blank line, with no preamble or
    // trailer.
    w.line(o.sedimentMeasures ? "Measured concentrations in sediment (synthetic)"
                              : "Measured concentrations in water (synthetic)");
    w.line(o.sedimentMeasures ? "Date-time           Top     Bottom   Conc.      SD"
                              : "Date-time           Distance   Conc.      SD");
    w.endLine();
    // Writes one sample set per day at hours 24, 48 and so on; fewer than 24 hours give no rows.
    for (int h = 24; h <= o.hours; h += 24) {
        const ModelTime t = timeOf(o, h);
        for (int s = 1; s <= o.segments; ++s) {
            const double c = pulse(h) * (0.9 + 0.2 * rnd.next());
            w.stamp(t);
            if (o.sedimentMeasures) {
                // Sediment samples span 1 cm layers: point 2 covers 0.010 to 0.020 m.
                w.fix(0.01 * (s - 1), 3, 8);
                w.fix(0.01 * s, 3, 8);
                w.sci(c * 0.1, 3, 11);
                w.sci(c * 0.01, 3, 11);
            } else {
                // The water sampling point sits at a segment midpoint: point 3 is at 25.0 m.
                w.fix(10.0 * s - 5.0, 1, 8);
                w.sci(c, 3, 11);
                w.sci(c * 0.1, 3, 11);
            }
            w.endLine();
        }
    }
}

} // namespace

qint64 writeSyntheticOutput(OutputKind kind, const QString &path, const SyntheticOptions &input)
{
    // Works on a copy, so the default start can be filled in without touching the caller's
    // options.
    SyntheticOptions o = input;
    if (o.start == 0) {
        o.start = *makeModelTime(1981, 1, 1, 0, 0);
    }
    // One generator serves the whole file, so the same options reproduce the same values.
    Random rnd(o.seed);
    Writer w(path);
    switch (kind) {
    case OutputKind::Hydrology:
        writeHydrology(w, o, rnd);
        break;
    case OutputKind::MassFlux:
        writeMassFlux(w, o, rnd);
        break;
    case OutputKind::MonthlyResidence:
        writeMonthly(w, o, rnd);
        break;
    case OutputKind::WaterMassBalance:
        writeCumulative(w, o, rnd, 10, "mass balance of the water layer",
                        "*      Dat-Hr         Time       Conc        Cdis        Mini        "
                        "Mload       Mup        Msed>       >Msed       MoutA       MoutB       "
                        "Mtra        Mvol        Mrem",
                        "*                      (d)      (g/m3)      (g/m3)       (g)         (g)  "
                        "       (g)         (g)         (g)         (g)         (g)         (g)   "
                        "      (g)         (g)");
        break;
    case OutputKind::SedimentMassBalance:
        writeCumulative(w, o, rnd, 8, "mass balance of the sediment",
                        "*      Dat-Hr         Time       Csed        Cpore       Mini        "
                        "Mero        Mwat>       Mup         >Mwat       Mdown       Mtra        "
                        "Mrem",
                        "*                      (d)      (g/kg)      (g/m3)       (g)         (g)  "
                        "       (g)         (g)         (g)         (g)         (g)         (g)");
        break;
    case OutputKind::Distribution:
        writeDistribution(w, o, rnd, false);
        break;
    case OutputKind::SegmentDistribution:
        writeDistribution(w, o, rnd, true);
        break;
    case OutputKind::WaterConcentration:
        writeWaterConcentration(w, o, rnd);
        break;
    case OutputKind::SedimentConcentration:
        writeSedimentConcentration(w, o, rnd);
        break;
    case OutputKind::MeasuredData:
        writeMeasured(w, o, rnd);
        break;
    }
    // The file is committed only after the whole table has passed through the writer.
    return w.commit();
}

std::optional<OutputKind> syntheticKindOf(const QString &name, bool &sedimentMeasures,
                                          int &fileNumber)
{
    // The out-parameters are reset first, so they hold their defaults for every name, including
    // unknown ones.
    const QString lower = name.toLower();
    sedimentMeasures = false;
    fileNumber = 1;
    // "sdat" has no output kind of its own: it is the measured-data file with sediment rows.
    if (lower == QLatin1String("sdat")) {
        sedimentMeasures = true;
        return OutputKind::MeasuredData;
    }
    // The extension is given a base name so outputKindOf can read it as a file name.
    const auto kind = outputKindOf(QLatin1String("x.") + lower);
    if (kind == OutputKind::SegmentDistribution || kind == OutputKind::SedimentConcentration) {
        // The third character is the file digit: "cs3" gives 3 and "db1" gives 1.
        fileNumber = lower.at(2).digitValue();
    }
    return kind;
}

} // namespace keldar::graphs
