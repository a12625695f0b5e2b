// zozuzizu-inspect: prints what the notifier would do, for administrators and tests.
#pragma once

#include <string>
#include <vector>

namespace zz {

// Runs the command named by Args[0]; returns the exit status: 0 done, 1 failed, 2 wrong usage.
int RunInspectCommand(const std::vector<std::string>& Args);

} // namespace zz
