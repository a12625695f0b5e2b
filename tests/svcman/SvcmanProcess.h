// zozuzizu-svcman run as a process, its output read line by line as it comes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zz::test {

// Path of the executable under test, and of the small notify service the tests run under it.
std::string SvcmanExe();
std::string NotifyChildExe();

class TSvcmanProcess {
public:
    // Runs zozuzizu-svcman with Args, in WorkingFolder when one is given.
    explicit TSvcmanProcess(const std::vector<std::string>& Args,
                            const std::string& WorkingFolder = {});
    // Kills it by its id if it still runs; the service dies with it.
    ~TSvcmanProcess();
    TSvcmanProcess(const TSvcmanProcess&) = delete;
    TSvcmanProcess& operator=(const TSvcmanProcess&) = delete;

    // The next line of stdout, or a text in angle brackets telling why there is none.
    std::string NextLine();
    // The lines of stdout up to its end.
    std::vector<std::string> RestOfLines();
    pid_t Id() const { return Pid; }
    void Signal(int Signal) const;
    // Its exit status (128 + signal number when a signal ended it), after the end of stdout.
    int Wait();
    // Everything it wrote to stderr; after Wait.
    std::string Errors() const;

private:
    pid_t Pid = -1;
    int Out = -1;
    int Err = -1;
    std::string Pending;
    bool Ended = false;
};

} // namespace zz::test
