// Reads a large water-concentration output file into its record table and compares the time
// with a plain line count of the same file in the same run.
//
//   output_reader_bench [SIZE_MB | PATH]
//
// Without an argument (or with a size) a synthetic ".cwa" file of at least that many MB
// (default 160) is written to a temporary folder first. Prints the file size, both times,
// their ratio and the peak resident memory. Both are measured three times, alternately,
// and the best of each is compared.
#include "core/graphs/OutputTables.h"
#include "core/graphs/SyntheticOutput.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long long countLines(const std::string &path)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        std::perror(path.c_str());
        std::exit(1);
    }
    char line[4096];
    long long lines = 0;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        ++lines;
    }
    std::fclose(file);
    return lines;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    QString path;
    double sizeMb = 160;
    if (argc > 1) {
        char *end = nullptr;
        const double value = std::strtod(argv[1], &end);
        if (end != argv[1] && *end == '\0' && value > 0) {
            sizeMb = value;
        } else {
            path = QString::fromLocal8Bit(argv[1]);
        }
    }
    if (path.isEmpty()) {
        keldar::graphs::SyntheticOptions options;
        options.segments = 10;
        const double bytesPerHour = 98.0 * options.segments;
        options.hours = static_cast<int>(sizeMb * 1024 * 1024 / bytesPerHour) + 1;
        path = dir.filePath(QStringLiteral("bench.cwa"));
        const auto start = Clock::now();
        keldar::graphs::writeSyntheticOutput(keldar::graphs::OutputKind::WaterConcentration, path,
                                             options);
        std::printf("generated %s (%d segments, %d hours) in %.3f s\n", qPrintable(path),
                    options.segments, options.hours, secondsSince(start));
    }
    const std::string native = QFileInfo(path).absoluteFilePath().toStdString();
    const double fileMb = static_cast<double>(QFileInfo(path).size()) / (1024.0 * 1024.0);
    std::printf("file size: %.1f MB\n", fileMb);

    countLines(native); // bring the file into the page cache for both measurements
    const long rssBefore = peakRssKb();

    // Each measurement runs three times, alternating, and the best time counts: the machine
    // may be busy with other work.
    constexpr int rounds = 3;
    double countSeconds = 1e9;
    double readSeconds = 1e9;
    long long lines = 0;
    std::size_t records = 0;
    int timeCount = 0;
    int maxSegment = 0;
    for (int round = 1; round <= rounds; ++round) {
        auto start = Clock::now();
        lines = countLines(native);
        const double counted = secondsSince(start);

        keldar::graphs::WaterConcentrationTable table;
        start = Clock::now();
        table.load(path, 1000.0);
        const double read = secondsSince(start);
        records = table.count();
        timeCount = table.timeCount;
        maxSegment = table.maxSegment;
        std::printf("round %d: line count %.3f s, read %.3f s\n", round, counted, read);
        countSeconds = std::min(countSeconds, counted);
        readSeconds = std::min(readSeconds, read);
    }
    const long rssAfter = peakRssKb();

    std::printf("line count (fgets loop): %lld lines in %.3f s (%.0f MB/s)\n", lines, countSeconds,
                fileMb / countSeconds);
    std::printf("record table: %zu records, %d output times, %d segments in %.3f s (%.0f MB/s)\n",
                records, timeCount, maxSegment, readSeconds, fileMb / readSeconds);
    std::printf("ratio read / line count: %.2f\n", readSeconds / countSeconds);
    std::printf("peak RSS: %.1f MB before reading, %.1f MB after (file %.1f MB)\n",
                static_cast<double>(rssBefore) / 1024.0, static_cast<double>(rssAfter) / 1024.0,
                fileMb);
    return 0;
}
