// Error entries of the service host, under event sources of its own: the executable's file
// name for the host itself, the service's name for the service's threads.
#pragma once

#include "shell/EventLog.h"

#include <functional>
#include <string_view>

namespace zz {

// Where the service host writes its entries; LogHostError unless a tool or test says otherwise.
using THostLogger = std::function<void(std::string_view Source, std::string_view Message)>;

} // namespace zz
