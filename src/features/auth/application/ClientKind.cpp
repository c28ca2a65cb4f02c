/*
 * Supplies fixed answers about this client, its kind and whether it started in the background, and
 * names the device after the operating system it is compiled for.
 */
#include "features/auth/application/ClientKind.h"

namespace kivo {

const Provider<QString> clientKindProvider(
    Keep::Kept, "clientKindProvider", [](Ref &) { return QStringLiteral("desktop"); });

const Provider<bool> startedInBackgroundProvider(
    Keep::Kept, "startedInBackgroundProvider", [](Ref &) { return false; });

// A Linux build gives a name ending in "linux".
QString deviceName()
{
#if defined(Q_OS_WIN)
    const QString os = QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    const QString os = QStringLiteral("macos");
#elif defined(Q_OS_LINUX)
    const QString os = QStringLiteral("linux");
#else
    const QString os = QStringLiteral("unknown");
#endif
    return QStringLiteral("KIVO para ") + os;
}

} // namespace kivo
