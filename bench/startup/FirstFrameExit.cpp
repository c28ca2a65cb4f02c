// Preloaded into a program (LD_PRELOAD) to end it right after its first painted frame, so that a
// profiler counts the work from exec to that frame and nothing after it:
//   KIVO_FIRST_FRAME_AT=X,Y,WxH   only a top-level window at exactly that place counts
//   KIVO_FIRST_FRAME_ROWS=N       N rows spread over the window are looked at instead of three
// Without the variable the first painted top-level window counts. Painted means as startup_timer
// sees it: some pixel of three rows across the window is not black on the display. The program
// ends with _exit(0) as soon as such a frame is out; under callgrind the look at the display is
// left out of the count.
//   KIVO_CLOCK_SLOWDOWN=K         the monotonic clocks run K times slower and waits last K times
//                                 longer, so that a program slowed down by a profiler meets its
//                                 time-outs and animation frames as it does at full speed
//   KIVO_EXIT_AFTER_MS=N          the program ends N ms (of its own clock) after the application
//                                 is made instead, whatever it painted; with KIVO_FRAMES_OUT=FILE
//                                 the frames flushed to top-level windows until then are written
//                                 there (one number), so that two counts compare like with like
#include "PaintedWindow.h"

#include <valgrind/callgrind.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <mutex>
#include <poll.h>
#include <unistd.h>

namespace {

long slowdown()
{
    static const long k = [] {
        const char *text = std::getenv("KIVO_CLOCK_SLOWDOWN");
        const long v = text ? std::atol(text) : 1;
        return v > 1 ? v : 1;
    }();
    return k;
}

bool monotonic(clockid_t id)
{
    return id == CLOCK_MONOTONIC || id == CLOCK_MONOTONIC_RAW || id == CLOCK_MONOTONIC_COARSE || id == CLOCK_BOOTTIME;
}

bool shows(QWidget *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return true;
    static const int rows = [] {
        const char *text = std::getenv("KIVO_FIRST_FRAME_ROWS");
        return text ? std::max(3, std::atoi(text)) : 3;
    }();
    return kivo::bench::paintedOnDisplay(
        x11->connection(), xcb_window_t(window->winId()), window->width(), window->height(), 0, rows);
}

class FirstFrame : public QObject
{
public:
    FirstFrame()
    {
        if (const char *after = std::getenv("KIVO_EXIT_AFTER_MS")) {
            m_untilExit = true;
            QTimer::singleShot(std::atoi(after), Qt::PreciseTimer, [this] { end(); });
        }
        if (const char *at = std::getenv("KIVO_FIRST_FRAME_AT")) {
            int x = 0, y = 0, w = 0, h = 0;
            if (std::sscanf(at, "%d,%d,%dx%d", &x, &y, &w, &h) == 4)
                m_where = QRect(x, y, w, h);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_window) {
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && w->isWindow() && (m_where.isNull() || w->geometry() == m_where))
                m_window = w;
            return false;
        }
        // A window's frame is painted and flushed within its expose (to the window) or its update
        // request (to the top-level widget): handled
        // here, so that the program ends as soon as the frame is out and not a turn later.
        const bool frame = (event->type() == QEvent::Expose && watched->isWindowType())
            || (event->type() == QEvent::UpdateRequest && watched->isWidgetType()
                && static_cast<QWidget *>(watched)->isWindow());
        if (frame && !m_inside) {
            m_inside = true;
            watched->event(event);
            m_inside = false;
            if (m_untilExit) {
                ++m_frames;
                return true;
            }
            if (m_window) {
                CALLGRIND_TOGGLE_COLLECT;
                const bool visible = shows(m_window);
                CALLGRIND_TOGGLE_COLLECT;
                if (visible) {
                    std::fflush(nullptr);
                    _exit(0);
                }
                m_window = nullptr;
            }
            return true;
        }
        return false;
    }

private:
    void end() const
    {
        if (const char *file = std::getenv("KIVO_FRAMES_OUT")) {
            if (std::FILE *f = std::fopen(file, "w")) {
                std::fprintf(f, "%d\n", m_frames);
                std::fclose(f);
            }
        }
        std::fflush(nullptr);
        _exit(0);
    }

    bool m_untilExit = false;
    int m_frames = 0;
    QRect m_where;
    QWidget *m_window = nullptr;
    bool m_inside = false;
};

void install()
{
    QCoreApplication::instance()->installEventFilter(new FirstFrame);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)

extern "C" {

int clock_gettime(clockid_t id, struct timespec *ts)
{
    using Real = int (*)(clockid_t, struct timespec *);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "clock_gettime"));
    const int result = real(id, ts);
    const long k = slowdown();
    if (result != 0 || k == 1 || !monotonic(id))
        return result;
    // Time from the first reading on, K times slower.
    static long long start = 0;
    static std::once_flag once;
    const long long now = ts->tv_sec * 1000000000LL + ts->tv_nsec;
    std::call_once(once, [now] { start = now; });
    const long long scaled = start + (now - start) / k;
    ts->tv_sec = time_t(scaled / 1000000000LL);
    ts->tv_nsec = long(scaled % 1000000000LL);
    return result;
}

int poll(struct pollfd *fds, nfds_t count, int timeout)
{
    using Real = int (*)(struct pollfd *, nfds_t, int);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "poll"));
    const long k = slowdown();
    if (timeout > 0 && k > 1)
        timeout = int(std::min<long long>(timeout * (long long)k, 1 << 30));
    return real(fds, count, timeout);
}

} // extern "C"
