#pragma once

#include "core/async/Scheduler.h"

#include <vector>

namespace kivo {

// A scheduler whose time moves only when advance() is called. Timers run on the monotonic clock, as
// Qt's do, and fire in due order, ties in the order they were set; timers set while advancing fire
// in the same call when they fall due.
class ManualScheduler final : public Scheduler
{
public:
    explicit ManualScheduler(QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(9, 0)));

    ~ManualScheduler() override;
    QDateTime now() const override { return m_now; }
    // Moves with advance() only, never with setNow().
    std::chrono::milliseconds monotonic() const override { return m_monotonic; }
    TimerHandle after(std::chrono::milliseconds delay, QObject *context, std::function<void()> fn) override;
    std::unique_ptr<RepeatableTimer> createTimer(std::function<void()> fn) override;

    void advance(std::chrono::milliseconds by);
    // Moves the wall clock without firing anything (time-of-day tests, a change of the system time).
    void setNow(const QDateTime &moment) { m_now = moment; }
    // Timers still waiting.
    int pendingCount() const;
    // Milliseconds until the next waiting timer, or -1 when none waits.
    qint64 nextDueIn() const;

private:
    struct Entry
    {
        std::chrono::milliseconds due; // on the monotonic clock, as Qt's timers are
        quint64 order;
        QPointer<QObject> context;
        bool hasContext;
        std::shared_ptr<bool> cancelled;
        std::function<void()> fn;
    };
    void moveTo(std::chrono::milliseconds moment);

    QDateTime m_now;
    std::chrono::milliseconds m_monotonic { 0 };
    quint64 m_order = 0;
    std::vector<Entry> m_entries;
};

} // namespace kivo
