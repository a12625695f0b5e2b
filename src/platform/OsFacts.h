// The facts about the running Windows version that the first-run defaults are chosen by.
// On Linux they describe "not Windows", so every version query answers its unknown code.
#pragma once

#include <cstdint>
#include <string>

namespace zz {

struct TOsFacts {
    // Basic version record.
    std::uint32_t PlatformId = 0; // 1: Windows 95 line, 2: NT line, anything else: not Windows
    std::uint32_t MajorVersion = 0;
    std::uint32_t MinorVersion = 0;
    std::string CSDVersion; // service-pack text, untrimmed
    // Product version of kernel32 on the Windows 95 line (major in the high half), else 0.
    std::uint32_t Kernel32Version = 0;
    // Extended version record; the two fields count only when ExtendedOk is set.
    bool ExtendedOk = false;
    std::uint16_t ProductType = 0;
    std::uint16_t SuiteMask = 0;
    // Registry: ProductOptions "ProductType" (empty when missing) and Windows "CSDVersion".
    std::string RegistryProductType;
    std::uint32_t RegistryCSDVersion = 0;
};

// The facts of the machine the notifier runs on.
TOsFacts ReadOsFacts();

} // namespace zz
