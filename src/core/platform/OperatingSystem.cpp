#include "core/platform/OperatingSystem.h"

#include <QtGlobal>

namespace kivo {

QString operatingSystemName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    return QStringLiteral("unknown");
#endif
}

} // namespace kivo
