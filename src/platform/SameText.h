// Text comparison without regard to ASCII letter case.
#pragma once

#include <string_view>

namespace zz {

bool SameText(std::string_view A, std::string_view B);

} // namespace zz
