/*
 * Opens the service manager, then creates or deletes the service's registration and turns each
 * outcome into a message box through the caller's ShowMessageBox. A manager that cannot be opened
 * ends the run with one "Application Error" box. A failed create or delete shows an "Error" box
 * built from OsErrorText. Success is shown only when Silent is false.
 */
#include "shell/ServiceRegistration.h"

#include "platform/WindowsErrors.h"
#include "shell/ServiceProperties.h"

namespace zz {

namespace {

// The failure box of one service: Verb is "install" or "uninstall".
void ShowFailure(const TShowMessageBox& ShowMessageBox, std::string_view Verb, std::uint32_t Code) {
    std::string Text = "Service \"";
    Text.append(ServiceDisplayName);
    Text += "\" failed to ";
    Text.append(Verb);
    // With Verb "install" and Code 5 this reads: Service "<display name>" failed to install with
    // error: "System Error.  Code: 5.\r\n<system message>".
    Text += " with error: \"" + OsErrorText(Code) + "\"";
    ShowMessageBox("Error", Text, true);
}

// Opens the manager; when that fails the run ends with the system's error alone.
bool OpenManager(IServiceControlManager& Manager, const TShowMessageBox& ShowMessageBox) {
    if (const TServiceError Failure = Manager.Open()) {
        ShowMessageBox("Application Error", SystemErrorText(*Failure), true);
        return false;
    }
    return true;
}

} // namespace

std::string OsErrorText(std::uint32_t Code) {
    // Code 0 means the failing call named no code, so there is no system message to look up and a
    // fixed text stands in.
    if (Code == 0)
        return "A call to an OS function failed";
    return "System Error.  Code: " + std::to_string(Code) + ".\r\n" + SystemErrorText(Code);
}

void InstallService(IServiceControlManager& Manager, const std::string& ExePath, bool Silent,
                    const TShowMessageBox& ShowMessageBox) {
    if (!OpenManager(Manager, ShowMessageBox))
        return;
    // The registration pairs the internal name, the shown name and the path that the manager will
    // start.
    const TServiceConfig Config{std::string(ServiceName), std::string(ServiceDisplayName), ExePath};
    if (const TServiceError Failure = Manager.CreateService(Config))
        ShowFailure(ShowMessageBox, "install", *Failure);
    else if (!Silent)
        ShowMessageBox("Information", "Service installed successfully", false);
}

void UninstallService(IServiceControlManager& Manager, bool Silent,
                      const TShowMessageBox& ShowMessageBox) {
    if (!OpenManager(Manager, ShowMessageBox))
        return;
    if (const TServiceError Failure = Manager.DeleteService(ServiceName))
        ShowFailure(ShowMessageBox, "uninstall", *Failure);
    else if (!Silent)
        ShowMessageBox("Information", "Service uninstalled successfully", false);
}

} // namespace zz
