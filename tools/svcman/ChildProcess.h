// The service's process: started as systemd starts a Type=notify service, and reaped.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace zz {

// Starts Command[0] (looked up in PATH) with NOTIFY_SOCKET set to NotifySocketPath, with no
// signal blocked and in a process group of its own, so that Ctrl+C in a terminal reaches only
// the manager, which passes it on as SIGTERM. Throws std::system_error.
pid_t StartChild(const std::vector<std::string>& Command, const std::string& NotifySocketPath);

// The exit status of the ended child, 128 + the signal's number when a signal ended it; nothing
// while it runs. Reaps it.
std::optional<int> ReapChild(pid_t Child);

} // namespace zz
