// Every API object meets an answer nested to the limit and one level over it, at the top and inside
// a key no reader looks at: the limit reads as the record reader decides, one over is the fixed
// "server_unavailable" failure, nothing crashes and the stored token stays.
#include "TeamworkFixture.h"

#include "core/json/ReadError.h"
#include "core/network/ApiFailure.h"
#include "features/auth/data/AuthApi.h"
#include "features/meetings/application/MeetingsController.h"
#include "features/messages/application/ThreadController.h"
#include "features/notifications/data/NotificationsApi.h"
#include "features/reminders/data/RemindersApi.h"
#include "features/tasks/application/TasksController.h"
#include "features/team/application/TeamController.h"

using namespace kivo;
using namespace kivo::test;

namespace {

// run() compares this text character for character, accents and full stop included, so any
// rewording of the message fails all the unavailable cases at once.
const QString unavailableText = QStringLiteral(
    "No se pudo conectar con el servidor de KIVO. Comprueba que esté en marcha e inténtalo de nuevo.");
// Nested in the login and space switch records and used alone for "auth me". In the nested case
// its closing brace is not the last one, so withDeepKey adds its key to the outer object, at depth
// 1.
const QByteArray account = R"({"id":"u1","display_name":"Ana Torres","role":"owner","must_change_password":false})";

// Three levels give "[[[]]]" and 0 gives nothing. The brackets always balance, so the text is
// valid JSON from one level up and only its depth can make it unreadable.
QByteArray nestedObjectLists(int levels)
{
    return QByteArray("[").repeated(levels) + QByteArray("]").repeated(levels);
}

// One call of an API object, and a record it reads whole. The record's last object gets an extra
// key; depth is how deep that key's value starts (1 inside a top-level object).
struct ObjectCall
{
    const char *name;
    // The container is passed by reference and the task keeps that reference, so the container
    // must outlive the task. The lambdas capture nothing, so no captured state can dangle while a
    // coroutine is suspended.
    std::function<QCoro::Task<>(ProviderContainer &)> call;
    QByteArray record; // empty: the call reads nothing of its answer
    // It is 2 for the answers that are a list of objects, since the list itself takes the first
    // level.
    int keyDepth = 1;
};

// Each call drops what it awaits: only whether it throws counts. An entry that gives {} as its
// record gets an empty byte array, which marks it as reading nothing.
std::vector<ObjectCall> objectCalls()
{
    return {
        { "auth login",
            [](ProviderContainer &c) -> QCoro::Task<> {
                co_await c.read(authApiProvider)->login("desktop", "PC", "ana@kivo.example", "secreta");
            },
            "{\"token\":\"tok-2\",\"account\":" + account + "}" },
        { "auth me",
            [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(authApiProvider)->me("tok-1"); },
            account },
        { "auth space switch",
            [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(authApiProvider)->switchSpace("tok-1"); },
            "{\"token\":\"tok-2\",\"account\":" + account + "}" },
        { "tasks summary",
            [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(tasksApiProvider)->summary(); },
            R"({"all":9,"pending":4,"completed":5,"priority":2,"mine":3,"can_create":true})" },
        { "task removal",
            [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(tasksApiProvider)->remove("t1"); }, {} },
        { "meetings summary",
            [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(meetingsApiProvider)->summary(); },
            R"({"upcoming":4,"today":1,"can_create":false})" },
        { "meeting cancellation",
            [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(meetingsApiProvider)->cancel("m1"); },
            {} },
        { "unread messages",
            [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(messagesApiProvider)->unread(); },
            R"({"unread":5})" },
        { "message sending",
            [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(messagesApiProvider)->send("u2", "Hola"); },
            {} },
        { "company", [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(teamApiProvider)->company(); },
            R"({"name":"Panadería Sol","members":5})" },
        { "member enabling",
            [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(teamApiProvider)->enable("u2"); }, {} },
        { "reminders",
            [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(remindersApiProvider)->list(); },
            R"([{"id":"r1","text":"Llamar al gestor","remind_at":"2026-03-02T09:00:00"}])", 2 },
        { "reminder done",
            [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(remindersApiProvider)->complete("r1"); },
            {} },
        { "notifications",
            [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(notificationsApiProvider)->pending(); },
            R"([{"id":"n1","kind":"meeting","title":"Reunión en 10 minutos","body":"Revisión"}])", 2 },
        { "notification read",
            [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(notificationsApiProvider)->markRead("n1"); },
            {} },
    };
}

// The record with an unread key holding lists down to the total depth.
QByteArray withDeepKey(const QByteArray &record, int keyDepth, int totalDepth)
{
    // The last brace closes the last object, and what follows it, such as the "]" of a list, is
    // kept. For {"unread":5} with key depth 1 and total depth 3, two lists are added:
    // {"unread":5,"unread_extra":[[]]}. The leading comma needs an object that already has a key,
    // so empty records must not come here.
    const qsizetype close = record.lastIndexOf('}');
    return record.left(close) + ",\"unread_extra\":" + nestedObjectLists(totalDepth - keyDepth) + record.mid(close);
}

// A readError means the text was parsed but the record reader refused its shape; unavailable means
// the call ended in an ApiFailure.
enum class Outcome { ok, readError, unavailable };

// Words instead of enum values, so a failed comparison prints which outcome came.
const char *describe(Outcome o)
{
    return o == Outcome::ok ? "ok" : o == Outcome::readError ? "read error" : "server_unavailable";
}

class ApiObjectsNesting : public TeamworkTest
{
protected:
    // Runs the call to its end and turns what it throws into an Outcome. Any other exception type
    // passes through and fails the test.
    Outcome run(const ObjectCall &oc)
    {
        try {
            finish(oc.call(*container));
        } catch (const ApiFailure &f) {
            // These checks are needed because an ApiFailure with another code or text is still
            // returned as unavailable, and the caller's comparison would not notice it.
            EXPECT_EQ(f.code(), ApiFailure::serverUnavailableCode);
            EXPECT_EQ(f.message(), unavailableText);
            return Outcome::unavailable;
        } catch (const ReadError &) {
            return Outcome::readError;
        }
        return Outcome::ok;
    }
};

TEST_F(ApiObjectsNesting, TheLimitReadsAndOneOverIsUnavailable)
{
    // Taken from the reader's own constant, so the bodies follow the limit when it changes.
    const int cap = maxJsonDepth;
    for (const ObjectCall &oc : objectCalls()) {
        struct Answer
        {
            const char *name;
            QByteArray body;
            Outcome outcome;
        };
        // A call that reads nothing of its answer takes any value as done.
        const Outcome topAtCap = oc.record.isEmpty() ? Outcome::ok : Outcome::readError;
        // The 100,000 levels are there for the stack: a parser that recursed once per level before
        // checking the depth could overflow it.
        std::vector<Answer> answers = {
            { "top at the limit", nestedObjectLists(cap), topAtCap },
            { "top one over", nestedObjectLists(cap + 1), Outcome::unavailable },
            { "top, 100,000 levels", nestedObjectLists(100000), Outcome::unavailable },
        };
        if (!oc.record.isEmpty()) {
            // The key depth is subtracted inside withDeepKey, so a reminder gets cap - 2 lists
            // within its list and object and still reaches exactly cap. The record stays readable
            // because no reader looks at the key.
            answers.push_back({ "unread key at the limit", withDeepKey(oc.record, oc.keyDepth, cap), Outcome::ok });
            answers.push_back(
                { "unread key one over", withDeepKey(oc.record, oc.keyDepth, cap + 1), Outcome::unavailable });
        }
        for (const Answer &a : answers) {
            SCOPED_TRACE(std::string(oc.name) + ": " + a.name);
            // One answer is queued for one call, which keeps answers and cases in step.
            server.enqueue(FakeResponse::json(200, a.body));
            EXPECT_STREQ(describe(run(oc)), describe(a.outcome));
        }
    }
    // Login and space switch succeed here with "tok-2" in their bodies, so this also checks that
    // the API objects do not store a token they receive.
    EXPECT_EQ(tokens->token(), QStringLiteral("tok-1")) << "an unreadable answer leaves the stored token";
    // Catches a token that was cleared and then written back, which the comparison above would
    // miss.
    EXPECT_EQ(tokens->clears(), 0);
}

// The first two calls read nothing of their answer and the photo is raw bytes, so an empty body
// with status 200 could pass for success; the summary adds a call that reads a record. The
// explicit length 10 keeps the header's zero bytes, where a plain C string would end after three.
TEST_F(ApiObjectsNesting, ABrokenCompressedBodyIsNeverASuccess)
{
    // A gzip header, then bytes that do not inflate: Qt ends such a reply with status 200 and
    // nothing read.
    const QByteArray broken = QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + "not deflate data";
    const ObjectCall calls[] = {
        { "task removal",
            [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(tasksApiProvider)->remove("t1"); } },
        { "meeting cancellation",
            [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(meetingsApiProvider)->cancel("m1"); } },
        { "photo",
            [](ProviderContainer &c) -> QCoro::Task<> {
                // Must throw; going on to the next line is the failure. ADD_FAILURE fits here
                // because FAIL() contains a plain return, which a coroutine does not allow.
                const QByteArray photo = co_await c.read(messagesApiProvider)->photo("c1");
                ADD_FAILURE() << "a photo of " << photo.size() << " bytes";
            } },
        { "tasks summary",
            [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(tasksApiProvider)->summary(); } },
    };
    for (const ObjectCall &oc : calls) {
        SCOPED_TRACE(oc.name);
        // The header is what makes Qt try to inflate the body. Without it the bytes would arrive
        // as they are and the case would only cover text that is not JSON.
        server.enqueue(FakeResponse::json(200, broken).withHeader("Content-Encoding", "gzip"));
        EXPECT_STREQ(describe(run(oc)), describe(Outcome::unavailable));
    }
    EXPECT_EQ(tokens->token(), QStringLiteral("tok-1"));
}

} // namespace
