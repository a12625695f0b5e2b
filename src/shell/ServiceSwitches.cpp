/*
 * FindSwitch looks for an argument that starts with '-' or '/' and whose rest matches the switch
 * under SameText. ParseServiceSwitches asks it for each of the three switches.
 */
#include "shell/ServiceSwitches.h"

#include "platform/SameText.h"

namespace zz {

bool FindSwitch(const std::vector<std::string>& Arguments, std::string_view Switch) {
    for (const std::string& Argument : Arguments)
        if (!Argument.empty() && (Argument[0] == '-' || Argument[0] == '/') &&
            SameText(std::string_view(Argument).substr(1), Switch))
            return true;
    return false;
}

TServiceSwitches ParseServiceSwitches(const std::vector<std::string>& Arguments) {
    TServiceSwitches Switches;
    Switches.Install = FindSwitch(Arguments, "INSTALL");
    // When both are given, only Install is set.
    Switches.Uninstall = !Switches.Install && FindSwitch(Arguments, "UNINSTALL");
    Switches.Silent = FindSwitch(Arguments, "SILENT");
    return Switches;
}

} // namespace zz
