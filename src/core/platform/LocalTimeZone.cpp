#include "core/platform/LocalTimeZone.h"

#include <QByteArray>
#include <QtGlobal>

namespace kivo {

void pinLocalTimeZone()
{
#if defined(Q_OS_LINUX)
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
#endif
}

} // namespace kivo
