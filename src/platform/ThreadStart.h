// Starting work on a thread of its own, with the system's reason when that is refused.
#pragma once

#include <functional>
#include <string>

namespace zz {

using TThreadBody = std::function<void()>;
using TThreadStarter = std::function<std::string(TThreadBody Body)>;

// Runs Body on a new detached thread. Returns empty text once the thread exists, else the
// system's error text (Body is then never run).
std::string StartThread(TThreadBody Body);

// Replaces what StartThread does, so that tests can refuse or hold back threads. Returns the
// previous starter, which the caller puts back when done.
TThreadStarter SetThreadStarter(TThreadStarter Starter);

} // namespace zz
