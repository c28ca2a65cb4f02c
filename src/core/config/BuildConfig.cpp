/*
 * Strips every trailing slash from the compiled-in URLs, so that a path with a leading slash can
 * be appended without doubling it.
 */
#include "core/config/BuildConfig.h"

namespace kivo {

namespace {
QString withoutTrailingSlash(QString s)
{
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}
} // namespace

QString BuildConfig::apiUrl()
{
    return withoutTrailingSlash(QStringLiteral(KIVO_API_URL));
}

QString BuildConfig::siteUrl()
{
    return withoutTrailingSlash(QStringLiteral(KIVO_SITE_URL));
}

} // namespace kivo
