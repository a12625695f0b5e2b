// Balloons as desktop notifications (org.freedesktop.Notifications), for notification areas
// of the StatusNotifierItem kind: they draw no balloons of their own, and the notifications
// Qt sends for them carry no action, so a click on them would never come back.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>

namespace zz {

class TDesktopNotifications : public QObject {
    Q_OBJECT
public:
    // Clicked runs when the user invokes the default action of the latest notification.
    explicit TDesktopNotifications(std::function<void()> Clicked);

    // Sends a notification that replaces the one sent before; IconType as the balloons take it
    // (0 none, 1 information, 2 warning, 3 error).
    void Show(const QString& Title, const QString& Text, int IconType, int TimeoutMs);

private slots:
    void ActionInvoked(uint Id, const QString& Action);

private:
    QDBusConnection Bus;
    std::function<void()> Clicked;
    // The server's id of the latest notification; 0 before the first.
    uint LatestId = 0;
};

} // namespace zz
