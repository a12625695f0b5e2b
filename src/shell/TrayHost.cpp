#include "shell/TrayHost.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QGuiApplication>
#include <QString>

#include <X11/Xlib.h>

namespace zz {

namespace {

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
constexpr int PollMilliseconds = 2000;

// The test Qt makes when it chooses its tray: a StatusNotifierWatcher on the session bus with
// a host registered means the icon goes out as a StatusNotifierItem instead of over XEmbed.
bool StatusNotifierHostRegistered() {
    QDBusConnection Bus = QDBusConnection::sessionBus();
    if (!Bus.isConnected() || !Bus.interface()->isServiceRegistered(WatcherService))
        return false;
    QDBusInterface Watcher(WatcherService, QStringLiteral("/StatusNotifierWatcher"), WatcherService,
                           Bus);
    return Watcher.property("IsStatusNotifierHostRegistered").toBool();
}

// Plasma asks the item for its menu itself (ContextMenu), so the right button can open the
// settings there as it does on an XEmbed tray.
bool DesktopAsksTheItem() {
    const QList<QByteArray> Desktops = qgetenv("XDG_CURRENT_DESKTOP").split(':');
    return Desktops.contains("KDE");
}

bool XEmbedTrayPresent() {
    const auto* X11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!X11)
        return false;
    Display* Connection = X11->display();
    const QByteArray Selection =
        "_NET_SYSTEM_TRAY_S" + QByteArray::number(DefaultScreen(Connection));
    const Atom Manager = XInternAtom(Connection, Selection.constData(), False);
    return XGetSelectionOwner(Connection, Manager) != None;
}

} // namespace

TTrayHost DesktopTrayHost() {
    if (StatusNotifierHostRegistered())
        return DesktopAsksTheItem() ? TTrayHost::StatusNotifier : TTrayHost::StatusNotifierMenu;
    return XEmbedTrayPresent() ? TTrayHost::XEmbed : TTrayHost::Absent;
}

TTrayHostWatch::TTrayHostWatch(std::function<void(TTrayHost)> Appeared)
    : Appeared(std::move(Appeared)), Watcher(WatcherService, QDBusConnection::sessionBus(),
                                             QDBusServiceWatcher::WatchForRegistration) {
    connect(&Watcher, &QDBusServiceWatcher::serviceRegistered, this, &TTrayHostWatch::Check);
    QDBusConnection::sessionBus().connect(
        WatcherService, QStringLiteral("/StatusNotifierWatcher"), WatcherService,
        QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(Check()));
    connect(&Poll, &QTimer::timeout, this, &TTrayHostWatch::Check);
    Poll.start(PollMilliseconds);
}

void TTrayHostWatch::Check() {
    const TTrayHost Host = DesktopTrayHost();
    if (Host == TTrayHost::Absent || !Poll.isActive())
        return;
    Poll.stop();
    Watcher.disconnect(this);
    QDBusConnection::sessionBus().disconnect(
        WatcherService, QStringLiteral("/StatusNotifierWatcher"), WatcherService,
        QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(Check()));
    Appeared(Host);
}

} // namespace zz
