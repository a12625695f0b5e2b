/*
 * Exposes the org.freedesktop.Application calls on the session bus. Register exports the object's
 * scriptable slots at the path derived from the bus name, then claims the name. Activate and Open
 * pass any activation token into the environment and show "Today's Alerts" through the stored
 * callback.
 */
#include "shell/ApplicationActivation.h"

#include "platform/DesktopEntryFile.h"

#include <QDBusConnectionInterface>

#include <utility>

namespace zz {

TApplicationActivation::TApplicationActivation(std::function<void()> ShowAlerts,
                                               std::function<void(std::string_view)> LogError)
    : ShowAlerts(std::move(ShowAlerts)), LogError(std::move(LogError)) {}

void TApplicationActivation::Register(QDBusConnection Bus, const QString& BusName) {
    const QString Path = QString::fromStdString(ObjectPathOf(BusName.toStdString()));
    // Only the Q_SCRIPTABLE slots are exported, which are the three interface methods.
    if (!Bus.registerObject(Path, this, QDBusConnection::ExportScriptableSlots)) {
        LogError(("Cannot register " + Path + " on the session bus").toStdString());
        // Without the object in place, the name is not requested, so no caller finds the name with
        // nothing behind it.
        return;
    }
    if (!Bus.registerService(BusName))
        LogError(("Another instance owns " + BusName + " on the session bus; " +
                  Bus.lastError().message())
                     .toStdString());
}

// The token lets a Wayland compositor bring the window to the front: the window system takes
// it from the environment when the window is shown.
void TApplicationActivation::Activate(const QVariantMap& PlatformData) {
    const QString Token = PlatformData.value(QStringLiteral("activation-token")).toString();
    // Without a token, the environment keeps whatever token it held before.
    if (!Token.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", Token.toUtf8());
    ShowAlerts();
}

void TApplicationActivation::Open(const QStringList&, const QVariantMap& PlatformData) {
    Activate(PlatformData);
}

// Accepts and ignores every action.
void TApplicationActivation::ActivateAction(const QString&, const QVariantList&,
                                            const QVariantMap&) {}

} // namespace zz
