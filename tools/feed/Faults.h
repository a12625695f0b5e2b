// Faults the feed injects for tests: chosen at start-up, or per connection through the
// LOGIN7 application name "fault:<name>[=<value>],...".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zz {

enum class FaultScope : std::uint8_t { All, Updates, Virus };

struct Faults {
    // Query faults, applied to the queries that FaultOn selects.
    std::int64_t DelayMs = 0;
    std::optional<std::int64_t> DropAfterRows;
    std::string NullColumn;
    std::string WrongTypeColumn;
    FaultScope FaultOn = FaultScope::All;
    // Login faults.
    bool RefuseLogin = false;
    bool SilentLogin = false;

    // Whether the query faults apply to a query reading these tables.
    bool Matches(const std::vector<std::string>& Tables) const;
};

inline constexpr std::string_view FaultAppPrefix = "fault:";

// Sets one fault by its option name without dashes ("delay-ms", "refuse-login", ...).
// Returns an error text, or nothing on success.
std::optional<std::string> SetFault(Faults& Target, std::string_view Name,
                                    std::optional<std::string_view> Value);

// Whether Name is a fault option that takes a value.
bool FaultTakesValue(std::string_view Name);
bool IsFaultName(std::string_view Name);

// The faults listed after "fault:" in an application name, comma-separated.
std::optional<std::string> ParseFaultList(std::string_view List, Faults& Target);

} // namespace zz
