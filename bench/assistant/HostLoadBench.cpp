// The hidden floating assistant's cost on one core: the real host of an employee account, hidden
// after its start, polls the stand-in every 30 s for 60 s (real scheduler, real window), beside an
// empty Qt Widgets window shown over the same 60 s in the same run. The stand-in is a child process,
// so only the client's CPU is counted.
//     bench_host_load [--seconds N] [--port P] [--standin PATH] [--limit PERCENT]
// Exits 1 over PERCENT (0.5: the goal for any window at rest) of a core, or when the window showed.
#include "Await.h"
#include "FakeLaunchService.h"
#include "FakePresenceProbe.h"
#include "FakeSoundPlayer.h"
#include "FakeTrayService.h"

#include "core/json/Json.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/platform/QtNativeWindow.h"
#include "core/platform/TrayService.h"
#include "features/assistant/application/AssistantController.h"
#include "features/assistant/application/NoticeWatcher.h"
#include "features/assistant/application/SoundPlayer.h"
#include "features/assistant/data/MemoryPreferencesStore.h"
#include "features/assistant/presentation/AssistantHost.h"
#include "features/auth/application/AuthController.h"
#include "features/auth/application/FreshSignIn.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/resource.h>

#include <cstdio>

using namespace kivo;
using namespace kivo::test;

namespace {

double cpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A half second more, so that the tick due at the end of the span runs inside it.
void runFor(int seconds)
{
    QTimer::singleShot(seconds * 1000 + 500, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

QString argument(const QStringList &args, const char *name, const QString &fallback)
{
    const int i = int(args.indexOf(QLatin1String(name)));
    return i > 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int seconds = argument(args, "--seconds", QStringLiteral("60")).toInt();
    const QString port = argument(args, "--port", QStringLiteral("8801"));
    const QString standin = argument(args, "--standin", QStringLiteral(KIVO_STANDIN_PATH));
    const double limit = argument(args, "--limit", QStringLiteral("0.5")).toDouble();

    QProcess service;
    service.setProgram(standin);
    service.setArguments({ port });
    service.start();
    QByteArray banner;
    if (!service.waitForStarted(5000) || !spinUntil([&] {
            banner += service.readAllStandardOutput();
            return banner.contains('\n');
        })) {
        std::fprintf(stderr, "bench_host_load: the stand-in did not start on %s\n", qPrintable(port));
        return 1;
    }
    const QString base = QStringLiteral("http://127.0.0.1:") + port;
    auto client = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), base);
    PostOptions credentials;
    credentials.body = Json { { "identifier", "carla" }, { "password", "carla-demo-2026" } };
    const Json login = *await(client->post(QStringLiteral("/auth/login"), std::move(credentials)));
    const QString token = QString::fromStdString(login.at("token").get<std::string>());
    const Account account = Account::fromJson(login.at("account"));

    // The baseline: an empty window, shown.
    double idle = 0;
    {
        QWidget empty;
        empty.resize(430, 620);
        empty.show();
        const double t = cpuSeconds();
        runFor(seconds);
        idle = cpuSeconds() - t;
    }

    auto tray = std::make_shared<FakeTrayService>();
    ProviderContainer container({
        overrideWithValue(apiClientProvider, client),
        overrideWithValue(tokenStoreProvider, std::shared_ptr<TokenStore>(std::make_shared<MemoryTokenStore>(token))),
        overrideWithValue(preferencesStoreProvider, std::shared_ptr<PreferencesStore>(std::make_shared<MemoryPreferencesStore>())),
        overrideWithValue(freshSignInProvider, std::make_shared<FreshSignIn>()),
        overrideWithValue(presenceProbeProvider, std::shared_ptr<PresenceProbe>(std::make_shared<FakePresenceProbe>())),
        overrideWithValue(soundPlayerProvider, std::shared_ptr<SoundPlayer>(std::make_shared<FakeSoundPlayer>())),
        overrideWithValue(launchServiceProvider, std::shared_ptr<LaunchService>(std::make_shared<FakeLaunchService>())),
        overrideWithValue(trayServiceProvider, std::shared_ptr<TrayService>(tray)),
        overrideWith(authControllerProvider, [](Ref &ref) { return std::make_shared<AuthController>(ref); }),
    });
    QWidget window;
    window.setAttribute(Qt::WA_TranslucentBackground);
    QtNativeWindowService::markMainWindow(&window);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto *host = new AssistantHost(container, account, &window);
    column->addWidget(host);
    // Started, its first check answered, then hidden as after the welcome.
    if (!spinUntil([&] { return host->started(); })) {
        std::fprintf(stderr, "bench_host_load: the host did not start\n");
        return 1;
    }
    auto watcher = container.read(noticeWatcherProvider);
    spinUntil([&] { return watcher->checksCompleted() > 0; });
    // The account's waiting notices were announced by the first check: seen, they leave it hidden.
    auto assistant = container.notifier(assistantControllerProvider);
    assistant->welcomeFinished();
    while (!assistant->state().queue.empty())
        assistant->noticeFinished();
    spinUntil([&] { return !window.isVisible(); }, 2000);
    const int before = watcher->checksCompleted();

    const double t = cpuSeconds();
    runFor(seconds);
    const double busy = cpuSeconds() - t;
    const int checks = watcher->checksCompleted() - before;
    const bool hidden = !window.isVisible() && assistant->state().stage == AssistantStage::hidden;

    std::printf("empty window: %.3f s CPU over %d s (%.3f %% of a core)\n", idle, seconds, 100.0 * idle / seconds);
    std::printf("hidden assistant, %d checks: %.3f s CPU over %d s (%.3f %% of a core)%s\n", checks, busy, seconds,
        100.0 * busy / seconds, hidden ? "" : " (the window was shown!)");
    std::printf("limit: %.3g %% of a core\n", limit);
    service.kill();
    service.waitForFinished(5000);
    return 100.0 * busy / seconds <= limit && hidden ? 0 : 1;
}
