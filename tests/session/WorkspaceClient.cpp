// workspace_client API_URL: the client as main.cpp starts it, against the service at API_URL and
// with a session token kept in memory, so that an Xvfb check can sign in and reach the workspace
// window. Prints a line each time what the window shows changes:
//   "window WxH tabs X,Y WxH|- rail X,Y WxH|-"
// with the phone shell's quick tabs and the desktop shell's rail as far as they are shown inside
// the window (their bounds in the window, "-" when not on screen).
#include "app/ItemCounts.h"
#include "app/ItemReloads.h"
#include "app/ItemScreens.h"
#include "app/KivoApp.h"
#include "app/Startup.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "features/auth/application/AuthController.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"

#include <QApplication>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// Where the named widget is shown inside the window, or "-".
QString shownIn(const QWidget &window, const char *name)
{
    for (const QWidget *w : window.findChildren<QWidget *>(QString::fromLatin1(name))) {
        if (!w->isVisible())
            continue;
        const QRect r(w->mapTo(&window, QPoint(0, 0)), w->size());
        if (!r.isEmpty() && window.rect().contains(r))
            return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    return QStringLiteral("-");
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("KivoBot"));
    app.setApplicationDisplayName(QStringLiteral("KIVO BOT"));
    if (argc != 2) {
        std::fprintf(stderr, "workspace_client API_URL\n");
        return 2;
    }
    QLocale::setDefault(QLocale(QLocale::Spanish));
    kivo::installItemScreens();
    kivo::installItemReloads();
    kivo::installItemCounts();

    std::vector<kivo::Override> overrides = kivo::startupOverrides(false, nullptr, nullptr);
    overrides.push_back(kivo::overrideWithValue(kivo::apiClientProvider,
        std::make_shared<kivo::ApiClient>(std::make_shared<QNetworkAccessManager>(), QString::fromLocal8Bit(argv[1]))));
    overrides.push_back(kivo::overrideWithValue(kivo::tokenStoreProvider,
        std::shared_ptr<kivo::TokenStore>(std::make_shared<kivo::MemoryTokenStore>())));
    auto container = std::make_unique<kivo::ProviderContainer>(std::move(overrides));
    (void)container->read(kivo::authControllerProvider);
    auto window = std::make_unique<kivo::KivoApp>(*container);
    kivo::showWhenSessionKnown(*container, window.get());

    QString last;
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        const QString now = QStringLiteral("window %1x%2 tabs %3 rail %4")
                                .arg(window->width())
                                .arg(window->height())
                                .arg(shownIn(*window, "mobileBottomBar"), shownIn(*window, "navRail"));
        if (now == last)
            return;
        last = now;
        std::printf("%s\n", qPrintable(now));
        std::fflush(stdout);
    });
    report.start(100);
    const int code = app.exec();
    window.reset();
    container.reset();
    return code;
}
