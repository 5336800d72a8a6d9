/*
 * Subscribes to a D-Bus signal once, at construction, and turns its announcements of coming sleep
 * into a Qt signal.
 */
#include "devices/usb/SleepWatcher.h"

#include <QDBusConnection>

namespace glimmet {

SleepWatcher::SleepWatcher(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::systemBus();
    // Returning here leaves m_connected at false, which isConnected() then reports.
    if (!bus.isConnected()) return;
    m_connected = bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                              QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                              SLOT(prepareForSleep(bool)));
}

void SleepWatcher::prepareForSleep(bool starting) {
    // The same signal says false on waking.
    if (starting) emit willSleep();
}

}  // namespace glimmet
