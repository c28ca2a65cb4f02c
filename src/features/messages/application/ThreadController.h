#pragma once

#include "core/async/Scheduler.h"
#include "core/state/ProviderContainer.h"
#include "features/messages/data/MessagesApi.h"
#include "features/session/application/AsyncController.h"
#include "features/session/application/ChangeOutcome.h"

#include <functional>
#include <memory>
#include <vector>

namespace kivo {

// One open thread: loads the history, marks incoming messages read, reloads every 8 seconds while
// the application is visible (one load at a time: the next tick is armed when a load ends), and
// sends texts and photos. Only the newest load publishes, so a slow answer never hides a message
// that a later load already showed.
class ThreadController : public AsyncController<std::vector<ChatMessage>>
{
public:
    static constexpr std::chrono::seconds pollInterval { 8 };

    ThreadController(Ref ref, QString personId, Value initial);

    const QString &personId() const { return m_personId; }

    // The text is already trimmed and not empty. A failed send fails; once it went through, the
    // reload's failure, if any, comes back in the outcome.
    QCoro::Task<ChangeOutcome<>> send(QString text);
    QCoro::Task<ChangeOutcome<>> sendPhoto(QString fileName, QByteArray bytes);

    // Starts the poll and then the first load; called once by the provider.
    void build();

private:
    std::shared_ptr<MessagesApi> api() const;
    QCoro::Task<std::vector<ChatMessage>> load();
    // Loads the thread and publishes it unless a newer load overtook it; every failure passes on.
    QCoro::Task<> reload();
    // One tick's load: drops its ApiFailures, then arms the next tick.
    QCoro::Task<> poll();
    QCoro::Task<ChangeOutcome<>> afterSend(QCoro::Task<> send);
    void armTick();
    bool appVisible() const;

    QString m_personId;
    TimerHandle m_tick;
};

// Whether the application counts as visible for the thread poll: false while it is hidden or
// suspended, true otherwise (also while its window merely lost the focus). Tests replace it.
extern const Provider<std::function<bool()>> appVisibleProvider;

extern const Provider<std::shared_ptr<MessagesApi>> messagesApiProvider;
extern const QueryProvider<std::vector<Conversation>> conversationsProvider;
extern const QueryProvider<qint64> unreadMessagesProvider;
extern const QueryProviderFamily<QByteArray, QString> messagePhotoProvider;
extern const NotifierProviderFamily<ThreadController, QString> threadControllerProvider;

} // namespace kivo
