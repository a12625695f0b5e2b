// The service's registration: its name with the service manager and the name it shows, and
// the application's id on the desktop (its entries' file name and its session bus name).
#pragma once

#include "common/AppConst.h"

#include <string_view>

namespace zz {

inline constexpr std::string_view ServiceName = "TavrinService";
inline constexpr std::string_view ServiceDisplayName = EventSourceName;
inline constexpr std::string_view ApplicationId = "com.velantis.Zozuzizu";

} // namespace zz
