/*
 * Keeps waiting callbacks in an unsorted list and runs them from advance(), which picks the
 * earliest live entry each time and sets the clock to its due moment before the call. Cancelling
 * only sets a flag shared with the handle; such entries, and those whose context is gone, are
 * passed over and swept out at the end of advance().
 */
#include "core/async/ManualScheduler.h"

#include <algorithm>

namespace kivo {

namespace {
class ManualRepeatableTimer final : public RepeatableTimer
{
public:
    ManualRepeatableTimer(ManualScheduler &scheduler, std::function<void()> fn)
        : m_scheduler(scheduler), m_fn(std::move(fn))
    { }
    void start(std::chrono::milliseconds delay) override
    {
        // Assigning the new handle cancels the old one, so arming again leaves only one live
        // callback.
        m_handle = m_scheduler.after(delay, nullptr, [this] { m_fn(); });
    }
    void stop() override { m_handle.cancel(); }

private:
    ManualScheduler &m_scheduler;
    std::function<void()> m_fn;
    TimerHandle m_handle;
};
} // namespace

ManualScheduler::ManualScheduler(QDateTime start) : m_now(std::move(start)) { }

ManualScheduler::~ManualScheduler() = default;

std::unique_ptr<RepeatableTimer> ManualScheduler::createTimer(std::function<void()> fn)
{
    return std::make_unique<ManualRepeatableTimer>(*this, std::move(fn));
}

void ManualScheduler::moveTo(std::chrono::milliseconds moment)
{
    // A callback may call advance() itself; the outer call then must not turn the clock back.
    if (moment <= m_monotonic)
        return;
    m_now = m_now.addMSecs((moment - m_monotonic).count());
    m_monotonic = moment;
}

TimerHandle ManualScheduler::after(
    std::chrono::milliseconds delay, QObject *context, std::function<void()> fn)
{
    auto cancelled = std::make_shared<bool>(false);
    m_entries.push_back(Entry { m_monotonic + std::max(delay, std::chrono::milliseconds(0)), m_order++, context,
        context != nullptr, cancelled, std::move(fn) });
    return TimerHandle(cancelled);
}

void ManualScheduler::advance(std::chrono::milliseconds by)
{
    const std::chrono::milliseconds end = m_monotonic + by;
    for (;;) {
        // Searched afresh each round, as a callback can add or cancel entries. With timers due at
        // 10 and 30, advance(20) from 0 runs the first at 10 and stops at 20.
        auto next = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (*it->cancelled || (it->hasContext && !it->context))
                continue;
            if (it->due > end)
                continue;
            if (next == m_entries.end() || it->due < next->due
                || (it->due == next->due && it->order < next->order))
                next = it;
        }
        if (next == m_entries.end())
            break;
        // Taken out before the call, since fn may push new entries and move the vector's storage.
        Entry entry = std::move(*next);
        m_entries.erase(next);
        moveTo(entry.due);
        *entry.cancelled = true;
        entry.fn();
    }
    std::erase_if(m_entries, [](const Entry &e) { return *e.cancelled || (e.hasContext && !e.context); });
    moveTo(end);
}

int ManualScheduler::pendingCount() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(),
        [](const Entry &e) { return !*e.cancelled && !(e.hasContext && !e.context); }));
}

qint64 ManualScheduler::nextDueIn() const
{
    qint64 best = -1;
    for (const auto &e : m_entries) {
        if (*e.cancelled || (e.hasContext && !e.context))
            continue;
        const qint64 in = (e.due - m_monotonic).count();
        if (best < 0 || in < best)
            best = in;
    }
    return best;
}

} // namespace kivo
