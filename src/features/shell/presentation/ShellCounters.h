#pragma once

#include "core/kit/ContainerLink.h"
#include "core/state/AsyncValue.h"

#include <QtGlobal>

#include <functional>

namespace kivo {

// The numbers of the task summary that the shell shows.
struct TaskCounts
{
    qint64 all = 0;
    qint64 pending = 0;
    qint64 completed = 0;
    qint64 priority = 0;
    qint64 mine = 0;
};

// The numbers of the meeting summary that the shell shows.
struct MeetingCounts
{
    qint64 upcoming = 0;
};

// One counter behind the rail's badges and the panels' counts. The shell knows no feature's
// providers: the app binds each counter to the provider that keeps it (app/ItemCounts.cpp). An
// unbound counter is never watched and has no number to show.
template<typename T>
class ShellCounter
{
public:
    using Follow = std::function<void(const AsyncValue<T> &)>;

    // Follows `provider`, whose state is an AsyncValue, with `convert` turning its value into T.
    template<typename P, typename F>
    void bind(const P &provider, F convert)
    {
        m_read = [&provider, convert](const ContainerLink &link) { return converted(link.read(provider), convert); };
        m_watch = [&provider, convert](ContainerLink &link, Follow fn) {
            link.watch(provider, [fn = std::move(fn), convert](const auto &s) { fn(converted(s, convert)); });
        };
    }
    void unbind()
    {
        m_read = nullptr;
        m_watch = nullptr;
    }

    // Calls fn with every new state until the link goes; does nothing when unbound.
    void watch(ContainerLink &link, Follow fn) const
    {
        if (m_watch)
            m_watch(link, std::move(fn));
    }
    // The state as it stands; a first load (nothing to show) when unbound.
    AsyncValue<T> read(const ContainerLink &link) const
    {
        return m_read ? m_read(link) : AsyncValue<T>::loading();
    }

private:
    template<typename S, typename F>
    static AsyncValue<T> converted(const AsyncValue<S> &s, const F &convert)
    {
        AsyncValue<T> out = AsyncValue<T>::loading();
        if (s.hasValue())
            out = AsyncValue<T>::data(convert(s.value()));
        else if (s.hasError())
            out = AsyncValue<T>::failure(s.error());
        else
            return out;
        return s.isLoading() ? out.reloading() : out;
    }

    std::function<AsyncValue<T>(const ContainerLink &)> m_read;
    std::function<void(ContainerLink &, Follow)> m_watch;
};

// The shell's counters, as the app bound them.
struct ShellCounters
{
    ShellCounter<TaskCounts> tasks;
    ShellCounter<MeetingCounts> meetings;
    ShellCounter<qint64> unread;

    static ShellCounters &bound();
};

// A counter has a number to show: loaded (a reload keeps showing the last one) and not failed.
template<typename T>
bool present(const AsyncValue<T> &s)
{
    return s.hasValue() && !s.hasError();
}

} // namespace kivo
