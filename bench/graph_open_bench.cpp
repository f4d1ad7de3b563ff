// Times opening the f(t) concentration graph on a very large concentration file (.cwa) as the
// window does, with its progress reports, and a cancel half way; reports the peak memory
// against the file size.
// Usage: graph_open_bench [GB] [FOLDER]   (default 1.5 GB in the temporary folder; the file is
// made once and kept as FOLDER/graph_open_bench.cwa)
#include "core/graphs/GraphPages.h"
#include "core/graphs/ReadProgress.h"
#include "core/graphs/SyntheticOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

using namespace keldar;

namespace {

// Shows every message on standard error and returns the default answer it was given, so opening
// the graph never waits for a reply.
class SilentPrompter : public Prompter
{
public:
    Button ask(MessageKind, const QString &text, std::vector<Button>, Button answer) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return answer;
    }
};

// Takes ru_maxrss as kilobytes, as Linux reports it, so dividing by 1024 gives megabytes; it is
// the highest resident size so far, never the current one.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A first argument that is not a number gives 0 GB, so no file is written and whatever file is
    // there is used.
    const double gigabytes = argc > 1 ? std::atof(argv[1]) : 1.5;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath();
    const QString cwa = QDir(folder).filePath(QStringLiteral("graph_open_bench.cwa"));
    const auto wanted = static_cast<qint64>(gigabytes * 1e9);
    // The file is written again only when it is under 95 % of the wanted size; a missing file has
    // size 0. For 1.5 GB the limit is 1.425e9 bytes.
    if (QFileInfo(cwa).size() < wanted * 95 / 100) {
        graphs::SyntheticOptions options;
        options.segments = 100;
        options.hours = 1000;
        // First writes a 1000-hour sample to learn the size that 1000 hours of 100 segments take.
        const qint64 sample = graphs::writeSyntheticOutput(graphs::OutputKind::WaterConcentration,
                                                            cwa, options);
        // Scales the hours to the wanted size. With a 30 MB sample and 1.5 GB wanted: 1.5e9 / 3e7
        // × 1000 = 50,000 hours, written over the sample.
        options.hours = static_cast<int>(static_cast<double>(wanted) / static_cast<double>(sample) *
                                         1000.0);
        const auto start = std::chrono::steady_clock::now();
        graphs::writeSyntheticOutput(graphs::OutputKind::WaterConcentration, cwa, options);
        std::printf("made %s in %.1f s\n", qPrintable(cwa), secondsSince(start));
    }
    const qint64 size = QFileInfo(cwa).size();
    std::printf("file: %.2f GB, peak memory before opening: %.0f MB\n",
                static_cast<double>(size) / 1e9, peakMegabytes());

    graphs::RunContext run;
    // Only the run file beside the .cwa is set in the run context.
    run.output.runFile = QDir(folder).filePath(QStringLiteral("graph_open_bench.dum"));
    SilentPrompter prompter;

    // Cancelled when half the file has been read: how long until the reading stops.
    {
        // Stays at its default unless a report reaches half the file.
        std::chrono::steady_clock::time_point cancelledAt{};
        // Continues while under half is done. At the first report with done × 2 ≥ total, it
        // records the moment and returns false, which should end the open with ReadCancelled.
        const graphs::ReadProgress progress([&](const QString &, qint64 done, qint64 total) {
            if (done * 2 < total) {
                return true;
            }
            cancelledAt = std::chrono::steady_clock::now();
            return false;
        });
        const auto page = graphs::GraphPage::create(graphs::GraphKind::ConcentrationTime, prompter);
        const auto start = std::chrono::steady_clock::now();
        try {
            page->open(run);
            std::printf("cancel: not reached\n");
        } catch (const graphs::ReadCancelled &) {
            // Two figures: the reading time up to the request, and how long the reader took to
            // stop after it.
            std::printf("cancel at 50 %%: after %.2f s of reading, stopped %.1f ms after the "
                        "request\n",
                        std::chrono::duration<double>(cancelledAt - start).count(),
                        secondsSince(cancelledAt) * 1000.0);
        }
    }

    // Read in full, as the window opens it.
    long reports = 0;
    double longestGap = 0.0;
    auto last = std::chrono::steady_clock::now();
    // Counts every report and keeps the longest time between two in a row. The first gap is
    // measured from before the page is created, so it includes the creation.
    const graphs::ReadProgress progress([&](const QString &, qint64, qint64) {
        ++reports;
        longestGap = std::max(longestGap, secondsSince(last));
        last = std::chrono::steady_clock::now();
        return true;
    });
    const auto page = graphs::GraphPage::create(graphs::GraphKind::ConcentrationTime, prompter);
    const auto start = std::chrono::steady_clock::now();
    page->open(run);
    const double seconds = secondsSince(start);
    std::printf("open f(t): %.2f s (%.0f MB/s), %ld progress reports, longest gap %.1f ms\n",
                seconds, static_cast<double>(size) / 1e6 / seconds, reports, longestGap * 1000.0);
    // Turns the peak back into bytes to give it as a share of the file size.
    std::printf("peak memory: %.0f MB = %.0f %% of the file\n", peakMegabytes(),
                peakMegabytes() * 1024.0 * 1024.0 / static_cast<double>(size) * 100.0);
    // Reports the first chart only. The point count comes from its first series and is 0 when
    // there are no series.
    std::printf("water chart: %zu series, %zu points each\n",
                page->charts()[0].model.series.size(),
                page->charts()[0].model.series.empty() ? std::size_t(0)
                                                       : page->charts()[0].model.series[0].size());
    return 0;
}
