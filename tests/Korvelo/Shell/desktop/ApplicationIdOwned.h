#pragma once

#include "Korvelo/Shell/ApplicationBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

// Whether a running copy owns the program's id on this test's session bus.
inline bool applicationIdOwned()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(ApplicationBus::id());
}
