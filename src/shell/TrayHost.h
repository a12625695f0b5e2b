// Which notification area the desktop offers, and waiting for one on a desktop that has none
// yet (a panel still starting, an extension switched on later).
#pragma once

#include <QDBusServiceWatcher>
#include <QObject>
#include <QTimer>

#include <functional>

namespace zz {

enum class TTrayHost {
    Absent,
    // An XEmbed tray: every button reaches the icon.
    XEmbed,
    // A StatusNotifierItem host that asks the item itself on the right button (Plasma, swaybar).
    StatusNotifier,
    // A StatusNotifierItem host that shows only the item's menu on the right button (GNOME's
    // AppIndicator extension, Xfce's panel, waybar).
    StatusNotifierMenu,
};

// The host the tray icon would be shown in now. Qt settles on StatusNotifierItem or XEmbed for
// the whole process when the first tray icon is made, so this is asked before making one.
TTrayHost DesktopTrayHost();

// Watches for a notification area to appear and reports it once.
class TTrayHostWatch : public QObject {
    Q_OBJECT
public:
    explicit TTrayHostWatch(std::function<void(TTrayHost)> Appeared);

private slots:
    void Check();

private:
    std::function<void(TTrayHost)> Appeared;
    QDBusServiceWatcher Watcher;
    // An XEmbed tray announces itself only to clients already listening on the root window,
    // and a new StatusNotifierWatcher registers its host a moment after its name: a slow poll
    // covers both.
    QTimer Poll;
};

} // namespace zz
