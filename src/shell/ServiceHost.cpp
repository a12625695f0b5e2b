/*
 * Runs the service host. Install and uninstall switches are handled at once. Otherwise the host
 * gives the service control manager a table holding the runner's ServiceMain and starts the
 * dispatcher on a second thread. The main thread runs the message loop until the dispatcher
 * returns and quits it. State queries and changes go through the shared runner.
 */
#include "shell/ServiceHost.h"

#include "platform/WindowsErrors.h"
#include "shell/ServiceProperties.h"
#include "shell/ServiceRunner.h"
#include "shell/ServiceSwitches.h"

#include <thread>
#include <utility>

namespace zz {

TServiceHost::TServiceHost(IServiceControlManager& Manager, TServiceHostApp App,
                           std::string ExeFileName, std::string ExePath)
    : Manager(Manager), App(std::move(App)), ExeFileName(std::move(ExeFileName)),
      ExePath(std::move(ExePath)),
      Runner(std::make_shared<TServiceRunner>(Manager, this->App.WriteLog)) {}

void TServiceHost::Run(const std::vector<std::string>& Arguments) {
    const TServiceSwitches Switches = ParseServiceSwitches(Arguments);
    if (Switches.Install) {
        InstallService(Manager, ExePath, Switches.Silent, App.ShowMessageBox);
        return;
    }
    if (Switches.Uninstall) {
        UninstallService(Manager, Switches.Silent, App.ShowMessageBox);
        return;
    }

    std::vector<TServiceTableEntry> Table;
    Table.push_back({std::string(ServiceName),
                     [Service = Runner](const std::vector<std::string>& ServiceArguments) {
                         Service->ServiceMain(ServiceArguments);
                     }});
    TServiceError Result;
    // StartDispatcher blocks until the services end. Quitting the loop afterwards is what lets
    // RunMessageLoop return on the main thread.
    std::thread Dispatcher([this, &Table, &Result] {
        Result = Manager.StartDispatcher(std::move(Table));
        App.QuitMessageLoop();
    });
    App.RunMessageLoop();
    // Result is read only after the join, because the dispatcher thread writes it.
    Dispatcher.join();
    if (Result)
        LogError(SystemErrorText(*Result));
}

void TServiceHost::SetState(TServiceState State) {
    Runner->SetState(State);
}

TServiceState TServiceHost::State() const {
    return Runner->State();
}

void TServiceHost::LogError(std::string_view Message) {
    App.WriteLog(ExeFileName, Message);
}

} // namespace zz
