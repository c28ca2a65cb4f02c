/*
 * Polls the sources and turns what is new in their answers into assistant notices. start sets the
 * timer and launches a check at once; each tick sets the next one and launches another check,
 * which runs its steps one after the other. A step takes a request number, asks, drops the answer
 * if the provider is gone or a later request was already applied, then updates what it remembers
 * and announces the difference. A failed request ends only its own step.
 */
#include "features/assistant/application/NoticeWatcher.h"

#include "core/async/Launch.h"
#include "features/assistant/application/AssistantController.h"
#include "features/meetings/application/MeetingsController.h"
#include "features/meetings/data/MeetingsApi.h"
#include "features/messages/application/ThreadController.h"
#include "features/messages/data/MessagesApi.h"
#include "features/notifications/data/NotificationsApi.h"
#include "features/tasks/application/TasksController.h"
#include "features/tasks/data/TasksApi.h"

using namespace std::chrono_literals;

namespace kivo {

namespace {
constexpr auto tick = 30s;
} // namespace

NoticeWatcher::NoticeWatcher(Ref ref) : m_ref(std::move(ref)) { }

NoticeWatcher::~NoticeWatcher() = default;

void NoticeWatcher::start(bool work, bool messages)
{
    m_work = work;
    m_messages = messages;
    // A repeated start keeps the running timer, so there is a single chain of ticks, but it still
    // updates both flags and launches an extra check. The watcher must be owned by a shared_ptr,
    // else shared_from_this throws.
    if (!m_timer.isActive())
        arm();
    launch([self = shared_from_this()] { return self->check(); });
}

void NoticeWatcher::arm()
{
    // The watcher owns the timer handle, so a strong capture in the callback could keep the
    // watcher alive through its own timer.
    std::weak_ptr<NoticeWatcher> weak = weak_from_this();
    m_timer = Scheduler::current().after(tick, nullptr, [weak] {
        auto self = weak.lock();
        if (!self || !self->alive())
            return;
        // The next tick is set before the check is launched, so a slow pass does not push it back.
        self->arm();
        launch([self] { return self->check(); });
    });
}

void NoticeWatcher::stop()
{
    // Only later ticks are cancelled; a pass under way goes on until its steps end or find the
    // provider gone.
    m_timer.cancel();
}

QCoro::Task<> NoticeWatcher::check()
{
    // Held for the whole pass; after every wait the pass goes on only while the provider lives.
    auto self = shared_from_this();
    // m_messages counts only while m_work is set. It is read after two waits, so a start call in
    // the meantime already affects this pass.
    if (m_work) {
        co_await tasksStep();
        co_await meetingsStep();
        if (m_messages)
            co_await messagesStep();
    }
    co_await notificationsStep();
    ++m_checksCompleted;
}

QCoro::Task<> NoticeWatcher::tasksStep()
{
    if (!alive())
        co_return;
    std::vector<Task> tasks;
    const quint64 n = m_tasksSeq.next();
    try {
        auto api = m_ref.read(tasksApiProvider);
        tasks = co_await api->list(TaskView::mine);
    } catch (...) {
        // The number of a failed request is never accepted and the baseline stays, so the next
        // good answer still reveals what appeared meanwhile.
        co_return;
    }
    // If requests 1 and 2 overlap and 2 answers first, applied becomes 2 and the late answer 1 is
    // refused, since 1 < 2.
    if (!alive() || !m_tasksSeq.accept(n))
        co_return;
    std::set<QString> ids;
    for (const Task &t : tasks)
        ids.insert(t.id);
    // The whole baseline is replaced before any notice goes out. The first answer finds none and
    // only sets it, so tasks that already exist are not announced. After {a, b}, an answer {b, c}
    // announces c alone; if a returns later, it counts as new again.
    std::optional<std::set<QString>> old = std::exchange(m_taskIds, std::move(ids));
    if (!old)
        co_return;
    for (const Task &t : tasks) {
        if (old->count(t.id))
            continue;
        // This loop has no wait of its own; the tests cover a release caused by the calls inside
        // it, since m_ref is used again after them.
        if (!alive())
            co_return;
        const bool high = t.priority == TaskPriority::high;
        m_ref.container().notifier(assistantControllerProvider)
            ->notify(makeNotice(high ? MascotEvent::warning : MascotEvent::task, t.title,
                         high ? QStringLiteral("Tarea prioritaria") : QStringLiteral("Nueva tarea")),
                high ? KivoSound::urgent : KivoSound::task);
        if (!alive())
            co_return;
        m_ref.invalidate(taskSummaryProvider);
        m_ref.invalidate(tasksControllerProvider(TaskView::mine));
    }
}

QCoro::Task<> NoticeWatcher::meetingsStep()
{
    if (!alive())
        co_return;
    std::vector<Meeting> meetings;
    const quint64 n = m_meetingsSeq.next();
    try {
        auto api = m_ref.read(meetingsApiProvider);
        meetings = co_await api->list(MeetingView::upcoming);
    } catch (...) {
        co_return;
    }
    if (!alive() || !m_meetingsSeq.accept(n))
        co_return;
    std::set<QString> ids;
    for (const Meeting &m : meetings)
        ids.insert(m.id);
    // Compared by id alone, as with tasks: a meeting whose title or time changes under the same id
    // is not announced.
    std::optional<std::set<QString>> old = std::exchange(m_meetingIds, std::move(ids));
    if (!old)
        co_return;
    for (const Meeting &m : meetings) {
        if (old->count(m.id))
            continue;
        if (!alive())
            co_return;
        m_ref.container().notifier(assistantControllerProvider)
            ->notify(makeNotice(MascotEvent::meeting, m.title, QStringLiteral("Nueva reunión")),
                KivoSound::meeting);
        if (!alive())
            co_return;
        m_ref.invalidate(meetingsControllerProvider(MeetingView::upcoming));
    }
}

QCoro::Task<> NoticeWatcher::messagesStep()
{
    if (!alive())
        co_return;
    qint64 unread = 0;
    const quint64 n = m_messagesSeq.next();
    try {
        auto api = m_ref.read(messagesApiProvider);
        unread = co_await api->unread();
    } catch (...) {
        co_return;
    }
    if (!alive() || !m_messagesSeq.accept(n))
        co_return;
    // The count is stored even when it falls. With 5, then 2, then 3, the last answer announces
    // one message, measured from 2 and not from 5.
    const std::optional<qint64> old = std::exchange(m_lastUnread, unread);
    if (!old || unread <= *old)
        co_return;
    const qint64 rise = unread - *old;
    const QString text = rise == 1 ? QStringLiteral("Tienes un mensaje nuevo")
                                   : QStringLiteral("Tienes %1 mensajes nuevos").arg(rise);
    m_ref.container().notifier(assistantControllerProvider)
        ->notify(makeNotice(MascotEvent::message, text), KivoSound::message);
    if (!alive())
        co_return;
    m_ref.invalidate(unreadMessagesProvider);
    m_ref.invalidate(conversationsProvider);
}

QCoro::Task<> NoticeWatcher::notificationsStep()
{
    if (!alive())
        co_return;
    std::vector<ServerNotice> pending;
    const quint64 n = m_notificationsSeq.next();
    try {
        auto api = m_ref.read(notificationsApiProvider);
        pending = co_await api->pending();
    } catch (...) {
        co_return;
    }
    if (!alive() || !m_notificationsSeq.accept(n))
        co_return;
    std::set<QString> inAnswer;
    for (const ServerNotice &s : pending)
        inAnswer.insert(s.id);
    // Ids missing from the answer are forgotten, which keeps the set no larger than the pending
    // list and lets a notification that comes back be announced again. There is no silent first
    // pass here: everything pending at the start is announced.
    std::erase_if(m_seenNotifications, [&](const QString &id) { return !inAnswer.count(id); });
    for (const ServerNotice &s : pending) {
        // The id is marked before the notice goes out, so a duplicate in the same answer is
        // skipped too.
        if (!m_seenNotifications.insert(s.id).second)
            continue;
        if (!alive())
            co_return;
        const MascotEvent event = s.kind == QLatin1String("meeting") ? MascotEvent::meeting : MascotEvent::reminder;
        // Every service notification sounds like a meeting, whatever its kind.
        m_ref.container().notifier(assistantControllerProvider)
            ->notify(makeNotice(event, s.body, s.title, s.id), KivoSound::meeting);
    }
}

const Provider<std::shared_ptr<NoticeWatcher>> noticeWatcherProvider(
    Keep::AutoRelease, "noticeWatcherProvider", [](Ref &ref) {
        // Creating the watcher does not start it; polling begins with the first call of start.
        auto watcher = std::make_shared<NoticeWatcher>(ref);
        std::weak_ptr<NoticeWatcher> weak = watcher;
        ref.onDispose([weak] {
            if (auto w = weak.lock())
                w->stop();
        });
        return watcher;
    });

} // namespace kivo
