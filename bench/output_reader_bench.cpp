// `keldar output` on a large water-concentration file, run as a process as the user does,
// against `wc -l` on the same file in the same run (the pace of the hardware for one pass over
// the bytes). Measures `--summary`, `--csv > /dev/null` and, for comparison, the whole-file
// table load in this process; prints the ratios and the peak memory of the command.
//
//   output_reader_bench [SIZE_MB | PATH] [ROUNDS]     (default 150 MB, 3 rounds)
//
// With a size, a synthetic ".cwa" file of at least that many MB is written to a temporary
// folder first (and removed afterwards). Each figure is the best of the rounds, taken
// alternately so that a busy machine hurts all alike.
#include "BenchDatabase.h"
#include "core/graphs/OutputTables.h"
#include "core/graphs/SyntheticOutput.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace keldar;

struct Cost
{
    double wall = 1e9, cpu = 1e9;
    long peakKb = 0;
};

/// Runs `program` with `args`, its output to /dev/null; wall time, CPU time and peak memory,
/// taken by the small measured_run (a process started from this one would count this one's
/// memory as its own peak).
Cost runProcess(const char *program, const std::vector<std::string> &args,
                const std::string &resultFile)
{
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(KELDAR_MEASURED_RUN));
    argv.push_back(const_cast<char *>(resultFile.c_str()));
    argv.push_back(const_cast<char *>(program));
    for (const std::string &arg : args) {
        argv.push_back(const_cast<char *>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        execv(KELDAR_MEASURED_RUN, argv.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(std::string(program) + " failed");
    }
    Cost cost;
    std::FILE *result = std::fopen(resultFile.c_str(), "r");
    if (result == nullptr ||
        std::fscanf(result, "%lf %lf %ld", &cost.wall, &cost.cpu, &cost.peakKb) != 3) {
        throw std::runtime_error("no measurement of " + std::string(program));
    }
    std::fclose(result);
    return cost;
}

void keepBest(Cost &best, const Cost &c)
{
    best.wall = std::min(best.wall, c.wall);
    best.cpu = std::min(best.cpu, c.cpu);
    best.peakKb = std::max(best.peakKb, c.peakKb);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::string path;
    const std::string first = argc > 1 ? argv[1] : "150";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    try {
        if (!first.empty() && first.find_first_not_of("0123456789") == std::string::npos) {
            const double wantedMb = std::atof(first.c_str());
            // About 100 bytes a line: 10 segments an hour.
            graphs::SyntheticOptions options;
            options.segments = 10;
            options.hours = std::max(24, int(wantedMb * 1e6 / 1000.0));
            options.seed = 7;
            path = dir.filePath(QStringLiteral("bench.cwa")).toStdString();
            graphs::writeSyntheticOutput(graphs::OutputKind::WaterConcentration,
                                         QString::fromStdString(path), options);
        } else {
            path = first;
        }
        const double mb = double(QFileInfo(QString::fromStdString(path)).size()) / 1e6;
        std::printf("file: %s, %.1f MB\n", path.c_str(), mb);

        const std::string measured = dir.filePath(QStringLiteral("measured.txt")).toStdString();
        Cost wc, summary, csv, load;
        for (int round = 0; round < rounds; ++round) {
            keepBest(wc, runProcess("wc", {"-l", path}, measured));
            keepBest(summary, runProcess(KELDAR_CLI, {"output", path, "--summary"}, measured));
            keepBest(csv, runProcess(KELDAR_CLI, {"output", path, "--csv"}, measured));
            bench::Stopwatch inProcess;
            graphs::WaterConcentrationTable table;
            table.load(QString::fromStdString(path), 1000.0);
            Cost c;
            c.wall = inProcess.wall();
            c.cpu = inProcess.cpu();
            keepBest(load, c);
        }
        const auto line = [&](const char *what, const Cost &c) {
            std::printf("  %-34s %8.3f s wall %8.3f s CPU %7.2f x wc (wall) %9.1f MB/s", what,
                        c.wall, c.cpu, c.wall / wc.wall, mb / c.wall);
            if (c.peakKb > 0) {
                std::printf("  peak %.1f MB", double(c.peakKb) / 1024.0);
            }
            std::printf("\n");
        };
        std::printf("best of %d rounds:\n", rounds);
        line("wc -l", wc);
        line("keldar output --summary", summary);
        line("keldar output --csv > /dev/null", csv);
        line("whole-file table load (in process)", load);
        std::printf("--csv / --summary: %.2f (wall)\n", csv.wall / summary.wall);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "output_reader_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
