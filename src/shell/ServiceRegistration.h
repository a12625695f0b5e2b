// Registering and removing the service from the command line, with the result in a box.
#pragma once

#include "platform/ServiceControlManager.h"

#include <cstdint>
#include <functional>
#include <string>

namespace zz {

using TShowMessageBox =
    std::function<void(const std::string& Caption, const std::string& Text, bool Error)>;

// The text of a failed system call: "System Error.  Code: <code>.\r\n<system message>", or
// "A call to an OS function failed" when the call named no code.
std::string OsErrorText(std::uint32_t Code);

// Registers the service to run ExePath. Shows the failure, or the success unless Silent. When
// the manager cannot be opened, shows only that error in an "Application Error" box.
void InstallService(IServiceControlManager& Manager, const std::string& ExePath, bool Silent,
                    const TShowMessageBox& ShowMessageBox);

// Removes the service, with boxes as InstallService shows them.
void UninstallService(IServiceControlManager& Manager, bool Silent,
                      const TShowMessageBox& ShowMessageBox);

} // namespace zz
