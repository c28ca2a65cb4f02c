#pragma once

#include <QString>

namespace kivo {

// Settings compiled in at build time.
struct BuildConfig
{
    // KIVO_API_URL, without a trailing slash.
    static QString apiUrl();
    // KIVO_SITE_URL: the service's public web site.
    static QString siteUrl();
};

} // namespace kivo
