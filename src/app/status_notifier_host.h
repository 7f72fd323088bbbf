// Whether the session's tray is a StatusNotifierItem host, as Qt decides when it makes the tray
// icon: a watcher on the session bus that has a host registered.
#pragma once

#include <QDBusConnection>

namespace tavrin::app {

bool StatusNotifierHostRegistered(const QDBusConnection& bus = QDBusConnection::sessionBus());

}  // namespace tavrin::app
