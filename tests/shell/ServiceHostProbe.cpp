// The service host in a process of its own, as the notifier's main runs it but without
// windows: the real systemd manager, a Qt event loop on the main thread, the control signals
// blocked before any thread starts. For the tests of threads, signals and the notify socket.
//
// The host's log entries go to the log socket named by ZZ_PROBE_LOG, never to the machine's
// log. A line "stop" on stdin is the Stop command: the main thread sets the state to stopped.
// Message boxes are printed on stdout as "caption|text|error" lines.
#include "platform/SystemLog.h"
#include "platform/SystemdServiceManager.h"
#include "platform/SystemdSignals.h"
#include "shell/ServiceHost.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <syslog.h>
#include <unistd.h>
#include <vector>

using namespace zz;

int main(int argc, char** argv) {
    BlockServiceSignals();
    QCoreApplication Application(argc, argv);

    const char* LogSocket = std::getenv("ZZ_PROBE_LOG");
    TServiceHostApp App;
    App.RunMessageLoop = [&] { Application.exec(); };
    App.QuitMessageLoop = [&] {
        QMetaObject::invokeMethod(&Application, &QCoreApplication::quit, Qt::QueuedConnection);
    };
    App.ShowMessageBox = [](const std::string& Caption, const std::string& Text, bool Error) {
        std::printf("%s|%s|%d\n", Caption.c_str(), Text.c_str(), Error ? 1 : 0);
        std::fflush(stdout);
    };
    App.WriteLog = [Path = std::string(LogSocket ? LogSocket : "")](std::string_view Source,
                                                                    std::string_view Message) {
        WriteSystemLog(Path, LOG_USER | LOG_ERR, Source, Message);
    };

    const QString ExePath = QCoreApplication::applicationFilePath();
    TSystemdServiceManager Manager(TakeNotifySocket());
    TServiceHost Host(Manager, App, QFileInfo(ExePath).fileName().toStdString(),
                      ExePath.toStdString());

    QSocketNotifier Stdin(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&Stdin, &QSocketNotifier::activated, [&] {
        char Line[64];
        const ssize_t Length = ::read(STDIN_FILENO, Line, sizeof(Line));
        if (Length <= 0)
            Stdin.setEnabled(false);
        else if (std::string_view(Line, static_cast<std::size_t>(Length)).starts_with("stop"))
            Host.SetState(TServiceState::Stopped);
    });

    Host.Run(std::vector<std::string>(argv + 1, argv + argc));
    return 0;
}
