// Child processes of the benchmarks: started without a shell, waited for with their CPU use.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zz {

struct TChildFiles {
    std::string Stdin = "/dev/null";
    std::string Stdout = "/dev/null";
    std::string Stderr = "/dev/null"; // empty: the benchmark's own
};

struct TChildResult {
    // The exit status, or 128 plus the signal that ended the child.
    int ExitCode = 0;
    double UserSeconds = 0;
    double SystemSeconds = 0;
};

// Runs Argv (Argv[0] searched in PATH) with the benchmark's environment plus Env
// ("NAME=value" each) and waits for it. Throws std::runtime_error when it cannot start.
TChildResult RunChild(const std::vector<std::string>& Argv, const TChildFiles& Files = {},
                      const std::vector<std::string>& Env = {});

// Runs Argv like RunChild under /usr/bin/time and returns the child's peak resident memory in
// KiB. A child's own ru_maxrss cannot serve: it starts from the memory of the process that
// forked it. Throws std::runtime_error when the child fails.
long ChildPeakRssKiB(const std::vector<std::string>& Argv, const std::string& WorkDir,
                     const TChildFiles& Files, const std::vector<std::string>& Env = {});

// Waits for the child Pid.
TChildResult WaitChild(pid_t Pid);

} // namespace zz
