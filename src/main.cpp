#include "app/KivoApp.h"
#include "app/Startup.h"
#include "core/async/Launch.h"
#include "core/platform/HeapTrim.h"
#include "core/platform/LocalTimeZone.h"
#include "core/platform/NativeWindow.h"
#include "core/platform/SingleInstance.h"
#include "core/theme/ThemeModeProvider.h"
#include "core/window/RunnerChannel.h"
#include "core/window/WindowSizer.h"
#include "features/assistant/application/AssistantWindow.h"
#include "features/assistant/data/PreferencesStore.h"
#include "features/auth/application/AuthController.h"
#include "app/ItemCounts.h"
#include "app/ItemReloads.h"
#include "app/ItemScreens.h"
#include "features/session/application/ClientKind.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QThreadPool>
#include <QTranslator>

#include <memory>

namespace {

struct Client
{
    std::unique_ptr<kivo::ProviderContainer> container;
    std::unique_ptr<kivo::KivoApp> app;
};

QCoro::Task<> start(Client &client, bool background)
{
    std::shared_ptr<kivo::PreferencesStore> preferences = co_await kivo::mobilePreferencesStore();
    std::shared_ptr<kivo::ThemeModeStore> themeMode = co_await kivo::mobileThemeModeStore();
    // A phone build would lock a small screen to portrait here; the desktop has no theme-mode store
    // of the phone and so never does.
    client.container = std::make_unique<kivo::ProviderContainer>(
        kivo::startupOverrides(background, std::move(preferences), std::move(themeMode)));
    // The session starts reading the stored token now, while the window is being built.
    (void)client.container->read(kivo::authControllerProvider);
    client.app = std::make_unique<kivo::KivoApp>(*client.container);
    // A normal start maps its first window once the stored token is read (or a short wait is
    // over); a start at login stays hidden until a layout shows it.
    if (!background)
        kivo::showWhenSessionKnown(*client.container, client.app.get());
}

} // namespace

int main(int argc, char *argv[])
{
    kivo::useOneHeap();
    kivo::pinLocalTimeZone();
    kivo::preferX11OnWayland();
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("KivoBot"));
    app.setApplicationDisplayName(QStringLiteral("KIVO BOT"));

    kivo::SingleInstance instance;
    if (!instance.acquire()) {
        // Another client runs for this user: ask it to open, and end.
        kivo::launch([&instance]() -> QCoro::Task<> {
            co_await instance.sendOpen();
            QCoreApplication::exit(0);
        });
        return app.exec();
    }

    // The system's font list is read on another core while the stored token is read and the first
    // view is built: the first text laid out would read it otherwise, on the way to the first frame.
    QThreadPool::globalInstance()->start([] { (void)QFontDatabase::families(); });

    QLocale::setDefault(QLocale(QLocale::Spanish));
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTexts);

    kivo::installItemScreens();
    kivo::installItemReloads();
    kivo::installItemCounts();
    const bool background = kivo::startedInBackground(app.arguments().mid(1));
    Client client;
    // "bare" changes nothing here; "open" brings the window up unless the assistant listens itself.
    kivo::RunnerChannel::setRunnerHandler([](const QString &, const QVariant &) {});
    instance.onOpen([&client] {
        if (kivo::RunnerChannel::callFromRunner(QStringLiteral("open")) || !client.container)
            return;
        // At its layout's bounds, also when no layout has put it anywhere yet.
        std::shared_ptr<kivo::WindowSizer> sizer = client.container->read(kivo::windowSizerProvider);
        kivo::launch([sizer] { return sizer->show(); });
    });
    kivo::launch([&client, background] { return start(client, background); });
    const int code = app.exec();
    client.app.reset();
    client.container.reset();
    return code;
}
