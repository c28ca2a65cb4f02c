/*
 * Awaits the opener found for the context and comes back to the widgets only to report a failure.
 */
#include "features/meetings/application/MeetingLink.h"

#include "core/platform/LinkOpener.h"
#include "core/widgets/SnackBarHost.h"

#include <QPointer>
#include <QWidget>

namespace kivo {

QCoro::Task<> openMeetingLink(QWidget *context, QString url)
{
    // The widget may be destroyed while the opener is awaited, so this guarded pointer is what
    // gets tested and used afterwards, not context.
    QPointer<QWidget> alive(context);
    ProviderContainer *container = ProviderContainer::of(context);
    const std::shared_ptr<const LinkOpener> opener = container
        ? container->read(linkOpenerProvider)
        : std::shared_ptr<const LinkOpener>(std::make_shared<const SystemLinkOpener>());
    const bool opened = co_await opener->open(url);
    if (opened || !alive)
        co_return;
    SnackBarHost *host = SnackBarHost::of(alive);
    host->hideCurrent();
    SnackBarOptions options;
    options.duration = std::chrono::seconds(4);
    host->show(QStringLiteral("No se pudo abrir el enlace de la reunión."), options);
}

} // namespace kivo
