/*
 * Sends balloons as desktop notifications over the session bus and reports clicks on them. Each
 * Show call sends Notify asynchronously and records the id the server returns. The ActionInvoked
 * signal from the server calls Clicked only for that latest id and the default action.
 */
#include "shell/DesktopNotifications.h"

#include "common/AppConst.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include <utility>

namespace zz {

namespace {

const QString NotificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString NotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString DefaultAction = QStringLiteral("default");

// Any type other than 1 to 3, including 0, gives an empty name, meaning no icon.
QString IconName(int IconType) {
    switch (IconType) {
    case 1:
        return QStringLiteral("dialog-information");
    case 2:
        return QStringLiteral("dialog-warning");
    case 3:
        return QStringLiteral("dialog-error");
    default:
        return {};
    }
}

} // namespace

TDesktopNotifications::TDesktopNotifications(std::function<void()> Clicked)
    : Bus(QDBusConnection::sessionBus()), Clicked(std::move(Clicked)) {
    // Subscribes to the server's ActionInvoked signal; this arrives for every notification the
    // server shows.
    Bus.connect(NotificationsService, NotificationsPath, NotificationsService,
                QStringLiteral("ActionInvoked"), this, SLOT(ActionInvoked(uint, QString)));
}

void TDesktopNotifications::Show(const QString& Title, const QString& Text, int IconType,
                                 int TimeoutMs) {
    QDBusMessage Notify = QDBusMessage::createMethodCall(
        NotificationsService, NotificationsPath, NotificationsService, QStringLiteral("Notify"));
    // The Notify arguments in order are: application name, the id to replace (0 asks for a new
    // one), icon, summary, body, action pairs (the id "default" with an empty label), hints and
    // timeout.
    Notify << QString::fromUtf8(EventSourceName.data(), EventSourceName.size()) << LatestId
           << IconName(IconType) << Title << Text << QStringList{DefaultAction, QString()}
           << QVariantMap() << TimeoutMs;
    // Asynchronous: with no notification server on the bus the call fails without blocking.
    auto* Watcher = new QDBusPendingCallWatcher(Bus.asyncCall(Notify), this);
    connect(Watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* Finished) {
                const QDBusPendingReply<uint> Reply = *Finished;
                // On an error the previous id stays, so the next notification still replaces the
                // last one that arrived.
                if (!Reply.isError())
                    LatestId = Reply.value();
                // Deleted later rather than at once, since the watcher is still emitting this
                // signal.
                Finished->deleteLater();
            });
}

void TDesktopNotifications::ActionInvoked(uint Id, const QString& Action) {
    // The signal goes to every client of the server: only our latest notification counts.
    if (Id == LatestId && Action == DefaultAction)
        Clicked();
}

} // namespace zz
