// Titles of a long day's alerts, varied in wording and length like the vendor's own.
#pragma once

#include <cstddef>
#include <string>

namespace zz {

// "Vulnerability in Windows Shell Could Allow Remote Code Execution (KB896358)" and the like.
std::string UpdateTitle(std::size_t Index);

// "W32.Mytob.AB@mm" and the like.
std::string VirusTitle(std::size_t Index);

} // namespace zz
