// The command line of zozuzizu-svcman: [--socket PATH] -- PROGRAM [ARGS...]
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace zz {

// Wrong use of the command line; the tool exits with 2.
class ESvcmanUsage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TSvcmanOptions {
    // Where the notify socket is bound; empty for one in a private temporary folder.
    std::string SocketPath;
    // The service's program and its arguments.
    std::vector<std::string> Command;
};

inline constexpr const char* SvcmanUsage =
    "usage: zozuzizu-svcman [--socket PATH] -- PROGRAM [ARGS...]";

// Throws ESvcmanUsage.
TSvcmanOptions ParseSvcmanOptions(const std::vector<std::string>& Args);

} // namespace zz
