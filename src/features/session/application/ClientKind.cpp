/*
 * Supplies fixed defaults for the client kind and the background start, and builds the device name
 * from the operating system's name.
 */
#include "features/session/application/ClientKind.h"

#include "core/platform/OperatingSystem.h"

namespace kivo {

const Provider<QString> clientKindProvider(
    Keep::Kept, "clientKindProvider", [](Ref &) { return QStringLiteral("desktop"); });

const Provider<bool> startedInBackgroundProvider(
    Keep::Kept, "startedInBackgroundProvider", [](Ref &) { return false; });

QString deviceName()
{
    return QStringLiteral("KIVO para ") + operatingSystemName();
}

} // namespace kivo
