/*
 * Parses one command's arguments against its TCommandSyntax, keeping option values by name and the
 * other arguments, in order, as operands. All checks happen in the constructor. A constructed
 * TCommandLine therefore holds only known options, each given once, every required option, and
 * exactly as many operands as the syntax names.
 */
#include "inspect/CommandLine.h"

#include <algorithm>

namespace zz {

namespace {

std::string Joined(const std::vector<std::string_view>& Names) {
    std::string Text;
    for (const auto Name : Names)
        Text.append(Text.empty() ? "" : " ").append(Name);
    return Text;
}

} // namespace

TCommandLine::TCommandLine(const TCommandSyntax& Syntax, const std::vector<std::string>& Args) {
    bool OptionsEnded = false;
    for (std::size_t I = 0; I < Args.size(); ++I) {
        std::string_view Arg = Args[I];
        // Only a leading "--" marks an option, so "-h" or "-" is taken as an operand here.
        if (OptionsEnded || !Arg.starts_with("--")) {
            Given.push_back(Args[I]);
            continue;
        }
        if (Arg == "--") {
            OptionsEnded = true;
            continue;
        }
        Arg.remove_prefix(2);
        const std::size_t Equals = Arg.find('=');
        const std::string Name(Arg.substr(0, Equals));
        if (std::ranges::find(Syntax.Options, Name) == Syntax.Options.end())
            throw EUsageError("unknown option --" + Name);
        if (Options.contains(Name))
            throw EUsageError("--" + Name + " is given twice");
        if (Equals != std::string_view::npos)
            Options[Name] = std::string(Arg.substr(Equals + 1));
        else if (++I < Args.size())
            Options[Name] = Args[I];
        else
            throw EUsageError("--" + Name + " needs a value");
    }
    for (const auto Name : Syntax.Required)
        if (!Options.contains(Name))
            throw EUsageError("missing --" + std::string(Name));
    // Checked after all arguments are read, so operands may stand before, between or after
    // options.
    if (Given.size() != Syntax.Operands.size())
        throw EUsageError(Syntax.Operands.empty() ? "takes no operands"
                                                  : "expects " + Joined(Syntax.Operands));
}

std::optional<std::string> TCommandLine::Option(std::string_view Name) const {
    const auto Found = Options.find(Name);
    if (Found == Options.end())
        return std::nullopt;
    return Found->second;
}

const std::string& TCommandLine::Required(std::string_view Name) const {
    const auto Found = Options.find(Name);
    if (Found == Options.end())
        throw EUsageError("missing --" + std::string(Name));
    return Found->second;
}

} // namespace zz
