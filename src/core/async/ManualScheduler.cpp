#include "core/async/ManualScheduler.h"

#include <algorithm>

namespace kivo {

ManualScheduler::ManualScheduler(QDateTime start) : m_now(std::move(start)) { }

TimerHandle ManualScheduler::after(
    std::chrono::milliseconds delay, QObject *context, std::function<void()> fn)
{
    auto cancelled = std::make_shared<bool>(false);
    m_entries.push_back(Entry { m_now.addMSecs(std::max<qint64>(0, delay.count())), m_order++, context,
        context != nullptr, cancelled, std::move(fn) });
    return TimerHandle(cancelled);
}

void ManualScheduler::advance(std::chrono::milliseconds by)
{
    const QDateTime end = m_now.addMSecs(by.count());
    for (;;) {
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
        Entry entry = std::move(*next);
        m_entries.erase(next);
        if (entry.due > m_now)
            m_now = entry.due;
        *entry.cancelled = true;
        entry.fn();
    }
    std::erase_if(m_entries, [](const Entry &e) { return *e.cancelled || (e.hasContext && !e.context); });
    m_now = end;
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
        const qint64 in = m_now.msecsTo(e.due);
        if (best < 0 || in < best)
            best = in;
    }
    return best;
}

} // namespace kivo
