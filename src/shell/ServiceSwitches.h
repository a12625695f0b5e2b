// The command-line switches of the service host.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zz {

struct TServiceSwitches {
    bool Install = false;
    bool Uninstall = false;
    bool Silent = false;

    bool operator==(const TServiceSwitches&) const = default;
};

// Whether one of Arguments is exactly a dash or a slash followed by Switch, in any letter case.
bool FindSwitch(const std::vector<std::string>& Arguments, std::string_view Switch);

// The three switches among Arguments (the program's name not among them); other arguments are
// ignored. UNINSTALL is not looked at when INSTALL is present.
TServiceSwitches ParseServiceSwitches(const std::vector<std::string>& Arguments);

} // namespace zz
