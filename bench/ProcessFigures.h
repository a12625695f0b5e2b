// What /proc tells about a running process: its memory and the CPU time of all its threads.
#pragma once

#include <map>
#include <string>
#include <sys/types.h>

namespace zz {

struct TProcessMemory {
    long RssKiB = 0;  // VmRSS
    long PeakKiB = 0; // VmHWM
    // From smaps_rollup: the resident pages each divided by the number of processes sharing
    // them (Pss), and those of this process alone (Private_Clean + Private_Dirty).
    long PssKiB = 0;
    long UssKiB = 0;
};

// Zeros when the process is gone.
TProcessMemory ProcessMemory(pid_t Pid);

// Resident KiB of each file the process maps, from /proc/PID/smaps, all its mappings of a file
// summed; the kernel's names such as "[heap]" and "[stack]" for the rest, and "[anon]" for every
// mapping without a name. Empty when the process is gone.
std::map<std::string, long> ResidentByMapping(pid_t Pid);

// User plus system time so far as /proc/PID/stat tells, in seconds at clock-tick resolution;
// 0 when the process is gone.
double ProcessCpuSeconds(pid_t Pid);

// The same time to the nanosecond, from the process's CPU-time clock (all its threads, also
// those that ended); 0 when the process is gone.
double ProcessCpuClockSeconds(pid_t Pid);

// The machine's load averages over 1, 5 and 15 minutes, as "0.16 0.30 0.41".
std::string LoadAverage();

} // namespace zz
