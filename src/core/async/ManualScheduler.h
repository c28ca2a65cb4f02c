#pragma once

#include "core/async/Scheduler.h"

#include <vector>

namespace kivo {

// A scheduler whose time moves only when advance() is called. Timers fire in due order, ties in
// the order they were set; timers set while advancing fire in the same call when they fall due.
class ManualScheduler final : public Scheduler
{
public:
    explicit ManualScheduler(QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(9, 0)));

    QDateTime now() const override { return m_now; }
    TimerHandle after(std::chrono::milliseconds delay, QObject *context, std::function<void()> fn) override;

    void advance(std::chrono::milliseconds by);
    // Moves the clock without firing anything (for time-of-day tests).
    void setNow(const QDateTime &moment) { m_now = moment; }
    // Timers still waiting.
    int pendingCount() const;
    // Milliseconds until the next waiting timer, or -1 when none waits.
    qint64 nextDueIn() const;

private:
    struct Entry
    {
        QDateTime due;
        quint64 order;
        QPointer<QObject> context;
        bool hasContext;
        std::shared_ptr<bool> cancelled;
        std::function<void()> fn;
    };
    QDateTime m_now;
    quint64 m_order = 0;
    std::vector<Entry> m_entries;
};

} // namespace kivo
