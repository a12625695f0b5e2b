// The arguments of one inspect command: its options and its operands.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zz {

// Wrong use of the command line; the tool exits with 2.
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What one command accepts: option names (without "--"), which of them are required, and the
// names of its operands, all of which must be given.
struct TCommandSyntax {
    std::vector<std::string_view> Options;
    std::vector<std::string_view> Required;
    std::vector<std::string_view> Operands;
};

class TCommandLine {
public:
    // Reads "--name value" and "--name=value" options and operands in any order; "--" ends the
    // options, so that an operand may begin with "--". Throws EUsageError.
    TCommandLine(const TCommandSyntax& Syntax, const std::vector<std::string>& Args);

    std::optional<std::string> Option(std::string_view Name) const;
    // The value of an option the syntax requires.
    const std::string& Required(std::string_view Name) const;
    const std::vector<std::string>& Operands() const { return Given; }

private:
    std::map<std::string, std::string, std::less<>> Options;
    std::vector<std::string> Given;
};

} // namespace zz
