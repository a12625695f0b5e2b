#include "shell/MessageBoxes.h"

#include "shell/Application.h"

#include "platform/SystemdSignals.h"

#include <QMessageBox>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace zz {

void ShowMessageBox(const std::string& Caption, const std::string& Text, bool Error) {
    if (RunsWithoutDisplay()) {
        std::fprintf(stderr, "%s: %s\n", Caption.c_str(), Text.c_str());
        std::fflush(stderr);
        return;
    }
    QMessageBox Box(Error ? QMessageBox::Critical : QMessageBox::Information,
                    QString::fromStdString(Caption), QString::fromStdString(Text), QMessageBox::Ok);
    Box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // A stop or shutdown while the box waits for the user closes it, and is raised again for
    // the service, which ends as on any stop: a box must not hold the session's end up.
    const int Requests = StopRequestHandle();
    int Taken = 0;
    std::optional<QSocketNotifier> Request;
    if (Requests >= 0) {
        Request.emplace(Requests, QSocketNotifier::Read);
        QObject::connect(&*Request, &QSocketNotifier::activated, &Box, [&] {
            Taken = TakeStopRequest(Requests);
            if (Taken)
                Box.done(QMessageBox::Ok);
        });
    }
    Box.exec();
    Request.reset();
    if (Requests >= 0)
        ::close(Requests);
    if (Taken)
        ::kill(::getpid(), Taken);
}

} // namespace zz
