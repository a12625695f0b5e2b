// The start-up chain that the settings dialog's creation runs: first-run defaults, settings,
// today's queue, a first check and the scheduler.
#pragma once

#include <functional>
#include <string>

namespace zz {

// Runs the chain; an error ends it at the failing step and goes to ShowError with its message.
void RunStartupChain(const std::function<void(const std::string& Message)>& ShowError);

} // namespace zz
