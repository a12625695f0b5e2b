// Windows error codes and their system message texts, which the service host reports in its
// boxes and log entries; failures of this system's own calls are mapped onto them.
#pragma once

#include <cstdint>
#include <string>

namespace zz {

inline constexpr std::uint32_t ErrorInvalidHandle = 6;
inline constexpr std::uint32_t ErrorInvalidParameter = 87;
inline constexpr std::uint32_t ErrorServiceDoesNotExist = 1060;
inline constexpr std::uint32_t ErrorFailedServiceControllerConnect = 1063;
inline constexpr std::uint32_t ErrorServiceExists = 1073;
inline constexpr std::uint32_t ErrorTimeout = 1460;

// The system's message text for Code, as Windows words it; empty for a code it has no text
// for, as the system's own lookup gives none.
std::string SystemErrorText(std::uint32_t Code);

// The Windows error code that stands for an errno value of this system.
std::uint32_t WindowsErrorOfErrno(int Errno);

} // namespace zz
