#pragma once

#include <QtGlobal>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace kivo {

class RepeatableTimer;
class Scheduler;

// Ticked by the frame driver while registered.
class FrameClient
{
public:
    virtual ~FrameClient() = default;
    virtual void onFrame() = 0;
    // When this client wants its next frame, given the driver's regular one (`cadence`): by
    // default that one; earlier for an end that falls between frames, later for a client that
    // knows nothing will change on screen before then.
    virtual std::chrono::milliseconds nextFrame(std::chrono::milliseconds cadence) const { return cadence; }
};

// The animation clock: one timer for every running animation, about 60 frames a second on the
// scheduler's monotonic clock, armed only while some client is registered. The timer falls when
// the first client wants its next frame: early for an end between two frames (a finished
// animation is never a frame late), later while every client waits (a slow float at rest).
class FrameDriver
{
public:
    static constexpr std::chrono::milliseconds interval { 16 };

    explicit FrameDriver(Scheduler &scheduler);
    ~FrameDriver();
    FrameDriver(const FrameDriver &) = delete;
    FrameDriver &operator=(const FrameDriver &) = delete;

    Scheduler &scheduler() const { return m_scheduler; }
    std::chrono::milliseconds now() const;

    // Adding twice or removing an unknown client does nothing. Clients may add and remove clients
    // (themselves too) from onFrame.
    void add(FrameClient *client);
    void remove(FrameClient *client);
    // A client's next frame changed: the timer is armed again.
    void nextFrameChanged();

    int clientCount() const { return int(m_clients.size()); }
    bool isRunning() const { return m_armed; }
    // Frames ticked so far (tests, benchmarks).
    quint64 frameCount() const { return m_frames; }

private:
    void tick();
    void arm();

    Scheduler &m_scheduler;
    std::unique_ptr<RepeatableTimer> m_timer;
    std::vector<FrameClient *> m_clients;
    bool m_armed = false;
    bool m_ticking = false;
    std::chrono::milliseconds m_due { 0 };
    std::chrono::milliseconds m_last { 0 };
    bool m_hasLast = false;
    quint64 m_frames = 0;
};

} // namespace kivo
