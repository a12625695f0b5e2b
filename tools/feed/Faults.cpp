/*
 * Turns fault options into a Faults value and decides which queries they hit. ParseFaultList
 * splits a comma list into items, cuts each at its first '=' into name and value, and passes them
 * to SetFault, which checks the name, whether a value is present and the value itself before
 * setting one field. Matches later compares a query's tables against FaultOn.
 */
#include "feed/Faults.h"

#include "feed/SqlTranslator.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace zz {

namespace {

constexpr std::array<std::string_view, 5> ValueFaults{"delay-ms", "drop-after-rows", "null-column",
                                                      "wrong-type-column", "fault-on"};
constexpr std::array<std::string_view, 2> FlagFaults{"refuse-login", "silent-login"};
// A day: longer than any client waits, and far from overflowing the server's clock.
constexpr std::int64_t MaxDelayMs = 24 * 60 * 60 * 1000;

// The whole text must be a decimal number: "12x", "+5", "-1", an empty text and values too large
// for int64 all give nothing.
std::optional<std::int64_t> NonNegative(std::string_view Text) {
    std::int64_t Number = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Number);
    if (Error != std::errc{} || End != Text.data() + Text.size() || Number < 0)
        return std::nullopt;
    return Number;
}

bool Reads(const std::vector<std::string>& Tables, std::string_view Table) {
    return std::ranges::find(Tables, Table) != Tables.end();
}

} // namespace

bool Faults::Matches(const std::vector<std::string>& Tables) const {
    switch (FaultOn) {
    case FaultScope::Updates:
        return Reads(Tables, UpdatesTable);
    case FaultScope::Virus:
        return Reads(Tables, VirusesTable);
    // All applies to every query, even one reading no tables.
    case FaultScope::All:
        break;
    }
    return true;
}

bool FaultTakesValue(std::string_view Name) {
    return std::ranges::find(ValueFaults, Name) != ValueFaults.end();
}

bool IsFaultName(std::string_view Name) {
    return FaultTakesValue(Name) || std::ranges::find(FlagFaults, Name) != FlagFaults.end();
}

std::optional<std::string> SetFault(Faults& Target, std::string_view Name,
                                    std::optional<std::string_view> Value) {
    if (!IsFaultName(Name))
        return "unknown fault \"" + std::string(Name) + "\"";
    // Checked after the name: "delay-ms" alone needs a value, "refuse-login=1" takes none.
    if (FaultTakesValue(Name) != Value.has_value())
        return FaultTakesValue(Name) ? "fault \"" + std::string(Name) + "\" needs a value"
                                     : "fault \"" + std::string(Name) + "\" takes no value";
    if (Name == "refuse-login")
        Target.RefuseLogin = true;
    else if (Name == "silent-login")
        Target.SilentLogin = true;
    else if (Name == "null-column")
        Target.NullColumn = *Value;
    else if (Name == "wrong-type-column")
        Target.WrongTypeColumn = *Value;
    else if (Name == "fault-on") {
        // An unknown scope returns before any field is set.
        if (*Value == "all")
            Target.FaultOn = FaultScope::All;
        else if (*Value == "updates")
            Target.FaultOn = FaultScope::Updates;
        else if (*Value == "virus")
            Target.FaultOn = FaultScope::Virus;
        else
            return "fault-on takes updates, virus or all";
    } else {
        // Only delay-ms and drop-after-rows reach here; both are validated before the field is
        // written, and drop-after-rows has no upper limit.
        const auto Number = NonNegative(*Value);
        if (!Number)
            return std::string(Name) + " takes a number of 0 or more";
        if (Name == "delay-ms" && *Number > MaxDelayMs)
            return "delay-ms takes at most " + std::to_string(MaxDelayMs);
        if (Name == "delay-ms")
            Target.DelayMs = *Number;
        else
            Target.DropAfterRows = *Number;
    }
    return std::nullopt;
}

std::optional<std::string> ParseFaultList(std::string_view List, Faults& Target) {
    while (!List.empty()) {
        const std::size_t Comma = List.find(',');
        const std::string_view Item = List.substr(0, Comma);
        List = Comma == std::string_view::npos ? std::string_view{} : List.substr(Comma + 1);
        // Empty items, as in "a,,b", are skipped.
        if (Item.empty())
            continue;
        // Only the first '=' splits, so "null-column=a=b" gives the value "a=b"; without '=' the
        // whole item is the name.
        const std::size_t Equals = Item.find('=');
        const std::optional<std::string_view> Value = Equals == std::string_view::npos
                                                          ? std::nullopt
                                                          : std::optional(Item.substr(Equals + 1));
        // The first error stops the list, but items before it have already been applied to Target.
        if (auto Error = SetFault(Target, Item.substr(0, Equals), Value))
            return Error;
    }
    return std::nullopt;
}

} // namespace zz
