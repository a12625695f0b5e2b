/*
 * Reads a process's own Linux /proc files to measure it: memory from status and smaps_rollup,
 * resident size per mapping from smaps, CPU time from stat or from the POSIX CPU-time clock, and
 * the machine's load averages. No state is shared between the functions and each opens its files
 * anew, so any may be called at any moment. A file that cannot be opened leaves the defaults:
 * zeros, or an empty map or string.
 */
#include "ProcessFigures.h"

#include <time.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

namespace zz {

namespace {

// For pid 4312 and "status" this gives "/proc/4312/status".
std::string ProcFile(pid_t Pid, const char* Name) {
    return "/proc/" + std::to_string(Pid) + "/" + Name;
}

} // namespace

TProcessMemory ProcessMemory(pid_t Pid) {
    TProcessMemory Memory;
    std::ifstream Status(ProcFile(Pid, "status"));
    std::string Key;
    // Status lines read "VmRSS:   1234 kB": the key is one word and the number follows it. If the
    // file did not open, the loop never runs and the zeros stay.
    while (Status >> Key) {
        if (Key == "VmRSS:")
            Status >> Memory.RssKiB;
        else if (Key == "VmHWM:")
            Status >> Memory.PeakKiB;
        // Drops the rest of the line, such as the "kB" unit or a many-word value of an unwanted
        // key, so that the next read starts at the next key.
        Status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    std::ifstream Rollup(ProcFile(Pid, "smaps_rollup"));
    while (Rollup >> Key) {
        long KiB = 0;
        // The keys must match exactly, so "Pss_Anon:" and the other Pss_ lines are not taken for
        // "Pss:". For Private_Clean 1200 and Private_Dirty 3400, UssKiB becomes 4600.
        if (Key == "Pss:" && Rollup >> KiB)
            Memory.PssKiB = KiB;
        else if ((Key == "Private_Clean:" || Key == "Private_Dirty:") && Rollup >> KiB)
            Memory.UssKiB += KiB;
        Rollup.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return Memory;
}

std::map<std::string, long> ResidentByMapping(pid_t Pid) {
    std::map<std::string, long> Resident;
    std::ifstream Smaps(ProcFile(Pid, "smaps"));
    std::string Line;
    std::string Mapping;
    // Smaps gives a header line for each mapping, then "Key: value kB" lines for it. Each Rss
    // value is added under the name of the most recent header, so several mappings of one file add
    // up to a single entry.
    while (std::getline(Smaps, Line)) {
        std::istringstream Fields(Line);
        std::string First;
        Fields >> First;
        if (First == "Rss:") {
            long KiB = 0;
            Fields >> KiB;
            Resident[Mapping] += KiB;
        } else if (!First.ends_with(':')) {
            // A mapping's header: address range, permissions, offset, device, inode, name.
            std::string Skip;
            // The address range was read into First; these four reads skip the permissions,
            // offset, device and inode. The name is read with getline because a path may hold
            // spaces.
            Fields >> Skip >> Skip >> Skip >> Skip;
            Mapping.clear();
            std::getline(Fields >> std::ws, Mapping);
            if (Mapping.empty())
                Mapping = "[anon]";
        }
    }
    return Resident;
}

// For a missing file Stat is empty, rfind finds nothing and the function returns 0.
double ProcessCpuSeconds(pid_t Pid) {
    std::ifstream File(ProcFile(Pid, "stat"));
    const std::string Stat{std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()};
    // The command name in parentheses may hold spaces; the fields after it start with the
    // state (field 3), utime and stime being fields 14 and 15.
    const std::size_t NameEnd = Stat.rfind(')');
    if (NameEnd == std::string::npos)
        return 0;
    // Adding 2 skips ")" and the space after it, so the first token read is the state, field 3.
    // The loop then skips fields 3 to 13, which is 11 tokens.
    std::istringstream Fields(Stat.substr(NameEnd + 2));
    std::string Skip;
    for (int Field = 3; Field < 14; ++Field)
        Fields >> Skip;
    unsigned long long User = 0, System = 0;
    Fields >> User >> System;
    // The values are in clock ticks. At 100 ticks per second, 150 user and 100 system ticks give
    // 2.5 seconds.
    return static_cast<double>(User + System) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ProcessCpuClockSeconds(pid_t Pid) {
    clockid_t Clock{};
    timespec Time{};
    // The result is 0 when the clock cannot be obtained or read.
    if (clock_getcpuclockid(Pid, &Clock) != 0 || clock_gettime(Clock, &Time) != 0)
        return 0;
    // For 2 s and 500,000,000 ns this gives 2.5.
    return static_cast<double>(Time.tv_sec) + static_cast<double>(Time.tv_nsec) / 1e9;
}

std::string LoadAverage() {
    // The file's first three fields are the 1, 5 and 15 minute averages. Its other fields are not
    // read.
    std::ifstream File("/proc/loadavg");
    std::string One, Five, Fifteen;
    File >> One >> Five >> Fifteen;
    return One + " " + Five + " " + Fifteen;
}

} // namespace zz
