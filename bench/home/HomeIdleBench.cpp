// bench_home_idle [--seconds N] [--limit RATIO] [--share-limit PERCENT] [--hour H] [--xserver PID]
// [--only overview|desktop]: the 1200 × 800 signed-in window left alone after its entrance, with the
// business overview and with the desktop home, against a window of the same size holding only the
// same MascotActor, in the same run. Prints each one's share of one core and exits 1 when a home
// takes more than RATIO (1.25 by default) times its mascot alone, or more than PERCENT of one core (no
// limit by default; bench/home/run passes one). The clock reads hour H (15 by default: the
// afternoon's face, whose motion loops) so that every run shows the same faces. The assistant's
// greeting over the window is sent away first: it comes and goes on its own and is no part of the
// resting page. Offscreen unless QT_QPA_PLATFORM says otherwise; under an X server, --xserver counts
// that server's CPU time in. Beside the shares it prints the mascot's frames and the instructions
// retired per second by the window and by the X server (where the system lets it count them):
// figures that a busy machine hardly moves.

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
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTimer>
#include <QVBoxLayout>

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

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

// Instructions retired, user and kernel, by every thread a process has when counting starts.
class Instructions
{
public:
    explicit Instructions(long pid)
    {
        if (pid <= 0)
            return;
        const QString dir = QStringLiteral("/proc/%1/task").arg(pid);
        for (const QString &task : QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            perf_event_attr attr {};
            attr.size = sizeof attr;
            attr.type = PERF_TYPE_HARDWARE;
            attr.config = PERF_COUNT_HW_INSTRUCTIONS;
            const long fd = syscall(SYS_perf_event_open, &attr, task.toLong(), -1, -1, 0);
            if (fd < 0) {
                close();
                return;
            }
            m_fds.push_back(int(fd));
        }
    }
    ~Instructions() { close(); }
    bool counts() const { return !m_fds.empty(); }
    double read() const
    {
        double total = 0;
        for (int fd : m_fds) {
            unsigned long long n = 0;
            if (::read(fd, &n, sizeof n) == sizeof n)
                total += double(n);
        }
        return total;
    }

private:
    void close()
    {
        for (int fd : m_fds)
            ::close(fd);
        m_fds.clear();
    }
    std::vector<int> m_fds;
};

struct Measured
{
    double share = 0; // percent of one core
    double frames = 0; // the mascot's, per second
    double ownInstructions = -1; // per second; -1 when not counted
    double xInstructions = -1;
};

int mascotFrames(const QWidget &window)
{
    int frames = 0;
    for (const KivoMascot *m : window.findChildren<KivoMascot *>())
        frames += m->paintCount();
    return frames;
}

// The share of one core the window (and the X server, when given) takes over the seconds after warmMs.
Measured measure(const std::function<void(QWidget *, ProviderContainer &)> &build, int warmMs, int seconds)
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
    Instructions own(getpid());
    Instructions x(xserverPid);
    const int framesBefore = mascotFrames(window);
    const double before = cpuSeconds() + cpuSecondsOf(xserverPid);
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
    QApplication::exec();
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    Measured m;
    m.share = 100.0 * (cpuSeconds() + cpuSecondsOf(xserverPid) - before) / elapsed;
    m.frames = (mascotFrames(window) - framesBefore) / elapsed;
    if (own.counts())
        m.ownInstructions = own.read() / elapsed;
    if (x.counts())
        m.xInstructions = x.read() / elapsed;
    return m;
}

void printCounts(const char *what, const Measured &m)
{
    std::printf("  %-26s %5.1f frames/s", what, m.frames);
    if (m.ownInstructions >= 0)
        std::printf("; %6.2f M instructions/s", m.ownInstructions / 1e6);
    if (m.xInstructions >= 0)
        std::printf(" + X server %6.2f M/s", m.xInstructions / 1e6);
    if (m.frames > 0 && m.ownInstructions >= 0)
        std::printf("; per frame %4.0f k + %4.0f k", m.ownInstructions / m.frames / 1e3,
            std::max(0.0, m.xInstructions) / m.frames / 1e3);
    std::printf("\n");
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
        const Measured alone = measure([&](QWidget *w, ProviderContainer &) {
            w->layout()->addWidget(new MascotActor(face, p.mascotSize, w));
        }, 4000, seconds);
        const Measured home = measure([&](QWidget *w, ProviderContainer &c) {
            w->layout()->addWidget(new HomeScreen(c, p.account, w));
        }, 4000, seconds);
        const double ratio = alone.share > 0 ? home.share / alone.share : 0;
        std::printf("%-28s %5.2f %% of one core (limit %.2f); MascotActor(%.0f) alone %5.2f %%; ratio %.2f (limit %.2f)\n",
            p.name, home.share, shareLimit, p.mascotSize, alone.share, ratio, limit);
        printCounts("the home:", home);
        printCounts("its mascot alone:", alone);
        std::fflush(stdout);
        ok = ok && ratio <= limit && home.share <= shareLimit;
    }
    return ok ? 0 : 1;
}
