// zozuzizu: the notifier. Start-up creates the service object, "Today's Alerts" and the
// settings dialog (whose creation runs the start-up chain), then hands over to the service
// host, which runs the message loop until the service is stopped; the exit path follows.

#include "alerts/AlertsQueue.h"
#include "alerts/CheckForAlerts.h"
#include "alerts/QueueFile.h"
#include "common/AppConst.h"
#include "platform/ExecutablePath.h"
#include "platform/FreeTdsConfig.h"
#include "platform/LocalClock.h"
#include "platform/OdbcDriverUnloading.h"
#include "platform/SessionBus.h"
#include "platform/SoundPlayer.h"
#include "platform/SystemdServiceManager.h"
#include "platform/SystemdSignals.h"
#include "platform/XdgFolders.h"
#include "settings/Paths.h"
#include "settings/SettingsForm.h"
#include "shell/Application.h"
#include "shell/ApplicationActivation.h"
#include "shell/Artwork.h"
#include "shell/DesktopAnnouncer.h"
#include "shell/ErrorBoxText.h"
#include "shell/EventLog.h"
#include "shell/MessageBoxes.h"
#include "shell/ServiceHost.h"
#include "shell/ServiceProperties.h"
#include "shell/ServiceSwitches.h"
#include "shell/StartupChain.h"
#include "shell/TavrinService.h"
#include "ui/AlertsForm.h"
#include "ui/Fonts.h"
#include "ui/NotificationPorts.h"
#include "ui/QtMessageLoop.h"
#include "ui/Scheduler.h"

#include <QDBusConnection>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace zz;

namespace {

// Qt ends the process with exit() when its display goes away (a log-out, the X server or
// XWayland gone): what was announced is kept, and the non-zero status lets the service manager
// start the notifier again once a display is back.
void KeepQueueAtDisplayLoss() {
    SaveQueue();
    LogEvent("The connection to the display was lost: today's queue is saved and the notifier "
             "ends.",
             2);
}

} // namespace

int main(int argc, char** argv) {
    // Taken against the folder it was started in, before anything could change that folder.
    const std::string ExePath = ExecutablePath(argc > 0 ? argv[0] : "").string();
    // Both read before any thread or child process can start, as both change the environment.
    const std::string NotifyAddress = TakeNotifySocket();
    const bool SessionBusGiven = KeepToTheGivenSessionBus();
    // Control requests arrive as signals, which only the host's own thread may take; every
    // thread started from here on inherits the mask.
    BlockServiceSignals();
    // The service manager owns the notifier's life: a session manager's "die" would end the
    // message loop behind the service's back, so the session is not joined.
    ::unsetenv("SESSION_MANAGER");
    // FreeTDS is then loaded only while a check runs; "/etc" is unixODBC's system folder as
    // Debian builds it. ThreadSanitizer, which leaves out reports by the library that makes the
    // call, ends the process when such a library is unloaded: its builds keep FreeTDS.
#if !defined(__SANITIZE_THREAD__)
    if (const std::filesystem::path Runtime = UserRuntimeFolder(); !Runtime.empty())
        LetFreeTdsUnload("/etc", Runtime / "velantis-zozuzizu");
#endif
    // The FreeTDS configuration that names the built-in CA file is made while no other thread
    // can read the environment it changes; where it cannot be made, each check says so.
    if (!DBCaFile.empty()) {
        try {
            FreeTdsServerEntry(DBServer, DBCaFile);
        } catch (const std::exception&) {
        }
    }
    ChooseWindowSystem();
    TApplication App(argc, argv);
    TQtMessageLoop Loop;
    SetMessageLoop(&Loop);
    LoadFonts();

    // Settings and today's queue live beside the executable: the path it was started by, so that
    // a folder of links to a shared installation is the user's own. Without its path no folder is
    // surely the program's: the current one may be the user's home, whose Temp/ would be cleared.
    if (ExePath.empty()) {
        const std::string Message =
            "The notifier cannot read the path of its own executable (/proc/self/exe) and ends.";
        std::fprintf(stderr, "zozuzizu: %s\n", Message.c_str());
        LogEvent(Message, 2);
        return 1;
    }
    const std::string ExeFileName = std::filesystem::path(ExePath).filename().string();
    if (!SessionBusGiven && !RunsWithoutDisplay())
        LogEvent("No session bus is given: the notifier runs without desktop notifications and "
                 "without a StatusNotifierItem tray icon.",
                 1);
    TCanberraSoundPlayer Sound;
    TSystemdServiceManager Manager({std::string(ApplicationId), ApplicationIconFiles()},
                                   NotifyAddress);
    TServiceHost Host(Manager,
                      {[&App] { App.exec(); },
                       [&Loop, &Sound] {
                           // A stop must not wait behind the sounds of a long list of alerts.
                           Sound.Silence();
                           Loop.Quit();
                       },
                       ShowMessageBox},
                      ExeFileName, ExePath);
    App.LogError = [&Host](std::string_view Message) { Host.LogError(Message); };

    QApplication::setWindowIcon(ApplicationIcon());
    auto* Service =
        new TTavrinService(RunsWithoutDisplay() ? TTrayHost::Absent : DesktopTrayHost());
    AnalyzeThread = nullptr;
    AlertsQueue.SetLength(0);
    InitPathsAt(std::filesystem::path(ExePath).parent_path().string());

    // The settings dialog comes after "Today's Alerts", whose Settings zone shows it.
    TSettingsForm* SettingsForm = nullptr;
    auto* AlertsForm =
        new TAlertsForm(Service->imgList, {[&Host] { Host.SetState(TServiceState::Stopped); },
                                           [&SettingsForm] { SettingsForm->ShowSettings(); }});
    TDesktopAnnouncer Announcer(*Service, *AlertsForm);
    TLocalClock Clock;
    SetNotificationPorts(
        {&Announcer, &AlertsForm->CheckTimer, &AlertsForm->SchedulerTimer, &Sound, &Clock});

    SettingsForm = new TSettingsForm(
        [&ExePath] {
            RunStartupChain([&ExePath](const std::string& Message) {
                ShowMessageBox(ApplicationTitle(ExePath), WithFullStop(Message), true);
            });
        },
        ApplySchedule, [&Host](std::string_view Message) { Host.LogError(Message); });
    // The dialog was laid out for MS Sans Serif 8 pt; Fonts makes its stand-in available.
    SettingsForm->setFont(DialogFont());
    Service->ShowSettings = [SettingsForm] { SettingsForm->ShowSettings(); };
    Service->ShowAlerts = [AlertsForm] { AlertsForm->ShowForm(); };

    AtUnplannedExit(KeepQueueAtDisplayLoss);
    // Reachable from launchers and the bus's activation while it runs as the service; the name is
    // owned before the service reports running, which is when a start by the bus is done.
    std::vector<std::string> Arguments(argv + 1, argv + argc);
    const TServiceSwitches Switches = ParseServiceSwitches(Arguments);
    TApplicationActivation Activation(
        [Service] { Service->ShowAlerts(); },
        [&Host](std::string_view Message) { Host.LogError(Message); });
    if (!Switches.Install && !Switches.Uninstall && SessionBusGiven &&
        QDBusConnection::sessionBus().isConnected())
        Activation.Register(QDBusConnection::sessionBus(), QString::fromUtf8(ApplicationId));
    Host.Run(Arguments);

    // The exit path. A worker still running is not waited for: the process ends right after
    // the last save and the tray icon's removal, before anything could run behind them.
    for (QWidget* Window : QApplication::topLevelWidgets())
        Window->hide();
    delete SettingsForm;
    delete AlertsForm;
    Announcer.DestroyPopups();
    SetNotificationPorts({});
    delete Service;
    std::fflush(nullptr);
    ::_exit(0);
}
