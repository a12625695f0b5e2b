// Texts of the message box that shows an error of the start-up chain.
#pragma once

#include <string>
#include <string_view>

namespace zz {

// Message with a full stop appended when its last character comes after the full stop in
// character order: "Disk full" gets one, "Disk full!" and "(see log)" do not.
std::string WithFullStop(std::string Message);

// The application's title, the box's caption: the executable's file name without its folder
// and without everything from its first full stop on, every letter after the first in lower
// case.
std::string ApplicationTitle(std::string_view ExePath);

} // namespace zz
