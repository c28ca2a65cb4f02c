// The requests of the assistant's clients against the fake server: method, target with encoded ids,
// the body byte for byte, the headers, the answer read into records, the time-outs, and the token
// rule. The program runs once per zone: the chat turn carries the zone's offset.
#include "AssistantDataFixture.h"

#include "core/async/ManualScheduler.h"
#include "core/json/ReadError.h"
#include "core/network/ApiFailure.h"

#include <QTimeZone>

#include <chrono>
#include <functional>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// An id that needs escaping: a blank, a slash, a colon and a non-ASCII letter.
const QString oddId = QStringLiteral("id 7/ñ:x");
// The target must hold this exact text: the slash as %2F so that it does not split the path, and ñ
// as its two UTF-8 bytes C3 B1. In a JSON body the same id travels without this encoding.
const QByteArray oddSegment = "id%207%2F%C3%B1%3Ax";

// The zone's offset in minutes, from the test run (the program runs once per zone).
const int expectedOffset = qEnvironmentVariableIntValue("KIVO_EXPECTED_OFFSET");
// Text form for joining into the expected bodies: a zone one hour ahead of UTC gives 60, one hour
// behind gives -60.
const QByteArray offset = QByteArray::number(expectedOffset);

const char *replyJson = R"({"conversation_id":"c-9","text":"Tienes 2 tareas pendientes.",
    "actions":[{"id":"a-1","summary":"Crear el recordatorio"}],"changed":true})";
const char *statusJson = R"({"available":true,"reason":null,"assistant_enabled":true,"reminders_enabled":true,
    "can_configure":true,"usage":{"tokens_used":250,"token_limit":1000,"requests":12,"plan":"Pyme"}})";
const char *noticesJson = R"({"commercial_tips":false,"notices":[{"key":"usage:limit","priority":"critical",
    "text":"Has llegado al límite.","action":"upgrade","auto_dismiss":false,"commercial":false}]})";
// The price is text, not a number, so 29.00 keeps its two decimals.
const char *planJson = R"({"current":{"code":"pyme","label":"Pyme","price_usd":"29.00","is_trial":false,
    "monthly_tokens":500000,"web_searches":200,"documents":100,"voice_minutes":60,"automations":10,"max_members":15},
    "plans":[],"provisional":true,"how_to_change":"Escríbenos.","can_change":true})";

// One client operation with the request it must send. Three tests run the same table: with a good
// answer, without a token and with a failing store. call also holds the expectations on what was
// read; when the request fails they are skipped, because the exception leaves the coroutine at its
// co_await. chat tells which failure type to expect when no token is stored.
struct Contract
{
    const char *name;
    QByteArray answer; // empty: 204 without a body
    std::function<QCoro::Task<>(AssistantDataTest &)> call; // calls the client and checks what it read
    QByteArray method;
    QByteArray target;
    QByteArray body; // exactly as sent; empty for a request without a body
    bool chat = true; // a chat call (ChatUnavailable) rather than ApiFailure
};

class ApiContract : public AssistantDataTest
{ };

// Builds the table anew for each caller. The lambdas capture nothing and take the fixture as an
// argument, so their coroutines do not depend on the copy of the table they were started from.
std::vector<Contract> contracts()
{
    return {
        { "conversations",
            R"([{"id":"c-2","title":"Pedidos","last_message_at":"2026-03-02T10:00:00Z"},
                {"id":"c-1","title":"Vitrina","last_message_at":"2026-03-01T09:00:00+01:00"}])",
            [](AssistantDataTest &t) -> QCoro::Task<> {
                // The order of the answer is kept, and a moment with an offset (+01:00) reads as
                // well as one in Z. The expected records name just id and title.
                const auto list = co_await t.chat()->conversations();
                EXPECT_EQ(
                    list, (std::vector<ChatConversation> { { "c-2", "Pedidos" }, { "c-1", "Vitrina" } }));
            },
            "GET", "/assistant/conversations", "" },
        { "messages", R"([{"role":"user","text":"Hola"},{"role":"assistant","text":"¡Hola!"}])",
            [](AssistantDataTest &t) -> QCoro::Task<> {
                // role decides the flag: user gives true, assistant false. The id goes into the
                // path, encoded.
                const auto list = co_await t.chat()->messages(oddId);
                EXPECT_EQ(
                    list, (std::vector<AssistantChatMessage> { { true, "Hola" }, { false, "¡Hola!" } }));
            },
            "GET", "/assistant/conversations/" + oddSegment + "/messages", "" },
        { "ask, new conversation", replyJson,
            [](AssistantDataTest &t) -> QCoro::Task<> {
                // A new conversation sends conversation_id as null instead of leaving the key out.
                // Key order and raw UTF-8 are part of the check, since bodies are compared byte by
                // byte.
                const ChatReply reply = co_await t.chat()->ask(ChatRequest {
                    QStringLiteral("¿Qué tengo pendiente hoy?"), QStringLiteral("r-1"), std::nullopt });
                EXPECT_EQ(reply,
                    (ChatReply { "c-9", "Tienes 2 tareas pendientes.", { { "a-1", "Crear el recordatorio" } },
                        true }));
            },
            "POST", "/assistant/chat",
            R"({"message":"¿Qué tengo pendiente hoy?","conversation_id":null,"request_id":"r-1","tz_offset_minutes":)"
                + offset + "}" },
        { "ask, going on", replyJson,
            [](AssistantDataTest &t) -> QCoro::Task<> {
                // In the body the odd id stays as it is, slash and ñ included; only the quotes in
                // the message are escaped. The reply is not looked at here, the case before does
                // that.
                co_await t.chat()->ask(
                    ChatRequest { QStringLiteral("Y \"mañana\"?"), QStringLiteral("r-2"), oddId });
            },
            "POST", "/assistant/chat",
            R"({"message":"Y \"mañana\"?","conversation_id":"id 7/ñ:x","request_id":"r-2","tz_offset_minutes":)"
                + offset + "}" },
        { "confirm", R"({"message":"Listo, recordatorio creado.","changed":true})",
            [](AssistantDataTest &t) -> QCoro::Task<> {
                // confirm gives back the service's message. It has no data to send, yet the POST
                // carries an empty object.
                EXPECT_EQ(co_await t.chat()->confirm(oddId), QStringLiteral("Listo, recordatorio creado."));
            },
            "POST", "/assistant/actions/" + oddSegment + "/confirm", "{}" },
        { "cancel", R"({"message":"ignored"})",
            [](AssistantDataTest &t) -> QCoro::Task<> { co_await t.chat()->cancel(oddId); }, "POST",
            "/assistant/actions/" + oddSegment + "/cancel", "{}" },
        { "remove", "", [](AssistantDataTest &t) -> QCoro::Task<> { co_await t.chat()->remove(oddId); },
            "DELETE", "/assistant/conversations/" + oddSegment, "" },
        { "removeAll", "", [](AssistantDataTest &t) -> QCoro::Task<> { co_await t.chat()->removeAll(); },
            "DELETE", "/assistant/conversations", "" },
        { "status", statusJson,
            [](AssistantDataTest &t) -> QCoro::Task<> {
                const AssistantStatus s = co_await t.settings()->status();
                EXPECT_TRUE(s.available);
                EXPECT_TRUE(s.usage);
                // EXPECT with an if, not ASSERT: on failure ASSERT leaves through a plain return
                // statement, which a coroutine may not contain.
                if (s.usage) {
                    EXPECT_DOUBLE_EQ(s.usage->fraction(), 0.25);
                    EXPECT_EQ(s.usage->plan, QStringLiteral("Pyme"));
                }
            },
            "GET", "/assistant/status", "", false },
        { "save, switches only", "{}",
            [](AssistantDataTest &t) -> QCoro::Task<> { co_await t.settings()->save(true, false); }, "PUT",
            "/assistant/settings", R"({"assistant_enabled":true,"reminders_enabled":false})", false },
        { "save, no per-person limit", "",
            [](AssistantDataTest &t) -> QCoro::Task<> {
                // changeLimit without a limit sends null. That differs from leaving the key out,
                // which is what happens when changeLimit is not set.
                co_await t.settings()->save(false, true, { .changeLimit = true });
            },
            "PUT", "/assistant/settings",
            R"({"assistant_enabled":false,"reminders_enabled":true,"per_user_token_limit":null})", false },
        { "save, a per-person limit", "{}",
            [](AssistantDataTest &t) -> QCoro::Task<> {
                co_await t.settings()->save(true, true, { .changeLimit = true, .perUserLimit = 20000 });
            },
            "PUT", "/assistant/settings",
            R"({"assistant_enabled":true,"reminders_enabled":true,"per_user_token_limit":20000})", false },
        { "save, a limit given but not changed", "{}",
            [](AssistantDataTest &t) -> QCoro::Task<> {
                // changeLimit alone decides whether the key is sent; the 20000 given here has no
                // effect.
                co_await t.settings()->save(true, true, { .changeLimit = false, .perUserLimit = 20000 });
            },
            "PUT", "/assistant/settings", R"({"assistant_enabled":true,"reminders_enabled":true})", false },
        { "notices", noticesJson,
            [](AssistantDataTest &t) -> QCoro::Task<> {
                const SmartNoticeList list = co_await t.notices()->list();
                EXPECT_EQ(list,
                    (SmartNoticeList { false,
                        { { "usage:limit", NoticePriority::critical, "Has llegado al límite.", true, false,
                            true } } }));
            },
            "GET", "/assistant/notices", "", false },
        { "dismiss", "{}",
            [](AssistantDataTest &t) -> QCoro::Task<> {
                // A key may hold a slash: sent unescaped, a/b:c d would add a segment and address
                // another path.
                co_await t.notices()->dismiss(QStringLiteral("a/b:c d"));
            },
            "POST", "/assistant/notices/a%2Fb%3Ac%20d/dismiss", "{}", false },
        { "dismiss, marks kept", "",
            [](AssistantDataTest &t) -> QCoro::Task<> {
                // Six marks stay unescaped: ! ~ * ' ( and ). An encoder that also escapes these
                // fails here, and one that keeps reserved characters such as & or + fails in the
                // next case.
                co_await t.notices()->dismiss(QStringLiteral("x!~*'()"));
            },
            "POST", "/assistant/notices/x!~*'()/dismiss", "{}", false },
        { "dismiss, the rest escaped", "",
            [](AssistantDataTest &t) -> QCoro::Task<> {
                // The # and ? matter most: unescaped, what follows them would become a fragment or
                // a query, and the path would end at tip.
                co_await t.notices()->dismiss(QStringLiteral("tip#1?ñ%&=+,;@$[]"));
            },
            "POST", "/assistant/notices/tip%231%3F%C3%B1%25%26%3D%2B%2C%3B%40%24%5B%5D/dismiss", "{}",
            false },
        { "tips on", "{}",
            [](AssistantDataTest &t) -> QCoro::Task<> { co_await t.notices()->setCommercialTips(true); },
            "PUT", "/assistant/notices/preferences", R"({"commercial_tips":true})", false },
        { "tips off", "",
            [](AssistantDataTest &t) -> QCoro::Task<> { co_await t.notices()->setCommercialTips(false); },
            "PUT", "/assistant/notices/preferences", R"({"commercial_tips":false})", false },
        { "plan", planJson,
            [](AssistantDataTest &t) -> QCoro::Task<> {
                const MyPlan plan = co_await t.notices()->myPlan();
                EXPECT_EQ(plan.current.code, QStringLiteral("pyme"));
                EXPECT_EQ(plan.current.priceUsd, QStringLiteral("29.00"));
                EXPECT_EQ(plan.howToChange, QStringLiteral("Escríbenos."));
            },
            "GET", "/assistant/plan", "", false },
    };
}

// Guards the chat bodies: an unset variable reads as 0, which would pass unnoticed in a zone at
// UTC, so its presence is checked as well. The variable is in minutes and offsetFromUtc in
// seconds: 60 there matches 3600 here.
TEST_F(ApiContract, ThisProgramRunsInItsZone)
{
    ASSERT_TRUE(qEnvironmentVariableIsSet("KIVO_EXPECTED_OFFSET"));
    EXPECT_EQ(QDateTime::currentDateTime().offsetFromUtc(), expectedOffset * 60);
}

// Runs each operation alone: one queued answer, one request, and the request log emptied in
// between, so that last() belongs to this case.
TEST_F(ApiContract, EveryOperationSendsItsRequestAndReadsItsAnswer)
{
    for (const Contract &c : contracts()) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // An empty answer becomes a 204. The operations that get one, such as remove or one of the
        // save cases, must succeed without a body to read.
        server.enqueue(c.answer.isEmpty() ? FakeResponse::empty() : FakeResponse::json(200, c.answer));
        EXPECT_NO_THROW(await(c.call(*this)));
        ASSERT_EQ(server.requestCount(), 1);
        const RecordedRequest &r = server.last();
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.target, c.target); // no query either
        EXPECT_EQ(r.header("Authorization"), QByteArray("Bearer tok-1"));
        // Expected on GET and DELETE too, although those have no body.
        EXPECT_EQ(r.header("Content-Type"), QByteArray("application/json"));
        EXPECT_EQ(r.body, c.body);
    }
}

// A missing token and a stored empty one are treated alike: the operation fails before anything is
// sent. Both failure types carry the same text, but ChatUnavailable comes without a code and
// ApiFailure with not_authenticated.
TEST_F(ApiContract, WithoutAStoredTokenNothingIsSent)
{
    for (const std::optional<QString> &stored : { std::optional<QString>(), std::optional(QString()) }) {
        tokens->setToken(stored);
        for (const Contract &c : contracts()) {
            SCOPED_TRACE(c.name);
            const std::exception_ptr failure = failureOf(c.call(*this));
            ASSERT_TRUE(failure);
            try {
                std::rethrow_exception(failure);
            } catch (const ChatUnavailable &u) {
                EXPECT_TRUE(c.chat);
                EXPECT_EQ(u.message(), QStringLiteral("Inicia sesión de nuevo."));
                EXPECT_EQ(u.code(), std::nullopt);
            } catch (const ApiFailure &f) {
                EXPECT_FALSE(c.chat);
                EXPECT_EQ(f.code(), QStringLiteral("not_authenticated"));
                EXPECT_EQ(f.message(), QStringLiteral("Inicia sesión de nuevo."));
            } catch (...) {
                ADD_FAILURE() << "another failure";
            }
        }
    }
    EXPECT_EQ(server.requestCount(), 0);
}

// Reading the token may itself throw. That error is not turned into ChatUnavailable or ApiFailure:
// a runtime_error goes in and a runtime_error comes out, so a locked keyring is not taken for a
// missing sign-in.
TEST_F(ApiContract, AFailingSecureStoreFailsTheOperationUnchangedAndSendsNothing)
{
    tokens->setFailure(std::make_exception_ptr(std::runtime_error("the keyring is locked")));
    for (const Contract &c : contracts()) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(await(c.call(*this)), std::runtime_error);
    }
    EXPECT_EQ(server.requestCount(), 0);
}

// Two kinds of refusal. A JSON error passes its own code and message on; an HTML answer ends as
// server_unavailable with the built-in message, even with status 200, as when a captive portal
// answers in the service's place. A null message in the table stands for that built-in text.
TEST_F(ApiContract, AServiceRefusalReachesTheChatWithItsCodeAndMessage)
{
    const struct
    {
        FakeResponse answer;
        const char *code;
        const char *message;
    } cases[] = {
        { FakeResponse::error(429, "assistant_rate_limited", "Vas muy rápido."), "assistant_rate_limited",
            "Vas muy rápido." },
        { FakeResponse::error(402, "assistant_limit_reached", "Sin saldo."), "assistant_limit_reached",
            "Sin saldo." },
        { FakeResponse::error(401, "not_authenticated", "Tu sesión ha terminado."), "not_authenticated",
            "Tu sesión ha terminado." },
        { FakeResponse::text(502, "<html>Bad gateway</html>", "text/html"), "server_unavailable", nullptr },
        { FakeResponse::text(200, "<html>Portal cautivo</html>", "text/html"), "server_unavailable",
            nullptr },
    };
    const QString serverMessage = ApiFailure::serverUnavailable().message();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        server.enqueue(c.answer);
        const auto u = unavailableOf(
            chat()->ask(ChatRequest { QStringLiteral("Hola"), QStringLiteral("r-1"), std::nullopt }));
        ASSERT_TRUE(u);
        EXPECT_EQ(u->code(), QString::fromLatin1(c.code));
        EXPECT_EQ(u->message(), c.message ? QString::fromUtf8(c.message) : serverMessage);
    }
}

// Here the status is 200 and the body is JSON or empty, but it does not fit the record. ReadError
// comes out as itself, from chat calls as well, in contrast to the refusals above.
TEST_F(ApiContract, AnAnswerThatDoesNotReadFailsWithTheReadingErrorItself)
{
    const struct
    {
        const char *name;
        QByteArray answer;
        std::function<QCoro::Task<>(ApiContract &)> call;
    } cases[] = {
        { "ask without actions", R"({"conversation_id":"c-1","text":"Hola"})",
            [](ApiContract &t) -> QCoro::Task<> {
                co_await t.chat()->ask(
                    ChatRequest { QStringLiteral("Hola"), QStringLiteral("r-1"), std::nullopt });
            } },
        { "confirm without a message", "{}",
            [](ApiContract &t) -> QCoro::Task<> { co_await t.chat()->confirm(QStringLiteral("a-1")); } },
        { "confirm with an empty body", "",
            [](ApiContract &t) -> QCoro::Task<> { co_await t.chat()->confirm(QStringLiteral("a-1")); } },
        { "a list with one bad moment",
            R"([{"id":"c-1","title":"A","last_message_at":"2026-03-01T09:00:00Z"},{"id":"c-2","title":"B","last_message_at":"ayer"}])",
            [](ApiContract &t) -> QCoro::Task<> { co_await t.chat()->conversations(); } },
        { "messages as an object", R"({"role":"user","text":"Hola"})",
            [](ApiContract &t) -> QCoro::Task<> { co_await t.chat()->messages(QStringLiteral("c-1")); } },
        { "a status without can_configure",
            R"({"available":true,"assistant_enabled":true,"reminders_enabled":true})",
            [](ApiContract &t) -> QCoro::Task<> { co_await t.settings()->status(); } },
        { "notices without commercial_tips", R"({"notices":[]})",
            [](ApiContract &t) -> QCoro::Task<> { co_await t.notices()->list(); } },
        { "a plan without can_change", R"({"current":null})",
            [](ApiContract &t) -> QCoro::Task<> { co_await t.notices()->myPlan(); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty body with status 200, not 204: confirm needs a message and must not take this
        // for success.
        server.enqueue(c.answer.isEmpty() ? FakeResponse::empty(200) : FakeResponse::json(200, c.answer));
        EXPECT_THROW(await(c.call(*this)), ReadError);
    }
}

// An empty id, . and .. are no usable path segments, and percent-encoding leaves them unchanged:
// with an empty id, remove would ask for /assistant/conversations/, which is removeAll's target
// plus a slash. The check comes before sending, and the failure follows the client:
// ChatUnavailable for chat, ApiFailure for dismiss.
TEST_F(ApiContract, IdsThatCannotBeASegmentSendNothingAndEndAsChatUnavailable)
{
    const QString invalidMessage = ApiFailure::invalidData().message();
    for (const QString &id : { QString(), QStringLiteral("."), QStringLiteral("..") }) {
        SCOPED_TRACE(id.toStdString());
        const std::function<QCoro::Task<>()> calls[] = {
            [&]() -> QCoro::Task<> { co_await chat()->messages(id); },
            [&]() -> QCoro::Task<> { co_await chat()->confirm(id); },
            [&]() -> QCoro::Task<> { co_await chat()->cancel(id); },
            [&]() -> QCoro::Task<> { co_await chat()->remove(id); },
        };
        // These lambdas capture, and a coroutine reaches its captures through the closure object;
        // keeping the closures in calls lets them outlive each task.
        for (const auto &call : calls) {
            const auto u = unavailableOf(call());
            ASSERT_TRUE(u);
            EXPECT_EQ(u->message(), invalidMessage);
            EXPECT_EQ(u->code(), ApiFailure::invalidDataCode);
        }
        try {
            await(notices()->dismiss(id));
            ADD_FAILURE() << "dismissed";
        } catch (const ApiFailure &f) {
            EXPECT_EQ(f.code(), ApiFailure::invalidDataCode);
        }
    }
    EXPECT_EQ(server.requestCount(), 0);
}

// The container goes while the answer is still 50 ms away. The running task must therefore hold
// all it needs to finish and read the reply.
TEST_F(ApiContract, TheClientMayGoWhileItsRequestRuns)
{
    server.enqueue(FakeResponse::json(200, replyJson).after(50ms));
    auto task = chat()->ask(ChatRequest { QStringLiteral("Hola"), QStringLiteral("r-1"), std::nullopt });
    container.reset();
    const ChatReply reply = await(std::move(task));
    EXPECT_EQ(reply.conversationId, QStringLiteral("c-9"));
}

// --- Time-outs ------------------------------------------------------------------------------------

class Timeouts : public AssistantDataTest
{
protected:
    ManualScheduler scheduler;
};

// Approaches each limit from below: not ready 1 ms before it, failed once it is reached. For ask
// the clock stops at 9.999 s, 10 s, 89.999 s and 90 s; for the others at 9.999 s and 10 s.
TEST_F(Timeouts, OnlyTheChatTurnWaitsNinetySecondsEveryOtherRequestTen)
{
    const struct
    {
        const char *name;
        std::function<QCoro::Task<>(Timeouts &)> call;
        std::chrono::milliseconds limit;
    } cases[] = {
        { "ask",
            [](Timeouts &t) -> QCoro::Task<> {
                co_await t.chat()->ask(
                    ChatRequest { QStringLiteral("Hola"), QStringLiteral("r-1"), std::nullopt });
            },
            90s },
        { "conversations", [](Timeouts &t) -> QCoro::Task<> { co_await t.chat()->conversations(); }, 10s },
        { "messages", [](Timeouts &t) -> QCoro::Task<> { co_await t.chat()->messages(QStringLiteral("c")); },
            10s },
        { "confirm", [](Timeouts &t) -> QCoro::Task<> { co_await t.chat()->confirm(QStringLiteral("a")); },
            10s },
        { "cancel", [](Timeouts &t) -> QCoro::Task<> { co_await t.chat()->cancel(QStringLiteral("a")); },
            10s },
        { "remove", [](Timeouts &t) -> QCoro::Task<> { co_await t.chat()->remove(QStringLiteral("c")); },
            10s },
        { "removeAll", [](Timeouts &t) -> QCoro::Task<> { co_await t.chat()->removeAll(); }, 10s },
        { "status", [](Timeouts &t) -> QCoro::Task<> { co_await t.settings()->status(); }, 10s },
        { "save", [](Timeouts &t) -> QCoro::Task<> { co_await t.settings()->save(true, true); }, 10s },
        { "notices", [](Timeouts &t) -> QCoro::Task<> { co_await t.notices()->list(); }, 10s },
        { "dismiss", [](Timeouts &t) -> QCoro::Task<> { co_await t.notices()->dismiss(QStringLiteral("k")); },
            10s },
        { "tips", [](Timeouts &t) -> QCoro::Task<> { co_await t.notices()->setCommercialTips(true); }, 10s },
        { "plan", [](Timeouts &t) -> QCoro::Task<> { co_await t.notices()->myPlan(); }, 10s },
    };
    // No answer ever comes, so a request can end only through the clock moved by hand.
    server.on("*", "/assistant/*", FakeResponse::hanging());
    ScopedScheduler installed(scheduler);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = server.requestCount();
        auto task = c.call(*this);
        // The clock moves only once the request has arrived; time moved before it was sent would
        // not count towards its limit.
        ASSERT_TRUE(server.waitForRequests(before + 1));
        scheduler.advance(10s - 1ms);
        drainEvents();
        EXPECT_FALSE(task.isReady());
        if (c.limit > 10s) {
            scheduler.advance(1ms);
            drainEvents();
            EXPECT_FALSE(task.isReady()) << "not at 10 s";
            // 90 s - 10 s - 1 ms = 79.999 s, which puts the clock at 89.999 s.
            scheduler.advance(c.limit - 10s - 1ms);
            drainEvents();
            EXPECT_FALSE(task.isReady());
        }
        scheduler.advance(1ms);
        const std::exception_ptr failure = failureOf(std::move(task));
        ASSERT_TRUE(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const ChatUnavailable &u) {
            // A time-out carries the code and message of an unavailable service, not ones of its
            // own.
            EXPECT_EQ(u.code(), ApiFailure::serverUnavailableCode);
            EXPECT_EQ(u.message(), ApiFailure::serverUnavailable().message());
        } catch (const ApiFailure &f) {
            EXPECT_EQ(f.code(), ApiFailure::serverUnavailableCode);
        }
        // No timer may stay behind, or it could fire when the next case moves the clock.
        EXPECT_EQ(scheduler.pendingCount(), 0);
    }
}

} // namespace
