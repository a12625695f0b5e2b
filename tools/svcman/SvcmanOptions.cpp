/*
 * Parses the svcman command line: options up to "--", and everything after it as the command.
 */
#include "svcman/SvcmanOptions.h"

namespace zz {

TSvcmanOptions ParseSvcmanOptions(const std::vector<std::string>& Args) {
    TSvcmanOptions Options;
    std::size_t I = 0;
    for (; I < Args.size() && Args[I] != "--"; ++I) {
        if (Args[I] != "--socket")
            throw ESvcmanUsage("unknown argument " + Args[I]);
        if (!Options.SocketPath.empty())
            throw ESvcmanUsage("--socket is given twice");
        if (++I == Args.size() || Args[I].empty())
            throw ESvcmanUsage("--socket needs a path");
        Options.SocketPath = Args[I];
    }
    // If there is no "--" at all, or "--" is the last word, there is no program; "--socket /s --
    // prog a" gives Command {prog, a}.
    if (I == Args.size() || I + 1 == Args.size())
        throw ESvcmanUsage("no program given after --");
    Options.Command.assign(Args.begin() + static_cast<std::ptrdiff_t>(I) + 1, Args.end());
    return Options;
}

} // namespace zz
