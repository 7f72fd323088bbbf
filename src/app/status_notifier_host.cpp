#include "app/status_notifier_host.h"

#include <QDBusConnectionInterface>
#include <QDBusInterface>

namespace tavrin::app {

bool StatusNotifierHostRegistered(const QDBusConnection& bus)
{
    static const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kWatcher))
        return false;
    QDBusInterface watcher(kWatcher, QStringLiteral("/StatusNotifierWatcher"), kWatcher, bus);
    // A tray host that does not answer must not hold up start-up for D-Bus's 25 s.
    watcher.setTimeout(500);
    return watcher.property("IsStatusNotifierHostRegistered").toBool();
}

}  // namespace tavrin::app
