// The assistant's providers: each loads through its client and keeps a failure as its error state;
// a chat change reloads the team-work data in its fixed order.
#include "AssistantDataFixture.h"

#include "core/network/ApiFailure.h"
#include "features/assistant/data/AssistantChatRefresh.h"
#include "features/meetings/application/MeetingsController.h"
#include "features/personal/data/PersonalApi.h"
#include "features/reminders/data/RemindersApi.h"
#include "features/tasks/application/TasksController.h"

#include <vector>

using namespace kivo;
using namespace kivo::test;

namespace {

class Providers : public AssistantDataTest
{ };

// Spins the event loop until the provider leaves its loading state, which happens on a value as
// well as on an error, so the caller has to check which one it got. If the wait gives up, the
// expectation fails but the current state is still returned.
template<typename P>
auto loaded(ProviderContainer &container, const P &provider)
{
    EXPECT_TRUE(spinUntil([&] { return !container.read(provider).isLoading(); }));
    return container.read(provider);
}

TEST_F(Providers, EachQueryLoadsThroughItsClient)
{
    server.on("GET", "/assistant/conversations",
        FakeResponse::json(
            200, R"([{"id":"c-1","title":"Pedidos","last_message_at":"2026-03-01T09:00:00Z"}])"));
    server.on("GET", "/assistant/status", FakeResponse::json(200, R"({"available":false,"reason":"disabled",
        "assistant_enabled":false,"reminders_enabled":true,"can_configure":false})"));
    server.on(
        "GET", "/assistant/notices", FakeResponse::json(200, R"({"commercial_tips":true,"notices":[]})"));
    server.on("GET", "/assistant/plan", FakeResponse::error(503, "server_unavailable", "Sin servicio."));

    // The subscriptions live until the end of the test, so the providers stay watched while they
    // are read repeatedly. The exact request count below relies on that.
    Subscription a = container->watch(conversationsListProvider, [](const auto &) {});
    Subscription b = container->watch(assistantStatusProvider, [](const auto &) {});
    Subscription c = container->watch(smartNoticesProvider, [](const auto &) {});
    Subscription d = container->watch(myPlanProvider, [](const auto &) {});

    // The answer also carries last_message_at, but the expected conversation holds just the id and
    // the title.
    EXPECT_EQ(loaded(*container, conversationsListProvider).value(),
        (std::vector<ChatConversation> { { "c-1", "Pedidos" } }));
    EXPECT_EQ(loaded(*container, assistantStatusProvider).value().reason, QStringLiteral("disabled"));
    EXPECT_TRUE(loaded(*container, smartNoticesProvider).value().commercialTips);
    const auto plan = loaded(*container, myPlanProvider);
    // An assertion rather than an expectation, because the next line needs an error to read the
    // code from.
    ASSERT_TRUE(plan.hasError());
    EXPECT_EQ(failureCode(plan.error()), QStringLiteral("server_unavailable"));
    // One request per watched provider, the failed plan included: 3 answers with status 200 plus
    // one 503 make 4.
    EXPECT_EQ(server.requestCount(), 4);

    // A failure stays until someone invalidates: nothing retries by itself.
    drainEvents();
    EXPECT_EQ(server.requestCount(), 4);
}

TEST_F(Providers, TheConversationListFailsWithChatUnavailable)
{
    // The token has to go before the watch, because watching is what starts the load.
    tokens->setToken(std::nullopt);
    Subscription s = container->watch(conversationsListProvider, [](const auto &) {});
    const auto list = loaded(*container, conversationsListProvider);
    ASSERT_TRUE(list.hasError());
    try {
        std::rethrow_exception(list.error());
    } catch (const ChatUnavailable &u) {
        EXPECT_EQ(u.message(), QStringLiteral("Inicia sesión de nuevo."));
    } catch (...) {
        ADD_FAILURE() << "another failure";
    }
    // With no token the failure arises before anything is sent, so the server sees no request at
    // all.
    EXPECT_EQ(server.requestCount(), 0);
}

// Records which provider loads, in order, without sending anything.
class Refresh : public ::testing::Test
{
protected:
    template<typename T>
    Override recording(const QueryProvider<T> &provider, const char *name)
    {
        // The replacement factory notes the name and finishes with a default value. A QCoro task
        // starts eagerly and this body never suspends, so the name is in the list as soon as the
        // provider loads.
        return overrideWith(provider, typename QueryProvider<T>::Factory([this, name](Ref) -> QCoro::Task<T> {
            loads.push_back(name);
            co_return T {};
        }));
    }

    // Declared before the container so that it is built earlier and destroyed later; the overrides
    // capture this and write into it.
    std::vector<std::string> loads;
    ProviderContainer container { {
        recording(remindersProvider, "reminders"),
        recording(taskSummaryProvider, "task summary"),
        recording(meetingSummaryProvider, "meeting summary"),
        recording(eventsProvider, "events"),
        recording(notesProvider, "notes"),
        recording(habitsProvider, "habits"),
        overrideFamily(tasksControllerProvider,
            std::function<std::shared_ptr<TasksController>(Ref &, const TaskView &)>(
                [this](Ref &ref, const TaskView &view) {
                    // A family makes one controller per view, so the view's wire name is part of
                    // the entry: watching TaskView::pending records "tasks pending". Creating the
                    // controller is what counts as a load here.
                    loads.push_back("tasks " + wire(view).toStdString());
                    return std::make_shared<TasksController>(ref, view, TasksController::Value::loading());
                })),
        overrideFamily(meetingsControllerProvider,
            std::function<std::shared_ptr<MeetingsController>(Ref &, const MeetingView &)>(
                [this](Ref &ref, const MeetingView &view) {
                    loads.push_back("meetings " + wire(view).toStdString());
                    return std::make_shared<MeetingsController>(
                        ref, view, MeetingsController::Value::loading());
                })),
    } };
};

TEST_F(Refresh, AChatChangeReloadsTheWatchedDataInOrder)
{
    std::vector<Subscription> watching;
    // The watch order differs from the expected one on purpose: meetings come first here but sixth
    // in the result. The order checked below therefore has to come from refreshChatData and not
    // from the order of subscription.
    watching.push_back(
        container.watch(meetingsControllerProvider(MeetingView::upcoming), [](const auto &) {}));
    watching.push_back(container.watch(tasksControllerProvider(TaskView::pending), [](const auto &) {}));
    watching.push_back(container.watch(meetingSummaryProvider, [](const auto &) {}));
    watching.push_back(container.watch(tasksControllerProvider(TaskView::mine), [](const auto &) {}));
    watching.push_back(container.watch(taskSummaryProvider, [](const auto &) {}));
    watching.push_back(container.watch(remindersProvider, [](const auto &) {}));
    watching.push_back(container.watch(habitsProvider, [](const auto &) {}));
    watching.push_back(container.watch(eventsProvider, [](const auto &) {}));
    watching.push_back(container.watch(notesProvider, [](const auto &) {}));
    // Watching already loads each provider once. Those entries are dropped so that the list holds
    // just what the refresh causes.
    drainEvents();
    loads.clear();

    refreshChatData(container);
    // Compared without running the event loop first, so the reloads must be recorded before
    // refreshChatData returns. Each of the nine watched entries appears exactly once.
    EXPECT_EQ(loads,
        (std::vector<std::string> { "reminders", "task summary", "tasks pending", "tasks mine",
            "meeting summary", "meetings upcoming", "events", "notes", "habits" }));

    // What nothing watches is released, not loaded.
    watching.clear();
    // Release may need the event loop, so it runs before the list is cleared and the second
    // refresh begins.
    drainEvents();
    loads.clear();
    refreshChatData(container);
    EXPECT_TRUE(loads.empty());
}

} // namespace
