#pragma once

#include "core/async/Scheduler.h"
#include "core/state/ProviderContainer.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <set>

namespace kivo {

// The assistant's one poller: every 30 seconds, and at once on start, it asks for the user's tasks,
// the upcoming meetings, the unread count and the pending service notifications, and turns what is
// new into notices. Checks may overlap (each request may take up to 10 s); each source numbers its
// requests and drops an answer older than one it already applied, so nothing rolls back and nothing
// is announced twice.
class NoticeWatcher final : public std::enable_shared_from_this<NoticeWatcher>
{
public:
    explicit NoticeWatcher(Ref ref);
    ~NoticeWatcher();

    void start(bool work, bool messages);
    // One pass over the sources; never fails.
    QCoro::Task<> check();
    void stop();

    bool running() const { return m_timer.isActive(); }
    bool work() const { return m_work; }
    bool messages() const { return m_messages; }
    // Passes that have run to their end (all steps done, or stopped by the release).
    int checksCompleted() const { return m_checksCompleted; }

private:
    // The request numbers of one source.
    struct Sequence
    {
        quint64 issued = 0;
        quint64 applied = 0;
        quint64 next() { return ++issued; }
        // Whether an answer to request n may still be applied (and marks it applied).
        bool accept(quint64 n)
        {
            if (n < applied)
                return false;
            applied = n;
            return true;
        }
    };

    void arm();
    bool alive() const { return m_ref.mounted(); }
    QCoro::Task<> tasksStep();
    QCoro::Task<> meetingsStep();
    QCoro::Task<> messagesStep();
    QCoro::Task<> notificationsStep();

    Ref m_ref;
    TimerHandle m_timer;
    std::optional<std::set<QString>> m_taskIds;
    std::optional<std::set<QString>> m_meetingIds;
    std::set<QString> m_seenNotifications;
    std::optional<qint64> m_lastUnread;
    bool m_work = true;
    bool m_messages = true;
    int m_checksCompleted = 0;
    Sequence m_tasksSeq, m_meetingsSeq, m_messagesSeq, m_notificationsSeq;
};

// Released when neither the floating assistant nor the notice layer watches it; its timer stops
// then, and a later watcher starts from fresh baselines.
extern const Provider<std::shared_ptr<NoticeWatcher>> noticeWatcherProvider;

} // namespace kivo
