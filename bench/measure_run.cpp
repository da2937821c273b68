// SPDX-License-Identifier: MIT
// Runs a command and reports its wall time and peak resident memory:
//   measure_run REPORT_FILE COMMAND [ARGUMENT...]
// The command inherits the standard streams. REPORT_FILE receives one line, "SECONDS KIB", and
// the exit status is the command's. Started from this small process rather than from a script's
// interpreter, the command's peak memory is its own and not the interpreter's.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

// The environment, which POSIX has the program declare: glibc's <unistd.h> declares it too,
// macOS's does not.
extern char** environ;  // NOLINT(readability-redundant-declaration)

// The peak resident memory in KiB: Linux counts ru_maxrss in KiB, macOS in bytes.
long peak_kib(const rusage& usage) {
#if defined(__APPLE__)
    return usage.ru_maxrss / 1024;
#else
    return usage.ru_maxrss;
#endif
}

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: measure_run REPORT_FILE COMMAND [ARGUMENT...]\n", stderr);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
        std::perror(argv[2]);
        return 127;
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) {
        std::perror("wait4");
        return 2;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    std::FILE* report = std::fopen(argv[1], "w");
    if (report == nullptr ||
        std::fprintf(report, "%.6f %ld\n", elapsed.count(), peak_kib(usage)) < 0 ||
        std::fclose(report) != 0) {
        std::perror(argv[1]);
        return 2;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
