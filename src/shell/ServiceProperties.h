// The service's registration: its name with the service manager and the name it shows.
#pragma once

#include "common/AppConst.h"

#include <string_view>

namespace zz {

inline constexpr std::string_view ServiceName = "TavrinService";
inline constexpr std::string_view ServiceDisplayName = EventSourceName;

} // namespace zz
