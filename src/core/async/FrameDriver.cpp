/*
 * Runs the registered clients from one single-shot timer that is armed again after each frame.
 * Adding a client or changing its wish arms the timer at once, except during a frame, when tick()
 * does it at the end for whoever is left. m_armed and m_due describe the pending shot; m_last
 * anchors the cadence.
 */
#include "core/async/FrameDriver.h"

#include "core/async/Scheduler.h"

#include <algorithm>

namespace kivo {

using std::chrono::milliseconds;

FrameDriver::FrameDriver(Scheduler &scheduler)
    : m_scheduler(scheduler), m_timer(scheduler.createTimer([this] { tick(); }))
{ }

FrameDriver::~FrameDriver() = default;

milliseconds FrameDriver::now() const
{
    return m_scheduler.monotonic();
}

void FrameDriver::add(FrameClient *client)
{
    if (std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end())
        return;
    m_clients.push_back(client);
    if (!m_ticking)
        arm();
}

void FrameDriver::remove(FrameClient *client)
{
    const auto it = std::find(m_clients.begin(), m_clients.end(), client);
    if (it == m_clients.end())
        return;
    m_clients.erase(it);
    if (m_clients.empty() && !m_ticking) {
        m_timer->stop();
        m_armed = false;
        m_hasLast = false;
    }
}

void FrameDriver::nextFrameChanged()
{
    if (!m_ticking && !m_clients.empty()) {
        // Forgets the pending shot, as arm() would otherwise keep it when the new one is later.
        m_armed = false;
        arm();
    }
}

void FrameDriver::arm()
{
    // With the last frame at 100 ms the next is due at 116; if it is already 130, at 131, so
    // missed frames are skipped, not made up.
    const milliseconds t = now();
    // Frames keep their cadence from the last one; an idle driver starts a full interval from now.
    const milliseconds cadence = m_hasLast ? std::max(m_last + interval, t + milliseconds(1)) : t + interval;
    milliseconds due = milliseconds::max();
    for (const FrameClient *c : m_clients)
        due = std::min(due, std::max(c->nextFrame(cadence), t + milliseconds(1)));
    if (m_armed && due >= m_due)
        return;
    m_due = due;
    m_armed = true;
    m_timer->start(due - t);
}

void FrameDriver::tick()
{
    m_armed = false;
    m_last = now();
    m_hasLast = true;
    ++m_frames;
    m_ticking = true;
    // A copy, since onFrame() may add or remove clients and so invalidate iterators.
    const std::vector<FrameClient *> clients = m_clients;
    for (FrameClient *c : clients) {
        // One that went during this frame gets no more.
        if (std::find(m_clients.begin(), m_clients.end(), c) != m_clients.end())
            c->onFrame();
    }
    m_ticking = false;
    if (m_clients.empty())
        m_hasLast = false;
    else
        arm();
}

} // namespace kivo
