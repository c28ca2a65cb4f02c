// The stand-in's control route against the real kivo-standin: each kind of new work it makes reaches
// the assistant as a notice through the watcher.
#include "AssistantFixture.h"
#include "StandinService.h"

#include "features/assistant/application/NoticeWatcher.h"

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// Runs the watcher over a real client: SetUp logs in against the started service, make() creates
// work there, and the test then moves the manual clock to bring on the watcher's next check.
class StandinNotices : public AssistantTest
{
protected:
    void SetUp() override
    {
        // The order matters: the client and the login need a started service, and both the client
        // and the token are in place before the base set-up runs, so overrides() has a real client
        // to hand over.
        standin.start();
        client = standin.client();
        tokens->setToken(tokenOf(standin.login("ana", "ana-demo-2026")));
        AssistantTest::SetUp();
    }
    void TearDown() override
    {
        // Tear down in reverse: the watcher's subscription goes first and the service last, so the
        // service is still up while the base takes the rest apart.
        watcherKeep.reset();
        AssistantTest::TearDown();
        standin.stop();
    }
    std::vector<Override> overrides() override
    {
        auto list = AssistantTest::overrides();
        list.push_back(overrideWithValue(apiClientProvider, client));
        return list;
    }

    // POST /_standin/notices; the status and the answer.
    std::pair<int, Json> make(Json body)
    {
        PostOptions options;
        options.body = std::move(body);
        try {
            const auto answer = await(client->post(QStringLiteral("/_standin/notices"), std::move(options)));
            return { 201, answer ? *answer : Json() };
        } catch (const ApiFailure &f) {
            // Only the code "not_found" is told apart; any other ApiFailure counts as 422. A
            // success is likewise reported as 201 without reading the status itself.
            return { f.code() == QLatin1String("not_found") ? 404 : 422, Json() };
        }
    }

    StandinService standin;
    std::shared_ptr<ApiClient> client;
    std::optional<Subscription> watcherKeep;
};

TEST_F(StandinNotices, EachSourceBecomesANotice)
{
    controller()->welcomeFinished();
    // The subscription with an empty callback is held in watcherKeep so that the provider stays
    // watched for the whole test.
    watcherKeep.emplace(container->watch(noticeWatcherProvider, [](const auto &) { }));
    auto watcher = container->read(noticeWatcherProvider);
    watcher->start(true, true);
    ASSERT_TRUE(spinUntil([&] { return watcher->checksCompleted() >= 1; }));
    const size_t first = state().notices.size(); // the pending sample notifications

    const auto [s1, task] = make({ { "account", "ana@demo.kivo" }, { "source", "task" }, { "title", "Revisar el horno" },
        { "priority", "high" } });
    EXPECT_EQ(s1, 201);
    EXPECT_TRUE(task.contains("id"));
    EXPECT_EQ(make({ { "account", "ana" }, { "source", "meeting" }, { "title", "Reunión de prueba" } }).first, 201);
    EXPECT_EQ(make({ { "account", "ana" }, { "source", "message" }, { "body", "Hola" } }).first, 201);
    EXPECT_EQ(make({ { "account", "ana" }, { "source", "notification" }, { "title", "Aviso" }, { "body", "Texto" },
                  { "kind", "meeting" } })
                  .first,
        201);
    // The two refused requests must leave no trace: the list at the end holds four notices for the
    // six calls.
    EXPECT_EQ(make({ { "account", "nadie@demo.kivo" }, { "source", "task" } }).first, 404);
    EXPECT_EQ(make({ { "account", "ana" }, { "source", "email" } }).first, 422);

    scheduler.advance(30s);
    ASSERT_TRUE(spinUntil([&] { return watcher->checksCompleted() >= 2; }));
    QStringList raised;
    const auto &n = state().notices;
    // The list is newest first, so the new notices sit at the front. With first = 2 and 6 in all,
    // i runs 3, 2, 1, 0, from the oldest new one to the newest. Testing before the decrement ends
    // the loop without the unsigned index wrapping.
    for (size_t i = n.size() - first; i-- > 0;)
        raised << n[i]->event.name() + QLatin1Char('|') + n[i]->shownTitle() + QLatin1Char('|') + n[i]->message;
    // The message's own text "Hola" isn't shown, and the notification takes its event name from
    // its kind, "meeting".
    EXPECT_EQ(raised,
        QStringList({ QStringLiteral("warning|Tarea prioritaria|Revisar el horno"),
            QStringLiteral("meeting|Nueva reunión|Reunión de prueba"),
            QStringLiteral("message|Mensaje nuevo|Tienes un mensaje nuevo"), QStringLiteral("meeting|Aviso|Texto") }));
}

} // namespace
