#pragma once

// A top-level window that times its frames: from start() until the end of the first frame that
// painted what is asked for (anything in the window, or a widget of one class and what lies in it).
// The frame ends when the window has been painted and sent to the screen; work the program leaves for
// after that frame (pictures decoded for later, say) is not counted, as it does not delay the frame.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <functional>

namespace kivo::bench {

class FrameClock : public QWidget
{
public:
    // Which painted widget counts; every widget of the window when empty.
    using Wanted = std::function<bool(const QWidget *)>;

    FrameClock() { qApp->installEventFilter(&m_watch); }
    ~FrameClock() override { qApp->removeEventFilter(&m_watch); }

    void start(Wanted wanted = {})
    {
        m_wanted = std::move(wanted);
        m_seen = false;
        m_done = false;
        m_clock.start();
    }
    // Seconds from start() to the end of the wanted frame, waiting for it.
    double wait()
    {
        while (!m_done) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // Painted outside an expose or update request (a synchronous repaint): done by now.
            if (m_seen && !m_done) {
                m_end = m_clock.nsecsElapsed();
                m_done = true;
            }
            // Never waits for ever: a frame that does not come is reported and timed as it stands.
            if (!m_done && m_clock.elapsed() > 5000) {
                std::fprintf(stderr, "no wanted frame within 5 s (painted: %s)\n", m_seen ? "yes" : "no");
                m_end = m_clock.nsecsElapsed();
                m_done = true;
            }
        }
        return double(m_end) / 1e9;
    }

private:
    struct Watch : QObject
    {
        FrameClock *clock;
        bool nested = false;
        explicit Watch(FrameClock *c) : clock(c) { }
        bool eventFilter(QObject *o, QEvent *e) override
        {
            FrameClock &c = *clock;
            if (e->type() == QEvent::Paint && o->isWidgetType()) {
                auto *w = static_cast<QWidget *>(o);
                if (w->window() == &c && !c.m_done && (!c.m_wanted || c.m_wanted(w)))
                    c.m_seen = true;
                return false;
            }
            // A frame is painted and flushed while the window handles an expose or an update request:
            // handled here first, the clock reads the time once it returns.
            const bool frame = e->type() == QEvent::Expose || e->type() == QEvent::UpdateRequest;
            if (!frame || nested || c.m_done || (o != c.windowHandle() && o != &c))
                return false;
            nested = true;
            QCoreApplication::sendEvent(o, e);
            nested = false;
            if (c.m_seen) {
                c.m_end = c.m_clock.nsecsElapsed();
                c.m_done = true;
            }
            return true;
        }
    } m_watch { this };
    Wanted m_wanted;
    QElapsedTimer m_clock;
    qint64 m_end = 0;
    bool m_seen = false;
    bool m_done = false;
};

} // namespace kivo::bench
