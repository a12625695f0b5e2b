#include "platform/SystemdServiceManager.h"

#include "platform/AtomicFile.h"
#include "platform/DesktopEntryFile.h"
#include "platform/SystemdNotify.h"
#include "platform/SystemdSignals.h"
#include "platform/SystemdUnitFile.h"
#include "platform/WindowsErrors.h"
#include "platform/XdgFolders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zz {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view WantedBy = "graphical-session.target";
// How long a user manager may take to answer a reload before it is given up on.
constexpr int ReloadTimeoutMs = 5000;

TServiceError ErrorOf(const std::error_code& Error) {
    return WindowsErrorOfErrno(Error.value());
}

TServiceError LastError() {
    return WindowsErrorOfErrno(errno);
}

// Tells a running user manager to read the units again, as `systemctl --user daemon-reload`;
// nothing happens when no manager answers or systemctl is missing, and an unanswered call is
// ended after a while rather than waited for.
void ReloadUserManager() {
    posix_spawnattr_t Attributes;
    posix_spawnattr_init(&Attributes);
    sigset_t None;
    sigemptyset(&None);
    const sigset_t Service = ServiceSignalSet();
    posix_spawnattr_setsigmask(&Attributes, &None);
    posix_spawnattr_setsigdefault(&Attributes, &Service);
    posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t Files;
    posix_spawn_file_actions_init(&Files);
    posix_spawn_file_actions_addopen(&Files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&Files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    char Program[] = "systemctl";
    char User[] = "--user";
    char Reload[] = "daemon-reload";
    char* Arguments[] = {Program, User, Reload, nullptr};
    pid_t Child = -1;
    const int Spawned = posix_spawnp(&Child, Program, &Files, &Attributes, Arguments, environ);
    posix_spawn_file_actions_destroy(&Files);
    posix_spawnattr_destroy(&Attributes);
    if (Spawned != 0)
        return;

    // Without a handle to wait on with a time limit, the reload is ended rather than risked.
    const int ChildHandle = static_cast<int>(::syscall(SYS_pidfd_open, Child, 0));
    pollfd Wait{ChildHandle, POLLIN, 0};
    if (ChildHandle < 0 || ::poll(&Wait, 1, ReloadTimeoutMs) <= 0)
        ::kill(Child, SIGKILL);
    if (ChildHandle >= 0)
        ::close(ChildHandle);
    while (::waitpid(Child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

fs::path UnitFileName(std::string_view Name) {
    return std::string(Name) + ".service";
}

} // namespace

TSystemdServiceManager::TSystemdServiceManager(TDesktopIdentity Desktop, std::string NotifyAddress)
    : Desktop(std::move(Desktop)), NotifyAddress(std::move(NotifyAddress)) {}

TServiceError TSystemdServiceManager::Open() {
    const fs::path Folder = UserUnitFolder();
    const fs::path Data = UserDataFolder();
    if (Folder.empty() || Data.empty())
        return WindowsErrorOfErrno(ENOENT);
    std::error_code Error;
    fs::create_directories(Folder, Error);
    if (Error)
        return ErrorOf(Error);
    if (::access(Folder.c_str(), W_OK | X_OK) != 0)
        return LastError();
    UnitFolder = Folder;
    ConfigFolder = UserConfigFolder();
    DataFolder = Data;
    return std::nullopt;
}

std::vector<TSystemdServiceManager::TFile>
TSystemdServiceManager::DesktopFiles(const TServiceConfig& Config) const {
    const TDesktopApplication Application{Desktop.Id, Config.DisplayName,
                                          UnitFileName(Config.Name).string(), Config.BinaryPath};
    const std::string Entry = Desktop.Id + ".desktop";
    std::vector<TFile> Files = {
        {ConfigFolder / "autostart" / Entry, AutostartEntryText(Application)},
        {DataFolder / "dbus-1" / "services" / (Desktop.Id + ".service"),
         DBusServiceText(Application)},
        {DataFolder / "applications" / Entry, LauncherEntryText(Application)},
    };
    for (const auto& [Size, Png] : Desktop.Icons) {
        const std::string Square = std::to_string(Size) + "x" + std::to_string(Size);
        Files.push_back(
            {DataFolder / "icons" / "hicolor" / Square / "apps" / (Desktop.Id + ".png"), Png});
    }
    return Files;
}

TServiceError TSystemdServiceManager::CreateService(const TServiceConfig& Config) {
    if (UnitFolder.empty())
        return ErrorInvalidHandle;
    const fs::path Unit = UnitFolder / UnitFileName(Config.Name);
    std::error_code Error;
    if (fs::exists(fs::symlink_status(Unit, Error)))
        return ErrorServiceExists;
    std::vector<TFile> Files = DesktopFiles(Config);
    Files.insert(Files.begin(), {Unit, UnitFileText(Config.DisplayName, Config.BinaryPath)});

    // Either every file is written or none is left behind.
    std::vector<fs::path> Written;
    const auto Undo = [&Written](TServiceError Failure) {
        std::error_code Ignored;
        for (const fs::path& Path : Written)
            fs::remove(Path, Ignored);
        return Failure;
    };
    for (const TFile& File : Files) {
        fs::create_directories(File.Path.parent_path(), Error);
        if (Error)
            return Undo(ErrorOf(Error));
        if (const std::error_code Failure = WriteFileAtomically(File.Path, File.Text))
            return Undo(ErrorOf(Failure));
        Written.push_back(File.Path);
    }

    // Enabled as systemctl enables it: a link to the unit in the target's wants folder.
    const fs::path Wants = UnitFolder / (std::string(WantedBy) + ".wants");
    const fs::path Link = Wants / UnitFileName(Config.Name);
    fs::create_directories(Wants, Error);
    if (!Error) {
        fs::remove(Link, Error);
        fs::create_symlink(Unit, Link, Error);
    }
    if (Error)
        return Undo(ErrorOf(Error));
    ReloadUserManager();
    return std::nullopt;
}

TServiceError TSystemdServiceManager::DeleteService(std::string_view Name) {
    if (UnitFolder.empty())
        return ErrorInvalidHandle;
    const fs::path Unit = UnitFolder / UnitFileName(Name);
    std::error_code Error;
    if (!fs::exists(fs::symlink_status(Unit, Error)))
        return ErrorServiceDoesNotExist;
    std::vector<fs::path> Paths = {
        UnitFolder / (std::string(WantedBy) + ".wants") / UnitFileName(Name), Unit};
    for (const TFile& File : DesktopFiles({std::string(Name), {}, {}}))
        Paths.push_back(File.Path);
    for (const fs::path& Path : Paths) {
        fs::remove(Path, Error);
        if (Error)
            return ErrorOf(Error);
    }
    ReloadUserManager();
    return std::nullopt;
}

std::string TakeNotifySocket() {
    const char* Socket = std::getenv("NOTIFY_SOCKET");
    std::string Address = Socket ? Socket : "";
    ::unsetenv("NOTIFY_SOCKET");
    return Address;
}

TServiceError TSystemdServiceManager::StartDispatcher(std::vector<TServiceTableEntry> Table) {
    // One service per process: the manager starts one main process per unit.
    if (Table.size() != 1)
        return ErrorInvalidParameter;
    if (NotifyAddress.empty()) {
        std::fprintf(stderr,
                     "%s was not started by the service manager; start it with: "
                     "systemctl --user start %s\n",
                     Table[0].Name.c_str(), Table[0].Name.c_str());
        return ErrorFailedServiceControllerConnect;
    }

    const sigset_t Signals = ServiceSignalSet();
    const int SignalHandle = ::signalfd(-1, &Signals, SFD_CLOEXEC);
    if (SignalHandle < 0)
        return LastError();
    const int Stopped = ::eventfd(0, EFD_CLOEXEC);
    if (Stopped < 0) {
        const TServiceError Failure = LastError();
        ::close(SignalHandle);
        return Failure;
    }
    {
        std::lock_guard Guard(Lock);
        NotifySocket = NotifyAddress;
        ServiceName = Table[0].Name;
        StoppedEvent = Stopped;
    }

    TServiceError Result;
    try {
        // The service's main routine runs on a thread of its own, which may still be waiting for
        // its service when the service has been reported stopped from elsewhere; the process
        // ends it.
        std::thread([Entry = std::move(Table[0])] { Entry.Main({Entry.Name}); }).detach();
        for (;;) {
            pollfd Waits[2] = {{SignalHandle, POLLIN, 0}, {Stopped, POLLIN, 0}};
            if (::poll(Waits, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                Result = LastError();
                break;
            }
            if (Waits[1].revents & POLLIN)
                break;
            signalfd_siginfo Received{};
            if ((Waits[0].revents & POLLIN) &&
                ::read(SignalHandle, &Received, sizeof(Received)) == sizeof(Received)) {
                const int Signal = static_cast<int>(Received.ssi_signo);
                TControlHandler Current;
                {
                    std::lock_guard Guard(Lock);
                    Current = Handler;
                    // A request that comes before the service can take it is kept for it: a
                    // stop at start-up must not be lost.
                    if (!Current)
                        EarlySignals.push_back(Signal);
                }
                if (Current)
                    Current(ControlOfSignal(Signal));
            }
        }
    } catch (const std::system_error& Error) {
        Result = ErrorOf(Error.code());
    }

    {
        std::lock_guard Guard(Lock);
        StoppedEvent = -1;
    }
    ::close(Stopped);
    ::close(SignalHandle);
    return Result;
}

TServiceError TSystemdServiceManager::RegisterControlHandler(std::string_view Name,
                                                             TControlHandler NewHandler) {
    std::vector<int> Kept;
    {
        std::lock_guard Guard(Lock);
        if (Name != ServiceName)
            return ErrorServiceDoesNotExist;
        Handler = std::move(NewHandler);
        Kept.swap(EarlySignals);
    }
    // Raised again, they reach the new handler on the dispatcher's thread like any other.
    for (const int Signal : Kept)
        ::kill(::getpid(), Signal);
    return std::nullopt;
}

TServiceError TSystemdServiceManager::SetStatus(const TServiceStatus& Status) {
    std::string Address;
    {
        std::lock_guard Guard(Lock);
        Address = NotifySocket;
    }
    if (Address.empty())
        return ErrorInvalidHandle;
    // Sent without the lock: a manager slow to read must not hold up the dispatcher.
    const TServiceError Failure = SendNotify(Address, NotifyMessage(Status));
    // The dispatcher returns once the service has been reported stopped, whether or not the
    // report reached the manager: the manager learns it from the process's end in any case.
    if (Status.CurrentState == 1) {
        std::lock_guard Guard(Lock);
        if (StoppedEvent >= 0) {
            const std::uint64_t One = 1;
            [[maybe_unused]] const ssize_t Written = ::write(StoppedEvent, &One, sizeof(One));
        }
    }
    return Failure;
}

} // namespace zz
