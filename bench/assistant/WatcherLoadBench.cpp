// The notice watcher's cost on one core: it polls 200 tasks, 50 meetings and 20 notifications every
// 30 s for 60 s (on the real scheduler), beside an idle event loop over the same 60 s in the same run.
// The service is a child process (this program with --serve), so only the client's CPU is counted.
//     bench_watcher_load [--seconds N] [--limit PERCENT]   prints both figures and the watcher's share
// of a core; exits 1 when the watcher takes more than PERCENT (0.04: 0.031 measured, plus 20 %).
#include "Await.h"
#include "FakeHttpServer.h"
#include "FakeLaunchService.h"
#include "FakePresenceProbe.h"
#include "FakeSoundPlayer.h"

#include "core/json/Json.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "features/assistant/application/AssistantController.h"
#include "features/assistant/application/NoticeWatcher.h"
#include "features/assistant/application/SoundPlayer.h"
#include "features/assistant/data/MemoryPreferencesStore.h"
#include "features/auth/application/AuthController.h"
#include "features/auth/application/FreshSignIn.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

using namespace kivo;
using namespace kivo::test;

namespace {

// Compares the CPU time of two equal spans of one process: first the event loop with the
// assistant's providers in place, then the same loop with the watcher started. The program plays
// two roles. Started with --serve it answers HTTP requests from fixed JSON and prints its address;
// started without it, it launches itself as that service, reads the address from the pipe and
// measures. The order matters: the service must have answered before the client is made, and the
// idle span must end before the watcher starts.
double cpuSeconds()
{
    rusage u {};
    // Counts all threads of this process but not its children, which is why the service can run
    // beside it without showing in the figures.
    getrusage(RUSAGE_SELF, &u);
    // User and system time together. 1 s and 250000 us of user time with 0 s and 500000 us of
    // system time give 1 + 0.75 = 1.75.
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Calls item with 0 to n - 1 and encodes the results as one JSON array; with n = 0 this is an
// empty array.
QByteArray list(int n, const std::function<Json(int)> &item)
{
    Json a = Json::array();
    for (int i = 0; i < n; ++i)
        a.push_back(item(i));
    return encodeJson(a);
}

int serve()
{
    // The answers are encoded once, before the server exists, so each poll receives the same
    // bytes.
    const QByteArray tasks = list(200, [](int i) {
        // Every seventh task from the first on is of high priority, 29 of the 200; none has a due
        // date.
        return Json { { "id", "t-" + std::to_string(i) }, { "title", "Revisar el pedido " + std::to_string(i) },
            { "description", "Comprobar las cantidades con el almacén antes del cierre." },
            { "priority", i % 7 == 0 ? "high" : "medium" }, { "status", "pending" }, { "due_at", nullptr },
            { "assignees", Json::array({ { { "id", "u-1" }, { "display_name", "Lucía Fernández" } } }) },
            { "can_edit", false }, { "can_change_status", true } };
    });
    const QByteArray meetings = list(50, [](int i) {
        const Json p { { "id", "u-2" }, { "display_name", "Mateo García" } };
        return Json { { "id", "m-" + std::to_string(i) }, { "title", "Reunión de equipo " + std::to_string(i) },
            { "description", "" }, { "starts_at", "2026-03-10T10:00:00" }, { "ends_at", nullptr },
            { "modality", "in_person" }, { "location", "Obrador" }, { "status", "scheduled" },
            { "reminder_minutes", 15 }, { "organizer", p }, { "participants", Json::array({ p }) },
            { "my_response", nullptr }, { "can_edit", false } };
    });
    const QByteArray notices = list(20, [](int i) {
        return Json { { "id", "n-" + std::to_string(i) }, { "kind", i % 2 ? "meeting" : "reminder" },
            { "title", "Recordatorio" }, { "body", "Llamar a la gestoría por el alquiler." } };
    });
    // Not deleted here: it has to live as long as the event loop below, which runs until the
    // parent kills the process.
    auto *server = new FakeHttpServer;
    server->on("GET", "/tasks", FakeResponse::json(200, tasks));
    server->on("GET", "/meetings", FakeResponse::json(200, meetings));
    server->on("GET", "/messages/unread", FakeResponse::json(200, R"({"unread":3})"));
    server->on("GET", "/notifications", FakeResponse::json(200, notices));
    std::printf("%s\n", qPrintable(server->baseUrl()));
    // Output to a pipe is held in a buffer, and the loop below does not return to empty it.
    // Without the flush the parent would wait for a line that does not come.
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// A half second more, so that the tick due at the end of the span runs inside it.
void runFor(int seconds)
{
    // The timer is set first and fires once the loop below runs; its exit call is what makes
    // exec() return.
    QTimer::singleShot(seconds * 1000 + 500, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Decided before anything else, so the child neither measures nor starts a child of its own.
    if (args.contains(QStringLiteral("--serve")))
        return serve();
    int seconds = 60;
    // The index must be above 0, which rules out both a missing option (-1) and the program name,
    // and a value must follow; otherwise the default stays.
    if (const int i = int(args.indexOf(QStringLiteral("--seconds"))); i > 0 && i + 1 < args.size())
        seconds = args[i + 1].toInt();
    double limit = 0.04;
    if (const int i = int(args.indexOf(QStringLiteral("--limit"))); i > 0 && i + 1 < args.size())
        limit = args[i + 1].toDouble();

    QProcess service;
    service.setProgram(QCoreApplication::applicationFilePath());
    service.setArguments({ QStringLiteral("--serve") });
    service.start();
    QByteArray url;
    if (!service.waitForStarted(5000) || !spinUntil([&] {
            // The address may arrive in pieces, so the output is collected until the line break
            // shows that it is complete. The break is trimmed off when the client is made.
            url += service.readAllStandardOutput();
            return url.contains('\n');
        })) {
        std::fprintf(stderr, "bench_watcher_load: the service did not start\n");
        return 1;
    }
    auto client = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), QString::fromUtf8(url.trimmed()));
    ProviderContainer container({
        overrideWithValue(apiClientProvider, client),
        overrideWithValue(tokenStoreProvider, std::shared_ptr<TokenStore>(std::make_shared<MemoryTokenStore>(QStringLiteral("tok")))),
        overrideWithValue(preferencesStoreProvider, std::shared_ptr<PreferencesStore>(std::make_shared<MemoryPreferencesStore>())),
        overrideWithValue(freshSignInProvider, std::make_shared<FreshSignIn>()),
        overrideWithValue(presenceProbeProvider, std::shared_ptr<PresenceProbe>(std::make_shared<FakePresenceProbe>())),
        overrideWithValue(soundPlayerProvider, std::shared_ptr<SoundPlayer>(std::make_shared<FakeSoundPlayer>())),
        overrideWithValue(launchServiceProvider, std::shared_ptr<LaunchService>(std::make_shared<FakeLaunchService>())),
        overrideWith(authControllerProvider, [](Ref &ref) { return std::make_shared<AuthController>(ref); }),
    });
    // Watched before the idle span, so the cost of having the assistant's state around falls into
    // both spans.
    auto assistant = container.watch(assistantControllerProvider, [](const AssistantState &) { });

    const double idleStart = cpuSeconds();
    runFor(seconds);
    const double idle = cpuSeconds() - idleStart;

    // Holding this handle keeps the watcher's provider in use until the end of the program.
    auto watching = container.watch(noticeWatcherProvider, [](const auto &) { });
    auto watcher = container.read(noticeWatcherProvider);
    // Read before start(), so the work of starting counts as part of the watcher's cost.
    const double start = cpuSeconds();
    watcher->start(true, true);
    runFor(seconds);
    const double busy = cpuSeconds() - start;
    // Read before the watcher is stopped, so it is the number of checks that the measured time
    // paid for.
    const int checks = watcher->checksCompleted();
    watcher->stop();

    std::printf("idle event loop: %.3f s CPU over %d s (%.3f %% of a core)\n", idle, seconds, 100.0 * idle / seconds);
    std::printf("watcher, %d checks: %.3f s CPU over %d s (%.3f %% of a core)\n", checks, busy, seconds,
        100.0 * busy / seconds);
    std::printf("watcher's share above idle: %.3f %% of a core\n", 100.0 * (busy - idle) / seconds);
    std::printf("limit: %.3g %% of a core\n", limit);
    service.kill();
    service.waitForFinished(5000);
    // The limit is held against the whole busy span, not the share above idle. With 0.021 s busy
    // and 0.006 s idle over 60 s, the share above idle is 0.025 %, but 0.035 % is compared with
    // the limit; at 0.04 the program exits with 0.
    return 100.0 * busy / seconds <= limit ? 0 : 1;
}
