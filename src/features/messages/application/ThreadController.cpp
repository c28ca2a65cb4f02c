/*
 * Keeps one person's message thread loaded, by a first load, a poll and a reload after each send.
 * build() starts the first load, whose end arms a one-shot timer; a tick runs poll(), which arms
 * the next tick when it has finished. Loads from a poll and from a send can overlap, so each takes
 * a ticket before it waits and only the newest one writes the state. Running coroutines own the
 * controller, while the timer and the dispose hook hold it weakly and so don't keep it alive.
 */
#include "features/messages/application/ThreadController.h"

#include "core/async/Launch.h"
#include "core/network/ApiClientProvider.h"
#include "core/network/ApiFailure.h"
#include "features/session/data/TokenStoreProvider.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

namespace kivo {

ThreadController::ThreadController(Ref ref, QString personId, Value initial)
    : AsyncController(std::move(ref), std::move(initial)), m_personId(std::move(personId))
{ }

std::shared_ptr<MessagesApi> ThreadController::api() const
{
    return ref().read(messagesApiProvider);
}

bool ThreadController::appVisible() const
{
    return ref().read(appVisibleProvider)();
}

void ThreadController::build()
{
    std::weak_ptr<ThreadController> weak = keepAlive(this);
    // Stops the pending tick on release. The weak pointer matters: a shared one stored in the hook
    // would make the controller own itself through its ref.
    ref().onDispose([weak] {
        if (auto self = weak.lock())
            self->m_tick.cancel();
    });
    launch([self = keepAlive(this)]() -> QCoro::Task<> {
        // Taken before the wait, so order of start decides and not order of arrival: if this load
        // has ticket 1 and a send's reload takes 2, the result of 1 is dropped even when it comes
        // last.
        const quint64 ticket = self->beginLoad();
        try {
            auto messages = co_await self->load();
            if (self->isNewest(ticket))
                self->setState(Value::data(std::move(messages)));
        } catch (...) {
            if (self->isNewest(ticket))
                self->setState(Value::failure(std::current_exception()));
        }
        // The poll starts once the first load has ended.
        if (self->isCurrent())
            self->armTick();
    });
}

// Arms a single tick; the chain goes on only because each path of a current controller arms again,
// here when the app is out of sight or at the end of poll(). A controller no longer current lets
// it end.
void ThreadController::armTick()
{
    std::weak_ptr<ThreadController> weak = keepAlive(this);
    m_tick = Scheduler::current().after(pollInterval, nullptr, [weak] {
        auto self = weak.lock();
        if (!self || !self->isCurrent())
            return;
        // A skipped tick is not made up; the next one loads.
        if (!self->appVisible()) {
            self->armTick();
            return;
        }
        // Failures other than an ApiFailure are not the poll's to drop and go to the
        // unhandled-failure handler.
        launch([self]() { return self->poll(); });
    });
}

QCoro::Task<> ThreadController::poll()
{
    auto self = keepAlive(this);
    std::exception_ptr failure;
    try {
        co_await reload();
    } catch (const ApiFailure &) {
        // The thread stays as it was; a lost session has already ended.
    } catch (...) {
        // Held back rather than thrown at once, so that the tick below is armed first and an
        // unexpected failure doesn't end the polling.
        failure = std::current_exception();
    }
    // One load at a time: the next tick is armed only now.
    if (isCurrent())
        armTick();
    if (failure)
        std::rethrow_exception(failure);
}

// Fetches the history and, when it holds unread messages from the other person, reports them read
// before returning. A failure of either request fails the whole load. The messages are returned as
// fetched, so those just reported still carry read as false.
QCoro::Task<std::vector<ChatMessage>> ThreadController::load()
{
    auto self = keepAlive(this);
    // Read before the first wait: a controller released meanwhile can no longer read providers.
    const std::shared_ptr<MessagesApi> api = this->api();
    auto messages = co_await guard(api->history(m_personId));
    // Own messages don't count: one with mine true and read false sends nothing, while one with
    // both false leads to markRead().
    const bool unread = std::any_of(
        messages.begin(), messages.end(), [](const ChatMessage &m) { return !m.mine && !m.read; });
    if (unread) {
        co_await guard(api->markRead(m_personId));
        // Done after markRead() has ended, so the new counts are asked for once the messages are
        // read. The controller may have been released during the wait, hence the test.
        if (ref().mounted()) {
            ref().invalidate(unreadMessagesProvider);
            ref().invalidate(conversationsProvider);
        }
    }
    co_return messages;
}

// Leaves the state untouched on failure and throws to the caller: poll() drops an ApiFailure,
// afterSend() puts it in the outcome.
QCoro::Task<> ThreadController::reload()
{
    auto self = keepAlive(this);
    const quint64 ticket = beginLoad();
    auto messages = co_await load();
    if (isNewest(ticket))
        setState(Value::data(std::move(messages)));
}

// A failed send throws from the first wait, before any reload. Once the send has succeeded, a
// reload's failure is only recorded in the outcome, so the caller can't mistake a sent message for
// an unsent one.
QCoro::Task<ChangeOutcome<>> ThreadController::afterSend(QCoro::Task<> send)
{
    auto self = keepAlive(this);
    co_await std::move(send);
    ChangeOutcome<> outcome;
    if (!isCurrent())
        co_return outcome; // the thread was closed meanwhile
    try {
        co_await reload();
    } catch (...) {
        outcome.reloadFailure = std::current_exception();
    }
    // Runs even when the reload failed, because the message was sent and the conversations changed
    // with it.
    if (isCurrent())
        ref().invalidate(conversationsProvider);
    co_return outcome;
}

QCoro::Task<ChangeOutcome<>> ThreadController::send(QString text)
{
    return afterSend(api()->send(m_personId, std::move(text)));
}

QCoro::Task<ChangeOutcome<>> ThreadController::sendPhoto(QString fileName, QByteArray bytes)
{
    return afterSend(api()->sendPhoto(m_personId, std::move(fileName), std::move(bytes)));
}

// The provider keeps a function, not an answer, so visibility is worked out afresh at each tick.
const Provider<std::function<bool()>> appVisibleProvider(Keep::Kept, "appVisibleProvider", [](Ref &) {
    return std::function<bool()>([] {
        const Qt::ApplicationState s = QGuiApplication::applicationState();
        if (s == Qt::ApplicationHidden || s == Qt::ApplicationSuspended)
            return false;
        // Desktops report only active or inactive: minimised or hidden shows in the windows.
        const QList<QWindow *> windows = QGuiApplication::topLevelWindows();
        // One visible window that isn't minimised is enough, even when another application has the
        // focus; with no windows at all the answer is false.
        return std::any_of(windows.begin(), windows.end(), [](const QWindow *w) {
            return w->isVisible() && !(w->windowStates() & Qt::WindowMinimized);
        });
    });
});

const Provider<std::shared_ptr<MessagesApi>> messagesApiProvider(
    Keep::Kept, "messagesApiProvider", [](Ref &ref) {
        return std::make_shared<MessagesApi>(ref.watch(apiClientProvider), ref.watch(tokenStoreProvider));
    });

const QueryProvider<std::vector<Conversation>> conversationsProvider(
    Keep::AutoRelease, "conversationsProvider", [](Ref ref) -> QCoro::Task<std::vector<Conversation>> {
        const auto api = ref.read(messagesApiProvider);
        co_return co_await api->conversations();
    });

const QueryProvider<qint64> unreadMessagesProvider(
    Keep::AutoRelease, "unreadMessagesProvider", [](Ref ref) -> QCoro::Task<qint64> {
        const auto api = ref.read(messagesApiProvider);
        co_return co_await api->unread();
    });

const QueryProviderFamily<QByteArray, QString> messagePhotoProvider(
    Keep::AutoRelease, "messagePhotoProvider", [](Ref ref, QString messageId) -> QCoro::Task<QByteArray> {
        const auto api = ref.read(messagesApiProvider);
        co_return co_await api->photo(messageId);
    });

const NotifierProviderFamily<ThreadController, QString> threadControllerProvider(
    Keep::AutoRelease, "threadControllerProvider", [](Ref &ref, const QString &personId) {
        auto controller = std::make_shared<ThreadController>(
            ref, personId, carriedState(ref, threadControllerProvider(personId)));
        // Called once make_shared has returned and not from the constructor, since build() needs a
        // shared pointer to the controller itself.
        controller->build();
        return controller;
    });

} // namespace kivo
