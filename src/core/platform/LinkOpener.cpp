#include "core/platform/LinkOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace kivo {

namespace {
// Links come from the service: only what a browser or a mail program opens. Other schemes (file:,
// smb:, and those that start local programs) are refused.
bool isOpenableScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || scheme == QLatin1String("mailto");
}
} // namespace

QCoro::Task<bool> SystemLinkOpener::open(QString url) const
{
    const QUrl parsed(url, QUrl::TolerantMode);
    // A relative reference would be taken as a local file; the system has no default way for it.
    if (url.isEmpty() || !parsed.isValid() || parsed.isRelative())
        co_return false;
    // QUrl keeps schemes in lower case.
    if (!isOpenableScheme(parsed.scheme()))
        co_return false;
    co_return QDesktopServices::openUrl(parsed);
}

const Provider<std::shared_ptr<const LinkOpener>> linkOpenerProvider(
    Keep::Kept, "linkOpenerProvider", [](Ref &) { return std::make_shared<const SystemLinkOpener>(); });

} // namespace kivo
