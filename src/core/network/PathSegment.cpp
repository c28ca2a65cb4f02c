#include "core/network/PathSegment.h"

#include "core/network/ApiFailure.h"

#include <QUrl>

namespace kivo {

QString pathSegment(const QString &id)
{
    // "." and ".." would be resolved away as dot segments and change which resource is meant.
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        throw ApiFailure::invalidData();
    // Everything but the unreserved characters is escaped, so the id stays one segment.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QString pathSegment(qint64 id)
{
    return QString::number(id);
}

} // namespace kivo
