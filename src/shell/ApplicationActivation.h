// The notifier's object on the session bus under the org.freedesktop.Application interface,
// through which launchers, and the bus when it starts the service, bring up "Today's Alerts".
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <string_view>

namespace zz {

class TApplicationActivation : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    // ShowAlerts shows "Today's Alerts"; LogError receives what went wrong on the bus.
    TApplicationActivation(std::function<void()> ShowAlerts,
                           std::function<void(std::string_view)> LogError);

    // Registers the object at the bus name's path, then asks for the name: a caller that asks
    // the name must find the object there. A name another notifier holds is left to it.
    void Register(QDBusConnection Bus, const QString& BusName);

public slots:
    Q_SCRIPTABLE void Activate(const QVariantMap& PlatformData);
    // The notifier opens no files: opening shows "Today's Alerts" as activating does.
    Q_SCRIPTABLE void Open(const QStringList& Uris, const QVariantMap& PlatformData);
    // The notifier offers no actions.
    Q_SCRIPTABLE void ActivateAction(const QString& Name, const QVariantList& Parameter,
                                     const QVariantMap& PlatformData);

private:
    std::function<void()> ShowAlerts;
    std::function<void(std::string_view)> LogError;
};

} // namespace zz
