// A model for the calculation benchmark: burns a fixed processor time per run and then writes the
// files of a normal end, so that a benchmark of the calculation measures how the runs are shared
// out over the cores, not the disk.
//
//   calc_bench_model RUNID      in the run-files folder, which must hold <RUNID padded>.txw
//
// The processor time per run is KELDAR_BENCH_CPU_MS milliseconds (default 500).

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace {

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

bool writeFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out.flush());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: calc_bench_model RUNID\n");
        return 2;
    }
    std::string base = argv[1];
    if (base.size() < 9) {
        base.insert(0, 9 - base.size(), '0');
    }
    if (!std::ifstream(base + ".txw")) {
        std::fprintf(stderr, "calc_bench_model: no input file %s.txw\n", base.c_str());
        return 1;
    }
    const char *setting = std::getenv("KELDAR_BENCH_CPU_MS");
    const double seconds = (setting ? std::atof(setting) : 500.0) / 1000.0;
    const double start = cpuSeconds();
    volatile double sink = 0;
    while (cpuSeconds() - start < seconds) {
        for (int i = 1; i < 100000; ++i) {
            sink = sink + 1.0 / i;
        }
    }
    const bool written =
        writeFile(base + ".sum", "* Benchmark model: no results\r\n") &&
        writeFile(base + ".err", "* Benchmark model\r\nEnd of simulation\r\n");
    return written ? 0 : 1;
}
