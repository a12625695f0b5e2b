// What /proc tells about a running process: its memory and the CPU time of all its threads.
#pragma once

#include <sys/types.h>

namespace zz {

struct TProcessMemory {
    long RssKiB = 0;  // VmRSS
    long PeakKiB = 0; // VmHWM
};

// Zeros when the process is gone.
TProcessMemory ProcessMemory(pid_t Pid);

// User plus system time so far, in seconds (clock-tick resolution); 0 when the process is gone.
double ProcessCpuSeconds(pid_t Pid);

} // namespace zz
