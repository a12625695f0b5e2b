// zozuzizu-feed over a sample database in a temporary folder, serving on a free loopback port
// that FreeTDS is pointed at through TDSPORT; started and ended by the benchmark itself.
#pragma once

#include "ChildProcess.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace zz {

class TBenchFeed {
public:
    // Creates the folder and an empty database. Throws std::runtime_error.
    TBenchFeed();
    // Ends the server if it runs and removes the folder.
    ~TBenchFeed();
    TBenchFeed(const TBenchFeed&) = delete;
    TBenchFeed& operator=(const TBenchFeed&) = delete;

    // Adds Updates security updates for Windows XP (operating systems 9 and 10) and Viruses
    // virus alerts, all dated now, with severities 1 to 4 in turn.
    void AddDay(std::size_t Updates, std::size_t Viruses);

    // Starts the server and sets TDSPORT for this process and its children.
    void Serve();
    std::uint16_t Port() const { return ServedPort; }

    // The server's peak resident memory so far (VmHWM), in KiB.
    long PeakMemoryKiB() const;
    // Ends the server with SIGTERM and returns how it ended and its CPU time.
    TChildResult Stop();

    // The temporary folder, for the benchmark's own files; removed with the object.
    const std::string& Folder() const { return Dir; }

private:
    void Run(std::vector<std::string> Arguments) const;

    std::string Dir;
    std::string Database;
    pid_t Pid = -1;
    int Output = -1;
    std::uint16_t ServedPort = 0;
};

} // namespace zz
