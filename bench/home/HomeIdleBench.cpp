// bench_home_idle [--seconds N] [--limit RATIO] [--share-limit PERCENT] [--hour H] [--xserver PID]
// [--only overview|desktop]: the 1200 × 800 signed-in window left alone after its entrance, with the
// business overview and with the desktop home, against a window of the same size holding only the
// same MascotActor, in the same run. Prints each one's share of one core and exits 1 when a home
// takes more than RATIO (1.25 by default) times its mascot alone, or more than PERCENT of one core (no
// limit by default; bench/home/run passes one). The clock reads hour H (15 by default: the
// afternoon's face, whose motion loops) so that every run shows the same faces. The assistant's
// greeting over the window is sent away first: it comes and goes on its own and is no part of the
// resting page. Offscreen unless QT_QPA_PLATFORM says otherwise; under an X server, --xserver counts
// that server's CPU time in. Beside the shares it prints the frames of the mascot in that time, and
// under callgrind (bench/home/count) it counts only that time, one dump per window.

#include "app/ItemCounts.h"
#include "app/ItemReloads.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/async/Scheduler.h"
#include "core/state/ProviderContainer.h"
#include "core/theme/AppTheme.h"
#include "features/assistant/application/AssistantController.h"
#include "features/business/data/BusinessProviders.h"
#include "features/companion/domain/TimeOfDay.h"
#include "features/companion/presentation/KivoMascot.h"
#include "features/companion/presentation/MascotActor.h"
#include "features/home/presentation/HomeScreen.h"
#include "features/home/presentation/HomeScreens.h"
#include "features/meetings/application/MeetingsController.h"
#include "features/messages/application/ThreadController.h"
#include "features/session/application/ClientKind.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"
#include "features/tasks/application/TasksController.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/resource.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <functional>
#include <memory>

using namespace kivo;

namespace {

// The real timers, with a clock that starts at the given local hour today.
class ClockAt final : public Scheduler
{
public:
    explicit ClockAt(int hour)
        : m_start(QDateTime(QDate::currentDate(), QTime(hour, 0))), m_started(m_real.monotonic())
    {
    }
    QDateTime now() const override { return m_start.addMSecs((m_real.monotonic() - m_started).count()); }
    std::chrono::milliseconds monotonic() const override { return m_real.monotonic(); }
    TimerHandle after(std::chrono::milliseconds delay, QObject *context, std::function<void()> fn) override
    {
        return m_real.after(delay, context, std::move(fn));
    }
    std::unique_ptr<RepeatableTimer> createTimer(std::function<void()> fn) override
    {
        return m_real.createTimer(std::move(fn));
    }

private:
    RealScheduler m_real;
    QDateTime m_start;
    std::chrono::milliseconds m_started;
};

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void wait(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

Account account(const char *name, const char *role, QStringList permissions)
{
    Account a;
    a.id = QStringLiteral("bench");
    a.displayName = QString::fromUtf8(name);
    a.role = QString::fromLatin1(role);
    a.experience = QStringLiteral("owner");
    const QStringList sections { "home", "chat", "tasks", "calendar", "business", "team", "more", "settings" };
    a.sections = QSet<QString>(sections.begin(), sections.end());
    a.permissions = QSet<QString>(permissions.begin(), permissions.end());
    return a;
}

std::unique_ptr<ProviderContainer> container()
{
    auto api = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), QStringLiteral("http://127.0.0.1:9"));
    BusinessSummary business;
    business.salesTotal = 1234.5;
    return std::make_unique<ProviderContainer>(std::vector<Override> {
        overrideWithValue(apiClientProvider, api),
        overrideWithValue(tokenStoreProvider, std::shared_ptr<TokenStore>(std::make_shared<MemoryTokenStore>(QStringLiteral("t")))),
        overrideWithValue(clientKindProvider, QStringLiteral("desktop")),
        overrideWithValue(taskSummaryProvider, TaskSummary { 12, 7, 5, 3, 4 }),
        overrideWithValue(meetingSummaryProvider, MeetingSummary { 4, 1 }),
        overrideWithValue(unreadMessagesProvider, qint64(3)),
        overrideWithValue(businessSummaryProvider, business),
    });
}

// User and system time of another process, from /proc (0 when it cannot be read).
double cpuSecondsOf(long pid)
{
    if (pid <= 0)
        return 0;
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // Fields after the command's closing parenthesis; utime and stime are the 14th and 15th.
    const QList<QByteArray> rest = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (rest.size() < 13)
        return 0;
    return double(rest[11].toULongLong() + rest[12].toULongLong()) / double(sysconf(_SC_CLK_TCK));
}

long xserverPid = 0;

struct Measured
{
    double share = 0; // percent of one core
    int frames = 0; // the mascot's
    double seconds = 1;
};

int mascotFrames(const QWidget &window)
{
    int frames = 0;
    for (const KivoMascot *m : window.findChildren<KivoMascot *>())
        frames += m->paintCount();
    return frames;
}

// The share of one core the window (and the X server, when given) takes over the seconds after warmMs.
Measured measure(const char *name, const std::function<void(QWidget *, ProviderContainer &)> &build, int warmMs,
    int seconds)
{
    auto c = container();
    QWidget window;
    c->attachTo(&window);
    AppTheme::light().applyTo(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    build(&window, *c);
    window.resize(1200, 800);
    window.show();
    wait(100);
    c->notifier(assistantControllerProvider)->welcomeFinished();
    wait(warmMs - 100);
    // Under callgrind (bench/home/count) only the time measured is counted.
    CALLGRIND_ZERO_STATS;
    const int framesBefore = mascotFrames(window);
    const double before = cpuSeconds() + cpuSecondsOf(xserverPid);
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
    QApplication::exec();
    CALLGRIND_DUMP_STATS_AT(name);
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    Measured m;
    m.share = 100.0 * (cpuSeconds() + cpuSecondsOf(xserverPid) - before) / elapsed;
    m.frames = mascotFrames(window) - framesBefore;
    m.seconds = elapsed;
    return m;
}

void printFrames(const char *what, const Measured &m)
{
    std::printf("  %-20s %4d frames of its mascot, %4.1f a second\n", what, m.frames, m.frames / m.seconds);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The rail\'s badges and the pulls, as the client installs them at start-up.
    installItemCounts();
    installItemReloads();
    QCommandLineParser parser;
    parser.addOption({ QStringLiteral("seconds"), QStringLiteral("How long each window is left alone."),
        QStringLiteral("N"), QStringLiteral("10") });
    parser.addOption({ QStringLiteral("limit"), QStringLiteral("Highest ratio to the mascot alone."),
        QStringLiteral("RATIO"), QStringLiteral("1.25") });
    parser.addOption({ QStringLiteral("share-limit"), QStringLiteral("Highest share of one core of a home, in percent."),
        QStringLiteral("PERCENT"), QStringLiteral("100") });
    parser.addOption({ QStringLiteral("hour"), QStringLiteral("The local hour the clock reads."),
        QStringLiteral("H"), QStringLiteral("15") });
    parser.addOption({ QStringLiteral("xserver"), QStringLiteral("Process id of the X server, counted in."),
        QStringLiteral("PID"), QStringLiteral("0") });
    parser.addOption({ QStringLiteral("only"), QStringLiteral("Measures only the home named (overview or desktop)."),
        QStringLiteral("NAME") });
    parser.process(app);
    const QString only = parser.value(QStringLiteral("only"));
    xserverPid = parser.value(QStringLiteral("xserver")).toLong();
    ClockAt clock(parser.value(QStringLiteral("hour")).toInt());
    ScopedScheduler scheduled(clock);
    const int seconds = parser.value(QStringLiteral("seconds")).toInt();
    const double limit = parser.value(QStringLiteral("limit")).toDouble();
    const double shareLimit = parser.value(QStringLiteral("share-limit")).toDouble();
    installHomeScreens();
    const MascotExpression face = timeOfDayExpression(Scheduler::current().now());

    struct Pair
    {
        const char *name;
        Account account;
        double mascotSize;
    };
    const Pair pairs[] = {
        { "overview (business owner)", account("Ana Torres", "owner", { "work.assigned", "business.manage", "team.view", "reports.view" }), 180 },
        { "desktop home (owner)", account("Olga Ruiz", "owner", { "work.assigned", "team.view", "reports.view" }), 190 },
    };
    bool ok = true;
    for (const Pair &p : pairs) {
        if (!only.isEmpty() && !QString::fromLatin1(p.name).contains(only))
            continue;
        const Measured alone = measure("alone", [&](QWidget *w, ProviderContainer &) {
            w->layout()->addWidget(new MascotActor(face, p.mascotSize, w));
        }, 4000, seconds);
        const Measured home = measure("home", [&](QWidget *w, ProviderContainer &c) {
            w->layout()->addWidget(new HomeScreen(c, p.account, w));
        }, 4000, seconds);
        const double ratio = alone.share > 0 ? home.share / alone.share : 0;
        std::printf("%-28s %5.2f %% of one core (limit %.2f); MascotActor(%.0f) alone %5.2f %%; ratio %.2f (limit %.2f)\n",
            p.name, home.share, shareLimit, p.mascotSize, alone.share, ratio, limit);
        printFrames("its mascot alone:", alone);
        printFrames("the home:", home);
        std::fflush(stdout);
        ok = ok && ratio <= limit && home.share <= shareLimit;
    }
    return ok ? 0 : 1;
}
