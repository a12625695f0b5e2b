#include "ui/OpenLink.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace zz {

namespace {

// Whether a user service manager answers: then the notifier runs as its service, and whatever
// it starts lives in the service's control group unless it is given a scope of its own.
bool UserManagerAnswers() {
    QProcess Probe;
    Probe.setStandardOutputFile(QProcess::nullDevice());
    Probe.setStandardErrorFile(QProcess::nullDevice());
    Probe.start(QStringLiteral("systemctl"),
                {QStringLiteral("--user"), QStringLiteral("show-environment")});
    return Probe.waitForFinished(5000) && Probe.exitStatus() == QProcess::NormalExit &&
           Probe.exitCode() == 0;
}

} // namespace

void OpenLink(const std::string& URL) {
    const QUrl Link(QString::fromStdString(URL), QUrl::StrictMode);
    // A browser started inside the service's control group would be ended with the service (a
    // restart, a log-out, the Stop zone), and every tab the user opened since with it.
    static const bool InScope = UserManagerAnswers();
    if (InScope &&
        QProcess::startDetached(QStringLiteral("systemd-run"),
                                {QStringLiteral("--user"), QStringLiteral("--scope"),
                                 QStringLiteral("--quiet"), QStringLiteral("--"),
                                 QStringLiteral("xdg-open"), Link.toString(QUrl::FullyEncoded)}))
        return;
    QDesktopServices::openUrl(Link);
}

} // namespace zz
