// Defaults chosen on the first start after installation, while "Management"/"FirstRun" is "0".
#pragma once

#include "platform/OsFacts.h"

#include <string_view>
#include <vector>

namespace zz {

// The "Alerts" keys a first run sets to "1" on the described system: the running version's
// key, if it has one, then "aoWormsFixes".
std::vector<std::string_view> DefaultAlertOptionKeys(const TOsFacts& Facts = ReadOsFacts());

// Writes "1" for each of DefaultAlertOptionKeys; never clears a key.
void SetDefaultAlertOptions(const TOsFacts& Facts = ReadOsFacts());

// The first-run block: acts only when "FirstRun" is exactly "0", and turns it into "1" before
// anything else. A failing write or query throws and leaves the rest unwritten.
void RunFirstRun(const TOsFacts& Facts = ReadOsFacts());

} // namespace zz
