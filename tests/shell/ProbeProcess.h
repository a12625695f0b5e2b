// The service host probe run as a child process, with its output kept in files.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zz::test {

class TProbeProcess {
public:
    // Starts the probe with Arguments and the environment changed by Env (nothing: unset),
    // its output going to files in Folder.
    TProbeProcess(const std::filesystem::path& Folder, const std::vector<std::string>& Arguments,
                  const std::map<std::string, std::optional<std::string>>& Env);
    // Kills the probe if it still runs.
    ~TProbeProcess();
    TProbeProcess(const TProbeProcess&) = delete;
    TProbeProcess& operator=(const TProbeProcess&) = delete;

    pid_t Pid() const { return Child; }
    void Signal(int Number) const;
    void WriteInput(const std::string& Text) const;
    // Waits for the end; the exit code, or -1 when it was killed or never ended.
    int Wait();
    std::string Out() const;
    std::string Err() const;

private:
    std::filesystem::path OutFile;
    std::filesystem::path ErrFile;
    pid_t Child = -1;
    int Input = -1;
};

} // namespace zz::test
