// measured_run RESULT PROGRAM [ARGS...]: runs PROGRAM with its output to /dev/null and writes
// "wall_seconds cpu_seconds peak_kb" to the file RESULT; exits with the program's exit code.
//
// A process started from a large one reports that one's memory as its own peak (the kernel
// keeps the peak of the memory it had before exec), so benchmarks that hold big data start the
// measured program through this small one.
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: measured_run RESULT PROGRAM [ARGS...]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("measured_run: fork");
        return 2;
    }
    if (pid == 0) {
        if (std::freopen("/dev/null", "w", stdout) == nullptr) {
            _exit(126);
        }
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        std::perror("measured_run: wait4");
        return 2;
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto seconds = [](const timeval &t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    std::FILE *result = std::fopen(argv[1], "w");
    if (result == nullptr) {
        std::perror("measured_run: result file");
        return 2;
    }
    std::fprintf(result, "%.6f %.6f %ld\n", wall, seconds(usage.ru_utime) + seconds(usage.ru_stime),
                 usage.ru_maxrss);
    std::fclose(result);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}
