#include "core/platform/LinkOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace kivo {

QCoro::Task<bool> SystemLinkOpener::open(QString url) const
{
    const QUrl parsed(url, QUrl::TolerantMode);
    // A relative reference would be taken as a local file; the system has no default way for it.
    if (url.isEmpty() || !parsed.isValid() || parsed.isRelative())
        co_return false;
    co_return QDesktopServices::openUrl(parsed);
}

const Provider<std::shared_ptr<const LinkOpener>> linkOpenerProvider(
    Keep::Kept, "linkOpenerProvider", [](Ref &) { return std::make_shared<const SystemLinkOpener>(); });

} // namespace kivo
