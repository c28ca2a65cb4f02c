// bench_home_idle [--seconds N] [--limit RATIO] [--share-limit PERCENT] [--hour H] [--xserver PID]
// [--only overview|desktop] [--floor N]: the 1200 × 800 signed-in window left alone after its entrance, with the
// business overview and with the desktop home, against a window of the same size holding only the
// same MascotActor, in the same run. Prints each one's share of one core and exits 1 when a home
// takes more than RATIO (1.25 by default) times its mascot alone, or more than PERCENT of one core (no
// limit by default; bench/home/run passes one). The clock reads hour H (15 by default: the
// afternoon's face, whose motion loops) so that every run shows the same faces. The assistant's
// greeting over the window is sent away first: it comes and goes on its own and is no part of the
// resting page. Offscreen unless QT_QPA_PLATFORM says otherwise; under an X server, --xserver counts
// that server's CPU time in. Beside the shares it prints the frames of the mascot in that time, and
// under callgrind (bench/home/count) it counts only that time, one dump per window.
// With --floor N it measures instead the desktop home against its floor (bench/home/floor), N
// alternated pairs, and --limit is the highest ratio of the home's median to the floor's.

#include "app/ItemCounts.h"
#include "app/ItemReloads.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/async/ManualScheduler.h"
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
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <QNetworkAccessManager>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/resource.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <algorithm>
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

// User and system time in a /proc stat file (0 when it cannot be read).
double statCpuSeconds(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // Fields after the command's closing parenthesis; utime and stime are the 14th and 15th.
    const QList<QByteArray> rest = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (rest.size() < 13)
        return 0;
    return double(rest[11].toULongLong() + rest[12].toULongLong()) / double(sysconf(_SC_CLK_TCK));
}

// User and system time of another process.
double cpuSecondsOf(long pid)
{
    return pid <= 0 ? 0 : statCpuSeconds(QStringLiteral("/proc/%1/stat").arg(pid));
}

long xserverPid = 0;

struct Measured
{
    double share = 0; // percent of one core
    double xShare = 0; // the X server's part of it
    int frames = 0; // the mascot's
    double seconds = 1;
    // Voluntary context switches (sleeps woken): the UI thread's, the program's other threads', the
    // X server's.
    qint64 uiWakes = 0;
    qint64 otherWakes = 0;
    qint64 xWakes = 0;
    double uiShare = 0; // the UI thread's part of the program's
};

// User and system time of one thread of this program, from /proc.
double threadCpuSeconds(long tid)
{
    return statCpuSeconds(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
}

qint64 voluntarySwitches(const QString &statusFile)
{
    QFile f(statusFile);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("voluntary_ctxt_switches:"))
            return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return 0;
}

// The voluntary context switches of each thread of a process.
QHash<long, qint64> switchesOf(long pid)
{
    QHash<long, qint64> w;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        w.insert(tid.toLong(), voluntarySwitches(tasks + QLatin1Char('/') + tid + QStringLiteral("/status")));
    return w;
}

// What the main thread and the other threads (those there at both ends: the thread pool's end when
// idle) switched between two readings.
std::pair<qint64, qint64> wakesBetween(long pid, const QHash<long, qint64> &before, const QHash<long, qint64> &after)
{
    std::pair<qint64, qint64> w { 0, 0 };
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.contains(it.key()))
            (it.key() == pid ? w.first : w.second) += it.value() - before.value(it.key());
    }
    return w;
}

// What a home's mascot painted after warmMs, frame by frame, on a clock moved by hand in 16 ms
// frames: when (ms after the window's show), the part repainted and what its rectangle showed then.
struct Recording
{
    struct Shot
    {
        qint64 at;
        QRect part;
        int picture;
    };
    std::vector<Shot> shots;
    std::vector<QPixmap> pictures; // each distinct one once
    QSize size;
};

class PaintParts final : public QObject
{
public:
    QRegion region;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            region |= static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

// A bare widget replaying a recording: at each shot's moment (after the show of its window) it asks
// for a repaint of the shot's part and blits that part of the shot's picture.
class Replay final : public QWidget
{
public:
    Replay(const Recording &recording, const QElapsedTimer &shown, QWidget *parent)
        : QWidget(parent), m_recording(recording), m_shown(shown)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(recording.size);
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { next(); });
        // From the first shot due now on.
        while (m_next + 1 < m_recording.shots.size() && m_recording.shots[m_next + 1].at <= m_shown.elapsed())
            ++m_next;
        m_picture = m_recording.shots.empty() ? 0 : m_recording.shots[m_next].picture;
        ++m_next;
        arm();
    }
    int paintCount() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++m_paints;
        if (m_recording.pictures.empty())
            return;
        QPainter painter(this);
        const QPixmap &picture = m_recording.pictures[size_t(m_picture)];
        for (const QRect &part : event->region())
            painter.drawPixmap(part.topLeft(), picture, part);
    }

private:
    void arm()
    {
        if (m_next < m_recording.shots.size())
            m_timer.start(int(std::max<qint64>(0, m_recording.shots[m_next].at - m_shown.elapsed())));
    }
    void next()
    {
        const Recording::Shot &shot = m_recording.shots[m_next++];
        m_picture = shot.picture;
        update(shot.part);
        arm();
    }

    const Recording &m_recording;
    const QElapsedTimer &m_shown;
    QTimer m_timer;
    size_t m_next = 0;
    int m_picture = 0;
    int m_paints = 0;
};

// The window measured: 1200 x 800 in the light theme, holding what build puts in it, shown.
void showWindow(QWidget &window, ProviderContainer &c, const std::function<void(QWidget *, ProviderContainer &)> &build)
{
    c.attachTo(&window);
    AppTheme::light().applyTo(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    build(&window, c);
    window.resize(1200, 800);
    window.show();
}

Recording record(const std::function<void(QWidget *, ProviderContainer &)> &build, int hour, int warmMs, int ms)
{
    using namespace std::chrono_literals;
    ManualScheduler manual(QDateTime(QDate::currentDate(), QTime(hour, 0)));
    ScopedScheduler scoped(manual);
    auto c = container();
    QWidget window;
    showWindow(window, *c, build);
    QElapsedTimer exposing;
    exposing.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && exposing.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const auto started = manual.monotonic();
    const auto step = [&](std::chrono::milliseconds by) {
        for (auto left = by; left > 0ms; left -= 16ms) {
            manual.advance(std::min(left, 16ms));
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    };
    step(100ms);
    c->notifier(assistantControllerProvider)->welcomeFinished();
    step(std::chrono::milliseconds(warmMs - 100));
    Recording r;
    KivoMascot *mascot = window.findChild<KivoMascot *>();
    if (!mascot)
        return r;
    r.size = mascot->size();
    const QPoint at = mascot->mapTo(&window, QPoint(0, 0));
    PaintParts parts;
    mascot->installEventFilter(&parts);
    QHash<QByteArray, int> known;
    const auto take = [&] {
        const QImage shown = window.screen()
                                 ->grabWindow(window.winId(), at.x(), at.y(), r.size.width(), r.size.height())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        const QByteArray bytes(reinterpret_cast<const char *>(shown.constBits()), shown.sizeInBytes());
        auto found = known.constFind(bytes);
        if (found == known.cend()) {
            found = known.insert(bytes, int(r.pictures.size()));
            r.pictures.push_back(QPixmap::fromImage(shown));
        }
        return *found;
    };
    r.shots.push_back({ 0, QRect(QPoint(0, 0), r.size), take() });
    for (int t = 0; t < ms; t += 16) {
        step(16ms);
        if (parts.region.isEmpty())
            continue;
        r.shots.push_back({ (manual.monotonic() - started).count(), parts.region.boundingRect(), take() });
        parts.region = QRegion();
    }
    return r;
}

void printFrames(const char *what, const Measured &m)
{
    std::printf("  %-20s %4d frames of its mascot, %4.1f a second\n", what, m.frames, m.frames / m.seconds);
}

int mascotFrames(const QWidget &window)
{
    int frames = 0;
    for (const KivoMascot *m : window.findChildren<KivoMascot *>())
        frames += m->paintCount();
    // Replay has no meta-object of its own: findChildren<Replay *> would take every widget.
    for (const QWidget *w : window.findChildren<QWidget *>()) {
        if (const auto *r = dynamic_cast<const Replay *>(w))
            frames += r->paintCount();
    }
    return frames;
}

// Called once the window is at rest, just before the measured time, with the time since its show.
using AtRest = std::function<void(QWidget *window, const QElapsedTimer &shown)>;

// The share of one core the window (and the X server, when given) takes over the seconds after warmMs.
Measured measure(const char *name, const std::function<void(QWidget *, ProviderContainer &)> &build, int warmMs,
    int seconds, const AtRest &atRest = {})
{
    auto c = container();
    QWidget window;
    showWindow(window, *c, build);
    QElapsedTimer shown;
    shown.start();
    wait(100);
    c->notifier(assistantControllerProvider)->welcomeFinished();
    wait(warmMs - 100);
    if (atRest)
        atRest(&window, shown);
    // Under callgrind (bench/home/count) only the time measured is counted.
    CALLGRIND_ZERO_STATS;
    const int framesBefore = mascotFrames(window);
    const double before = cpuSeconds();
    const double uiBefore = threadCpuSeconds(getpid());
    const double xBefore = cpuSecondsOf(xserverPid);
    const auto wakesBefore = switchesOf(getpid());
    const auto xWakesBefore = switchesOf(xserverPid);
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
    QApplication::exec();
    CALLGRIND_DUMP_STATS_AT(name);
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    const auto wakes = wakesBetween(getpid(), wakesBefore, switchesOf(getpid()));
    const auto xWakes = wakesBetween(xserverPid, xWakesBefore, switchesOf(xserverPid));
    Measured m;
    const double x = cpuSecondsOf(xserverPid) - xBefore;
    m.share = 100.0 * (cpuSeconds() - before + x) / elapsed;
    m.xShare = 100.0 * x / elapsed;
    m.uiShare = 100.0 * (threadCpuSeconds(getpid()) - uiBefore) / elapsed;
    m.frames = mascotFrames(window) - framesBefore;
    m.seconds = elapsed;
    m.uiWakes = wakes.first;
    m.otherWakes = wakes.second;
    m.xWakes = xWakes.first + xWakes.second;
    return m;
}

void printMeasured(const char *what, int round, const Measured &m)
{
    const double s = m.seconds;
    std::printf("%-6s round %d: %5.2f %% of one core (UI thread %4.2f %%, X server %4.2f %%), %5.1f frames a second; "
                "wake-ups a second: UI thread %5.1f, other threads %5.1f, X server %5.1f\n",
        what, round, m.share, m.uiShare, m.xShare, m.frames / s, m.uiWakes / s, m.otherWakes / s, m.xWakes / s);
    std::fflush(stdout);
}

// The desktop home at rest against its floor: the same window with its mascot hidden (its place
// kept) and, in the mascot's place, a bare widget repainting the same parts with the same pictures
// at the same moments, recorded first from the home on a clock moved by hand. Alternately, ours
// first in odd rounds.
int floorRuns(const Account &account, int hour, int seconds, int rounds, double limit)
{
    const auto build = [&](QWidget *w, ProviderContainer &c) { w->layout()->addWidget(new HomeScreen(c, account, w)); };
    constexpr int warmMs = 4000;
    const Recording recording = record(build, hour, warmMs, seconds * 1000 + 2000);
    if (recording.shots.size() < 2) {
        std::fprintf(stderr, "bench_home_idle: the mascot painted nothing to replay\n");
        return 2;
    }
    std::printf("recorded %zu frames (%zu distinct pictures) of the %dx%d mascot\n", recording.shots.size() - 1,
        recording.pictures.size(), recording.size.width(), recording.size.height());
    const AtRest replace = [&](QWidget *window, const QElapsedTimer &shown) {
        auto *actor = window->findChild<MascotActor *>();
        if (!actor)
            return;
        const QPoint at = actor->mascot()->mapTo(window, QPoint(0, 0));
        QSizePolicy policy = actor->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        actor->setSizePolicy(policy);
        actor->hide();
        auto *replay = new Replay(recording, shown, window);
        replay->move(at);
        replay->show();
        replay->raise();
    };
    std::vector<double> ours, floor;
    for (int round = 1; round <= rounds; ++round) {
        for (int i = 0; i < 2; ++i) {
            const bool isOurs = (i == 0) == (round % 2 == 1);
            const Measured m = isOurs ? measure("home", build, warmMs, seconds) : measure("floor", build, warmMs, seconds, replace);
            printMeasured(isOurs ? "home" : "floor", round, m);
            (isOurs ? ours : floor).push_back(m.share);
        }
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    const double ratio = median(floor) > 0 ? median(ours) / median(floor) : 0;
    std::printf("median: home %.2f %% (%.2f-%.2f), floor %.2f %% (%.2f-%.2f); ratio %.2f (limit %.2f)\n", median(ours),
        *std::min_element(ours.begin(), ours.end()), *std::max_element(ours.begin(), ours.end()), median(floor),
        *std::min_element(floor.begin(), floor.end()), *std::max_element(floor.begin(), floor.end()), ratio, limit);
    return ratio <= limit ? 0 : 1;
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
    parser.addOption({ QStringLiteral("floor"),
        QStringLiteral("Measures the desktop home against its floor, alternately, N times each."), QStringLiteral("N"),
        QStringLiteral("0") });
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
    if (const int rounds = parser.value(QStringLiteral("floor")).toInt(); rounds > 0)
        return floorRuns(pairs[1].account, parser.value(QStringLiteral("hour")).toInt(), seconds, rounds, limit);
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
