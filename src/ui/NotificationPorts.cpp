/*
 * Keeps one file-local copy of the ports; until SetNotificationPorts runs, every pointer in it is
 * null.
 */
#include "ui/NotificationPorts.h"

namespace zz {

namespace {

TNotificationPorts Current;

} // namespace

void SetNotificationPorts(const TNotificationPorts& Ports) {
    Current = Ports;
}

const TNotificationPorts& NotificationPorts() {
    return Current;
}

} // namespace zz
