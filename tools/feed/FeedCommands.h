// The zozuzizu-feed command line: init, add-update, add-virus, demo and serve.
#pragma once

#include <string>
#include <vector>

namespace zz {

// Runs the command in Args (without the program name); returns the exit status:
// 0 success, 1 failure, 2 wrong usage.
int RunFeedCommand(const std::vector<std::string>& Args);

} // namespace zz
