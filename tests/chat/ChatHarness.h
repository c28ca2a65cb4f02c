/*
 * Runs chat views in a provider container whose client talks to a fake server and whose reloadable
 * providers are replaced by stubs that append a name to one shared list. SetUp builds the client,
 * the overrides, the container and the window in that order; a test then queues answers on the
 * server, places a view with show and sends turns. Afterwards it reads what was sent through
 * askBodies and lastRequestId, and what was reloaded from the list. Tests about reloads call
 * watchRefreshedData first, so that the stubs are in use and the list starts empty.
 */
#pragma once

#include "Await.h"
#include "FakeHttpServer.h"

#include "core/async/ManualScheduler.h"
#include "core/json/Json.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/assistant/data/AssistantChatRefresh.h"
#include "features/meetings/application/MeetingsController.h"
#include "features/personal/data/PersonalApi.h"
#include "features/reminders/data/RemindersApi.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"
#include "features/tasks/application/TasksController.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace kivo::test {

// The chat's world: the fake service, a stored token, the manual clock, a window that hosts dialogs,
// and the data a changed answer reloads, overridden to record each load in order (nothing sent).
class ChatTest : public ::testing::Test
{
protected:
    template<typename T>
    Override recording(const QueryProvider<T> &provider, const char *name)
    {
        // A QCoro task starts running when it is called, so the name is recorded before the
        // factory returns; with no co_await, the captures are not needed after that. The name is
        // kept as a bare pointer and has to outlive the container, as a string literal does.
        return overrideWith(provider, typename QueryProvider<T>::Factory([this, name](Ref) -> QCoro::Task<T> {
            loads.push_back(name);
            co_return T {};
        }));
    }

    // More overrides for a test, before the container is made.
    virtual std::vector<Override> extraOverrides() { return {}; }

    void SetUp() override
    {
        client = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), server.baseUrl());
        std::vector<Override> overrides {
            overrideWithValue(apiClientProvider, client),
            overrideWithValue(tokenStoreProvider, std::shared_ptr<TokenStore>(tokens)),
            recording(remindersProvider, "reminders"),
            recording(taskSummaryProvider, "task summary"),
            recording(meetingSummaryProvider, "meeting summary"),
            recording(eventsProvider, "events"),
            recording(notesProvider, "notes"),
            recording(habitsProvider, "habits"),
            overrideFamily(tasksControllerProvider,
                std::function<std::shared_ptr<TasksController>(Ref &, const TaskView &)>(
                    [this](Ref &ref, const TaskView &view) {
                        // Recorded when the controller is built, once per view: TaskView::mine
                        // gives "tasks mine", the spelling refreshOrder expects.
                        loads.push_back("tasks " + wire(view).toStdString());
                        return std::make_shared<TasksController>(
                            ref, view, TasksController::Value::loading());
                    })),
            overrideFamily(meetingsControllerProvider,
                std::function<std::shared_ptr<MeetingsController>(Ref &, const MeetingView &)>(
                    [this](Ref &ref, const MeetingView &view) {
                        loads.push_back("meetings " + wire(view).toStdString());
                        return std::make_shared<MeetingsController>(
                            ref, view, MeetingsController::Value::loading());
                    })),
        };
        // These have to join the list here, because the container takes the whole vector by move
        // on the next step.
        for (Override &o : extraOverrides())
            overrides.push_back(std::move(o));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        root = std::make_unique<QWidget>();
        root->resize(900, 700);
        container->attachTo(root.get());
    }
    void TearDown() override
    {
        // Teardown runs from users to owner: subscriptions first, then the window with the views
        // parented to it, which hold a reference to the container, and the container last. Each
        // drain lets events queued by the step before it run while the fixture's members still
        // exist.
        watching.clear();
        root.reset();
        drainEvents();
        container.reset();
        drainEvents();
    }

    // Watches what a changed answer reloads, as open screens would, and forgets the first loads.
    void watchRefreshedData()
    {
        watching.push_back(container->watch(remindersProvider, [](const auto &) {}));
        watching.push_back(container->watch(taskSummaryProvider, [](const auto &) {}));
        watching.push_back(container->watch(tasksControllerProvider(TaskView::mine), [](const auto &) {}));
        watching.push_back(container->watch(meetingSummaryProvider, [](const auto &) {}));
        watching.push_back(
            container->watch(meetingsControllerProvider(MeetingView::upcoming), [](const auto &) {}));
        watching.push_back(container->watch(eventsProvider, [](const auto &) {}));
        watching.push_back(container->watch(notesProvider, [](const auto &) {}));
        watching.push_back(container->watch(habitsProvider, [](const auto &) {}));
        // Drain before clearing: a first load still waiting in the event loop would otherwise land
        // in the list later and look like a reload.
        drainEvents();
        loads.clear();
    }
    static std::vector<std::string> refreshOrder()
    {
        // Tests compare this with the whole list, so order and repeats count. The names must match
        // those given in SetUp, and the two view entries match the views watched above; watching
        // another view would add an entry.
        return { "reminders", "task summary", "tasks mine", "meeting summary", "meetings upcoming", "events",
            "notes", "habits" };
    }

    // Puts view in the window and shows it.
    template<typename View>
    View *show(View *view)
    {
        // The window becomes the owner and deletes the view with itself, unless a test deletes it
        // sooner. Reparenting hides a widget, hence the explicit show below. The size is copied
        // once, with no layout to follow a later resize.
        view->setParent(root.get());
        view->setGeometry(root->rect());
        root->show();
        view->show();
        return view;
    }

    // The turns that reached the service, in order.
    std::vector<Json> askBodies() const
    {
        std::vector<Json> out;
        // Refused turns are included too, since they also reached the server; this is how a
        // retry's id can be compared with the failed one.
        for (const RecordedRequest &r : server.requestsTo("POST", "/assistant/chat"))
            out.push_back(parseJson(r.body));
        return out;
    }
    QString lastRequestId() const
    {
        const auto bodies = askBodies();
        // A null string means that no turn has been sent since the requests were last cleared.
        return bodies.empty() ? QString()
                              : QString::fromStdString(bodies.back().at("request_id").get<std::string>());
    }

    static FakeResponse reply(const QByteArray &text, const QByteArray &actions = "[]", bool changed = false,
        const QByteArray &conversation = "conv-1")
    {
        // The pieces are joined without escaping, so text must already be valid inside a JSON
        // string and actions must be a whole JSON array. reply("Hecho.") gives conversation
        // "conv-1", an empty actions array and changed false.
        return FakeResponse::json(200,
            "{\"conversation_id\":\"" + conversation + "\",\"text\":\"" + text + "\",\"actions\":" + actions
                + ",\"changed\":" + (changed ? "true" : "false") + "}");
    }

    // Declared before the scoped scheduler, which refers to it, and so destroyed after it. Time
    // moves when a test calls advance.
    ManualScheduler clock;
    ScopedScheduler scoped { clock };
    FakeHttpServer server;
    std::shared_ptr<ApiClient> client;
    // Kept under its concrete type so that a test can drop the token after the container, which
    // shares this store, has been built.
    std::shared_ptr<MemoryTokenStore> tokens = std::make_shared<MemoryTokenStore>(QStringLiteral("tok-1"));
    // The stubs write here through the fixture pointer, so it is declared before the container and
    // outlives it.
    std::vector<std::string> loads;
    std::vector<Subscription> watching;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> root;
};

} // namespace kivo::test
