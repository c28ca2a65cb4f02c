// The requests of every team-work API object against the fake server: method, target with encoded
// ids, query, body, headers; the answer read into records; strict reading and the token rule.
#include "TeamworkFixture.h"

#include "core/json/ReadError.h"
#include "core/network/ApiFailure.h"
#include "features/meetings/application/MeetingsController.h"
#include "features/messages/application/ThreadController.h"
#include "features/notifications/data/NotificationsApi.h"
#include "features/reminders/data/RemindersApi.h"
#include "features/tasks/application/TasksController.h"
#include "features/team/application/TeamController.h"
#include "features/team/data/TeamReportProvider.h"

using namespace kivo;
using namespace kivo::test;

namespace {

// An id that needs escaping: a blank, a slash and a non-ASCII letter.
const QString oddId = QStringLiteral("id 7/ñ");
// The same id as one path segment: the blank becomes %20, the slash %2F, and the letter its two
// UTF-8 bytes, %C3%B1. A slash left as it is would split the id into two segments.
const QByteArray oddSegment = "id%207%2F%C3%B1";

// Keep the closing brace as the last character: the task detail case chops it off to append the
// events. The strict reading test also replaces the text in_progress, so that must stay the status
// and appear nowhere else.
const char *contractTaskJson = R"({"id":"t1","title":"Preparar el inventario","description":"Contar el almacén",
    "priority":"high","status":"in_progress","due_at":"2026-03-05T16:30:00Z",
    "assignees":[{"id":"u1","display_name":"Lucía Fernández"},{"id":"u2","display_name":"Mateo García"}],
    "can_edit":true,"can_change_status":false})";
// The start carries an offset and the end is null. No field gives the reader's own answer, and the
// list case expects an empty myResponse from that. The strict reading test rewrites the text
// "reminder_minutes":15, so its spelling matters.
const char *contractMeetingJson = R"({"id":"m1","title":"Revisión semanal","description":"",
    "starts_at":"2026-03-05T10:00:00+01:00","ends_at":null,"modality":"virtual",
    "location":"https://meet.example/abc","status":"scheduled","reminder_minutes":15,
    "organizer":{"id":"u1","display_name":"Lucía Fernández"},
    "participants":[{"id":"u2","display_name":"Mateo García","response":"declined"}],"can_edit":true})";
// The locked field comes last because the strict reading test cuts it out together with the comma
// before it, and what remains must still be valid JSON.
const char *contractMemberJson = R"({"id":"u2","username":"mgarcia","email":null,"display_name":"Mateo García",
    "role":"employee","status":"active","must_change_password":true,"locked":false})";

// Wraps one element's text in brackets. Nothing is parsed here, so deliberately wrong elements can
// pass through it too.
QByteArray list(const char *element)
{
    return QByteArray("[") + element + "]";
}

// One request as it should arrive at the server. The target is the raw path with its query, still
// percent-encoded, and is compared byte for byte.
struct Expected
{
    QByteArray method;
    QByteArray target;
    std::optional<Json> body; // the JSON body; nothing for a request without one
};

// One row of the table: the answers to queue, the call that uses them up, and the requests it
// should cause, in sending order. The number of requests is checked too, so an extra one fails the
// row.
struct Contract
{
    const char *name;
    std::vector<FakeResponse> answers;
    // The lambdas stored here are coroutines and capture nothing, so a suspended call depends on
    // no closure. It does hold the container by reference, which must outlive the run.
    std::function<QCoro::Task<>(ProviderContainer &)> call; // calls the API and checks what it read
    std::vector<Expected> requests;
    // When false, the loop skips the Content-Type and body checks but still checks method, target
    // and token.
    bool json = true; // a JSON request (else an upload or a download)
};

// Serves both as the draft that is sent and, through toJson, as the body that is expected. The
// rows using it therefore show that the output of toJson reaches the server unchanged.
TaskDraft sampleTaskDraft()
{
    return TaskDraft { "Inventario", "", TaskPriority::low, QDateTime(QDate(2026, 3, 5), QTime(17, 30)),
        { "u2" } };
}

// Used on both sides in the same way as the task draft. One optional value is left empty, so the
// body also covers a draft that isn't fully filled in.
MeetingDraft sampleMeetingDraft()
{
    return MeetingDraft { "Revisión", "Pedidos", QDateTime(QDate(2026, 3, 5), QTime(15, 0)), std::nullopt,
        false, "Sala 2", 30, { "u2", "u3" } };
}

// Builds the whole table afresh on each call. Two tests walk it: one with a stored token and
// queued answers, one with neither, where each call must fail before the checks after its co_await
// are reached.
std::vector<Contract> contracts()
{
    // An empty object is answer enough for the rows that use this: their calls must finish without
    // throwing, so they can't require any field of it.
    const auto ok = [] { return FakeResponse::json(200, "{}"); };
    return {
        // --- tasks
        { "tasks list", { FakeResponse::json(200, list(contractTaskJson)) },
            [](ProviderContainer &c) -> QCoro::Task<> {
                const auto tasks = co_await c.read(tasksApiProvider)->list(TaskView::mine);
                // EXPECT is used inside these lambdas because gtest's ASSERT leaves the function
                // with a plain return, which a coroutine may not contain. A failed check here
                // therefore doesn't stop the lines below it.
                EXPECT_EQ(tasks.size(), 1u);
                EXPECT_EQ(tasks.at(0).priority, TaskPriority::high);
                // Reads the second assignee, so the list's order and the accented letters of the
                // UTF-8 answer are both covered.
                EXPECT_EQ(tasks.at(0).assignees.at(1).displayName, QStringLiteral("Mateo García"));
                // The answer says 16:30Z. Madrid is at UTC+01:00 in early March, so the local time
                // is 17:30.
                EXPECT_EQ(*tasks.at(0).dueAt, QDateTime(QDate(2026, 3, 5), QTime(17, 30)));
                EXPECT_FALSE(tasks.at(0).canChangeStatus);
            },
            { { "GET", "/tasks?view=mine", std::nullopt } } },
        { "tasks summary",
            { FakeResponse::json(
                200, R"({"all":9,"pending":4,"completed":5,"priority":2,"mine":3,"can_create":true})") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                const TaskSummary s = co_await c.read(tasksApiProvider)->summary();
                // The five numbers all differ, so two swapped fields would show up. The can_create
                // flag of the answer isn't named in the expected value.
                EXPECT_EQ(s, (TaskSummary { 9, 4, 5, 2, 3 }));
            },
            { { "GET", "/tasks/summary", std::nullopt } } },
        { "tasks workload",
            { FakeResponse::json(200,
                R"([{"user_id":"u1","display_name":"Lucía","open":3,"overdue":1,"due_soon":0,"level":"saturated"}])") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                const auto w = co_await c.read(tasksApiProvider)->workload();
                EXPECT_EQ(w.at(0).level, LoadLevel::saturated);
                // Made from open 3 and overdue 1. The due_soon count is 0 and leaves no part in
                // the text, and a single overdue task takes the singular form.
                EXPECT_EQ(w.at(0).detail(), QStringLiteral("3 pendientes, 1 vencida"));
            },
            { { "GET", "/tasks/workload", std::nullopt } } },
        { "task detail",
            { FakeResponse::json(200,
                QByteArray(contractTaskJson).chopped(1)
                    + R"(,"events":[{"kind":"reassigned","detail":"Mateo García","actor_name":"Lucía",
                      "created_at":"2026-03-01T09:00:00Z"}]})") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                // Its answer is the shared task with the final brace chopped off and an events
                // list appended, so the detail is read from one flat object rather than from a
                // task nested in another.
                const TaskDetail d = co_await c.read(tasksApiProvider)->detail(oddId);
                // The label joins a phrase for the kind "reassigned" with the event's detail. The
                // actor's name is not part of it.
                EXPECT_EQ(d.events.at(0).label(), QStringLiteral("Asignó a Mateo García"));
            },
            { { "GET", "/tasks/" + oddSegment, std::nullopt } } },
        { "task create", { FakeResponse::json(201, contractTaskJson) },
            [](ProviderContainer &c) -> QCoro::Task<> {
                // The answer holds a full task, but the row drops the result: what it checks is
                // the request, and that a 201 counts as success.
                co_await c.read(tasksApiProvider)->create(sampleTaskDraft());
            },
            { { "POST", "/tasks", sampleTaskDraft().toJson() } } },
        { "task update", { ok() },
            [](ProviderContainer &c) -> QCoro::Task<> {
                co_await c.read(tasksApiProvider)->update(oddId, sampleTaskDraft());
            },
            { { "PATCH", "/tasks/" + oddSegment, sampleTaskDraft().toJson() } } },
        { "task status", { ok() },
            [](ProviderContainer &c) -> QCoro::Task<> {
                // The enum value inProgress must be sent as in_progress, the same spelling the
                // reader accepts in answers.
                co_await c.read(tasksApiProvider)->setStatus(oddId, TaskStatus::inProgress);
            },
            { { "POST", "/tasks/" + oddSegment + "/status", Json::parse(R"({"status":"in_progress"})") } } },
        { "task delete", { FakeResponse::empty() },
            [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(tasksApiProvider)->remove(oddId); },
            { { "DELETE", "/tasks/" + oddSegment, std::nullopt } } },
        // --- meetings
        { "meetings list", { FakeResponse::json(200, list(contractMeetingJson)) },
            [](ProviderContainer &c) -> QCoro::Task<> {
                const auto m = co_await c.read(meetingsApiProvider)->list(MeetingView::past);
                EXPECT_TRUE(m.at(0).isVirtual);
                EXPECT_FALSE(m.at(0).endsAt);
                EXPECT_EQ(m.at(0).participants.at(0).response, QStringLiteral("declined"));
                // The one participant listed declined, but that is another person's answer and
                // must not be taken for the reader's own.
                EXPECT_FALSE(m.at(0).myResponse);
            },
            { { "GET", "/meetings?view=past", std::nullopt } } },
        { "meetings summary", { FakeResponse::json(200, R"({"upcoming":4,"today":1,"can_create":false})") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                const MeetingSummary s = co_await c.read(meetingsApiProvider)->summary();
                EXPECT_EQ(s, (MeetingSummary { 4, 1 }));
            },
            // The manual scheduler's clock is 2026-03-02 09:00 in Madrid, UTC+01:00.
            { { "GET", "/meetings/summary?tz_offset_minutes=60", std::nullopt } } },
        { "meeting create", { FakeResponse::json(201, contractMeetingJson) },
            [](ProviderContainer &c) -> QCoro::Task<> {
                co_await c.read(meetingsApiProvider)->create(sampleMeetingDraft());
            },
            { { "POST", "/meetings", sampleMeetingDraft().toJson() } } },
        { "meeting update", { ok() },
            [](ProviderContainer &c) -> QCoro::Task<> {
                co_await c.read(meetingsApiProvider)->update(oddId, sampleMeetingDraft());
            },
            { { "PATCH", "/meetings/" + oddSegment, sampleMeetingDraft().toJson() } } },
        { "meeting cancel", { ok() },
            [](ProviderContainer &c) -> QCoro::Task<> {
                // A POST without arguments still sends an empty JSON object. The row spells it out
                // as Json::object(), since a missing body in the table would make the loop skip
                // the check for a POST.
                co_await c.read(meetingsApiProvider)->cancel(oddId);
            },
            { { "POST", "/meetings/" + oddSegment + "/cancel", Json::object() } } },
        { "meeting accept", { ok() },
            [](ProviderContainer &c) -> QCoro::Task<> {
                // The flag decides the word in the body, true for accepted and false for declined
                // in the next row, while the path stays the same.
                co_await c.read(meetingsApiProvider)->respond(oddId, true);
            },
            { { "POST", "/meetings/" + oddSegment + "/respond",
                Json::parse(R"({"response":"accepted"})") } } },
        { "meeting decline", { ok() },
            [](ProviderContainer &c) -> QCoro::Task<> {
                co_await c.read(meetingsApiProvider)->respond(oddId, false);
            },
            { { "POST", "/meetings/" + oddSegment + "/respond",
                Json::parse(R"({"response":"declined"})") } } },
        // --- messages
        { "conversations",
            { FakeResponse::json(200,
                R"([{"person_id":"u2","display_name":"Mateo","last_message":null,"unread":2,"role":"manager",
                    "last_at":"2026-03-02T08:00:00Z"}])") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                const auto inbox = co_await c.read(messagesApiProvider)->conversations();
                // A null last_message becomes an empty optional. The answer's last_at has no place
                // in the expected value, yet it is still read: the strict reading test expects a
                // failure when it isn't a date.
                EXPECT_EQ(inbox.at(0), (Conversation { "u2", "Mateo", std::nullopt, 2, "manager" }));
            },
            { { "GET", "/messages/conversations", std::nullopt } } },
        { "history",
            { FakeResponse::json(200,
                R"([{"id":"c1","body":"Hola","created_at":"2026-03-02T08:00:00Z","read_at":null,"mine":false}])") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                const auto thread = co_await c.read(messagesApiProvider)->history(oddId);
                // 08:00Z is 09:00 in Madrid on this winter date.
                EXPECT_EQ(thread.at(0).createdAt, QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
                // The record keeps a flag instead of a time: a null read_at means not read.
                EXPECT_FALSE(thread.at(0).read);
            },
            { { "GET", "/messages/with/" + oddSegment, std::nullopt } } },
        { "unread", { FakeResponse::json(200, R"({"unread":5})") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                EXPECT_EQ(co_await c.read(messagesApiProvider)->unread(), 5);
            },
            { { "GET", "/messages/unread", std::nullopt } } },
        { "mark thread read", { ok() },
            [](ProviderContainer &c) -> QCoro::Task<> {
                co_await c.read(messagesApiProvider)->markRead(oddId);
            },
            { { "POST", "/messages/with/" + oddSegment + "/read", Json::object() } } },
        { "send", { FakeResponse::json(201, "{}") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                // Here the id travels in the JSON body, so it must arrive as it is, not
                // percent-encoded as in a path.
                co_await c.read(messagesApiProvider)->send(oddId, QStringLiteral("¿Vienes a las 10?"));
            },
            { { "POST", "/messages",
                Json::parse(R"({"recipient_id":"id 7/ñ","body":"¿Vienes a las 10?"})") } } },
        { "send photo", { FakeResponse::json(201, "{}") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                // The body is multipart and not JSON, so the row gives no expected body. The test
                // looks for the bytes, the file name and the content type after its request loop.
                co_await c.read(messagesApiProvider)
                    ->sendPhoto(oddId, QStringLiteral("foto.png"), "PNGBYTES");
            },
            { { "POST", "/messages/with/" + oddSegment + "/photo", std::nullopt } }, false },
        { "photo", { FakeResponse::text(200, "JPEGBYTES", "image/jpeg") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                // The bytes of the answer come back untouched, with no attempt to read them as
                // JSON.
                EXPECT_EQ(co_await c.read(messagesApiProvider)->photo(oddId), QByteArray("JPEGBYTES"));
            },
            { { "GET", "/messages/" + oddSegment + "/photo", std::nullopt } }, false },
        // --- team
        { "team load",
            { FakeResponse::json(200, list(contractMemberJson)),
                FakeResponse::json(200, R"({"managers_can_manage_employees":true,"can_manage":false})") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                // One call, two requests. The queued answers are the members first and the
                // settings second, so this row depends on the requests arriving in that order,
                // which the expected list also fixes.
                const TeamData t = co_await c.read(teamApiProvider)->load();
                EXPECT_EQ(t.members.at(0).displayName, QStringLiteral("Mateo García"));
                EXPECT_TRUE(t.members.at(0).mustChangePassword);
                // The two settings have opposite values, so mixing them up would fail one of these
                // checks.
                EXPECT_TRUE(t.managersCanManageEmployees);
                EXPECT_FALSE(t.canManage);
            },
            { { "GET", "/team/members", std::nullopt }, { "GET", "/team/settings", std::nullopt } } },
        { "company", { FakeResponse::json(200, R"({"name":"Panadería Sol","members":5})") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                const CompanyProfile p = co_await c.read(teamApiProvider)->company();
                EXPECT_EQ(p, (CompanyProfile { QStringLiteral("Panadería Sol"), 5 }));
            },
            { { "GET", "/team/company", std::nullopt } } },
        { "rename company", { ok() },
            [](ProviderContainer &c) -> QCoro::Task<> {
                co_await c.read(teamApiProvider)->renameCompany(QStringLiteral("Panadería Luna"));
            },
            { { "PATCH", "/team/company", Json::parse(R"({"name":"Panadería Luna"})") } } },
        { "enable", { ok() },
            [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(teamApiProvider)->enable(oddId); },
            { { "POST", "/team/members/" + oddSegment + "/enable", Json::object() } } },
        { "disable", { ok() },
            [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(teamApiProvider)->disable(oddId); },
            { { "POST", "/team/members/" + oddSegment + "/disable", Json::object() } } },
        { "unlock", { ok() },
            [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(teamApiProvider)->unlock(oddId); },
            { { "POST", "/team/members/" + oddSegment + "/unlock", Json::object() } } },
        { "reset password",
            { FakeResponse::json(200,
                QByteArray(R"({"member":)") + contractMemberJson + R"(,"temporary_password":"Kivo-7319-abcd"})") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                // The answer nests the member beside the temporary password. The record must carry
                // both, and the strict reading test covers the case where the password is absent.
                const TemporaryAccess a = co_await c.read(teamApiProvider)->resetPassword(oddId);
                EXPECT_EQ(a.temporaryPassword, QStringLiteral("Kivo-7319-abcd"));
                EXPECT_EQ(a.member.id, QStringLiteral("u2"));
            },
            { { "POST", "/team/members/" + oddSegment + "/reset-password", Json::object() } } },
        { "update member", { ok() },
            [](ProviderContainer &c) -> QCoro::Task<> {
                // The caller hands over the JSON of the changes itself, and it must be sent with
                // just those keys.
                co_await c.read(teamApiProvider)->update(oddId, Json::parse(R"({"display_name":"Mateo"})"));
            },
            { { "PATCH", "/team/members/" + oddSegment, Json::parse(R"({"display_name":"Mateo"})") } } },
        { "team setting", { ok() },
            [](ProviderContainer &c) -> QCoro::Task<> {
                co_await c.read(teamApiProvider)->setManagersCanManage(false);
            },
            { { "PATCH", "/team/settings", Json::parse(R"({"managers_can_manage_employees":false})") } } },
        { "create member",
            { FakeResponse::json(201,
                QByteArray(R"({"member":)") + contractMemberJson + R"(,"temporary_password":"Kivo-1111-zzzz"})") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                // Named: GCC 12 destroys a braced temporary inside a co_await twice.
                const MemberDraft draft { "mgarcia", std::nullopt, "Mateo García", "employee" };
                // The draft has no email, and the request must say so with an explicit null rather
                // than leave the key out.
                const TemporaryAccess a = co_await c.read(teamApiProvider)->create(draft);
                EXPECT_EQ(a.temporaryPassword, QStringLiteral("Kivo-1111-zzzz"));
            },
            { { "POST", "/team/members",
                Json::parse(
                    R"({"username":"mgarcia","email":null,"display_name":"Mateo García","role":"employee"})") } } },
        // --- reminders
        { "reminders",
            { FakeResponse::json(
                200, R"([{"id":"r1","text":"Llamar al gestor","remind_at":"2026-03-02T09:00:00"}])") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                const auto r = co_await c.read(remindersApiProvider)->list();
                // The answer has no repeat field; a reminder without one reads as "none" instead
                // of failing.
                EXPECT_EQ(r.at(0).repeat, QStringLiteral("none"));
                // This remind_at has no zone, and is taken as local time: 09:00 stays 09:00,
                // whereas a time ending in Z is shifted.
                EXPECT_EQ(r.at(0).remindAt, QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
            },
            { { "GET", "/reminders", std::nullopt } } },
        { "reminder create", { FakeResponse::json(201, "{}") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                // 09:00 in Madrid on a summer day (UTC+02:00) is 07:00Z.
                co_await c.read(remindersApiProvider)
                    ->create(QStringLiteral("Regar las plantas"), QDateTime(QDate(2026, 6, 10), QTime(9, 0)),
                        QStringLiteral("weekly"));
            },
            { { "POST", "/reminders",
                Json::parse(
                    R"({"text":"Regar las plantas","remind_at":"2026-06-10T07:00:00.000Z","repeat":"weekly"})") } } },
        { "reminder done", { ok() },
            [](ProviderContainer &c) -> QCoro::Task<> {
                co_await c.read(remindersApiProvider)->complete(oddId);
            },
            { { "POST", "/reminders/" + oddSegment + "/done", Json::object() } } },
        { "reminder cancel", { FakeResponse::empty() },
            [](ProviderContainer &c) -> QCoro::Task<> {
                co_await c.read(remindersApiProvider)->cancel(oddId);
            },
            { { "DELETE", "/reminders/" + oddSegment, std::nullopt } } },
        // --- notifications
        { "notifications",
            { FakeResponse::json(
                200, R"([{"id":"n1","kind":"meeting","title":"Reunión en 10 minutos","body":"Revisión"}])") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                const auto n = co_await c.read(notificationsApiProvider)->pending();
                EXPECT_EQ(n.at(0),
                    (ServerNotice { "n1", "meeting", QStringLiteral("Reunión en 10 minutos"), "Revisión" }));
            },
            { { "GET", "/notifications", std::nullopt } } },
        { "notification read", { ok() },
            [](ProviderContainer &c) -> QCoro::Task<> {
                co_await c.read(notificationsApiProvider)->markRead(oddId);
            },
            { { "POST", "/notifications/" + oddSegment + "/read", Json::object() } } },
        { "notification snooze", { ok() },
            [](ProviderContainer &c) -> QCoro::Task<> {
                // The call names no duration, and the request must ask for 10 minutes.
                co_await c.read(notificationsApiProvider)->snooze(oddId);
            },
            { { "POST", "/notifications/" + oddSegment + "/snooze", Json::parse(R"({"minutes":10})") } } },
    };
}

// Gives these tests their own group name; the server, container and token store come from the
// base. googletest creates a new fixture object for each test.
class ApiContract : public TeamworkTest
{ };

TEST_F(ApiContract, EveryOperationSendsItsRequestAndReadsItsAnswer)
{
    for (const Contract &c : contracts()) {
        // Adds the row's name to a failure message, since the checks below are shared by the whole
        // table.
        SCOPED_TRACE(c.name);
        // Requests are counted and indexed per row, so those of the row before must go first.
        server.clearRequests();
        for (const FakeResponse &a : c.answers)
            server.enqueue(a);
        // A throw is reported, but the test goes on, so the requests that were sent are still
        // checked.
        EXPECT_NO_THROW(finish(c.call(*container)));
        // ASSERT, because the loop below indexes the requests by this count. Stopping here also
        // keeps an unused queued answer from being handed to the next row.
        ASSERT_EQ(server.requestCount(), int(c.requests.size()));
        for (std::size_t i = 0; i < c.requests.size(); ++i) {
            const RecordedRequest &r = server.requests()[i];
            const Expected &e = c.requests[i];
            EXPECT_EQ(r.method, e.method);
            EXPECT_EQ(r.target, e.target);
            // Stands outside the JSON branch, so the photo upload and download must carry the
            // token too.
            EXPECT_EQ(r.header("Authorization"), QByteArray("Bearer tok-1"));
            if (c.json) {
                // Holds for GET and DELETE as well, although they send no body.
                EXPECT_EQ(r.header("Content-Type"), QByteArray("application/json"));
                if (e.body) {
                    const Json sent = bodyOf(r);
                    // Text is compared because nlohmann's == treats 10 and 10.0 as equal, while
                    // dump writes them differently.
                    EXPECT_EQ(sent.dump(), e.body->dump()); // same keys, values and order
                    if (e.body->is_object() && e.body->contains("minutes")) {
                        EXPECT_TRUE(sent.at("minutes").is_number_integer());
                    }
                } else if (r.method != "POST") {
                    // A GET or DELETE must send no bytes at all, not even an empty object.
                    EXPECT_TRUE(r.body.isEmpty()) << r.body.toStdString();
                }
            }
        }
        // Wrapped in QByteArray to compare characters; == on two char pointers would compare
        // addresses.
        if (QByteArray(c.name) == "send photo") {
            const QByteArray body = server.last().body;
            EXPECT_TRUE(body.contains("PNGBYTES"));
            EXPECT_TRUE(body.contains("filename=\"foto.png\""));
            // Only the start is compared, because a multipart type is followed by its boundary.
            EXPECT_TRUE(server.last().header("Content-Type").startsWith("multipart/form-data"));
        }
    }
}

TEST_F(ApiContract, WithoutAStoredTokenNothingIsSent)
{
    // Must finish before the loop, or the first calls could still find the token.
    finish(tokens->clear());
    for (const Contract &c : contracts()) {
        SCOPED_TRACE(c.name);
        // A try block rather than EXPECT_THROW, because the code and the message are checked as
        // well. An exception of another type leaves the test and fails it.
        try {
            finish(c.call(*container));
            ADD_FAILURE() << "no failure";
        } catch (const ApiFailure &f) {
            EXPECT_EQ(f.code(), QStringLiteral("not_authenticated"));
            EXPECT_EQ(f.message(), QStringLiteral("Inicia sesión de nuevo."));
        }
    }
    // Counted once for the whole table, as nothing clears the requests in this loop.
    EXPECT_EQ(server.requestCount(), 0);
}

// Percent-encoding can't help with these ids: dots are not escaped, so "/meetings/../cancel" could
// be resolved to "/cancel", and an empty id would turn "/tasks/" plus id into a different path.
// One operation of each API object is tried.
TEST_F(ApiContract, IdsThatCannotBeASegmentAreRefusedBeforeSending)
{
    for (const QString &id : { QString(), QStringLiteral("."), QStringLiteral("..") }) {
        EXPECT_THROW(finish(container->read(tasksApiProvider)->detail(id)), ApiFailure);
        EXPECT_THROW(finish(container->read(meetingsApiProvider)->cancel(id)), ApiFailure);
        EXPECT_THROW(finish(container->read(messagesApiProvider)->history(id)), ApiFailure);
        EXPECT_THROW(finish(container->read(teamApiProvider)->unlock(id)), ApiFailure);
        EXPECT_THROW(finish(container->read(remindersApiProvider)->cancel(id)), ApiFailure);
        EXPECT_THROW(finish(container->read(notificationsApiProvider)->snooze(id)), ApiFailure);
    }
    // An error answer from the server would also arrive as ApiFailure, so the count is what proves
    // that the refusal came before sending.
    EXPECT_EQ(server.requestCount(), 0);
}

// A call and the one answer it must refuse. An empty answer stands for a response with no body.
struct BadAnswer
{
    const char *name;
    QByteArray answer;
    std::function<QCoro::Task<>(ProviderContainer &)> call;
};

TEST_F(ApiContract, AStrictReadingFaultFailsTheWholeLoad)
{
    const auto tasks = [](ProviderContainer &c) -> QCoro::Task<> {
        co_await c.read(tasksApiProvider)->list(TaskView::all);
    };
    const auto meetings = [](ProviderContainer &c) -> QCoro::Task<> {
        co_await c.read(meetingsApiProvider)->list(MeetingView::upcoming);
    };
    QByteArray unknownStatus = list(contractTaskJson);
    // Later joined behind a good task: mid(1) drops the opening bracket, giving a list of one good
    // and one bad element. The good one must not be returned on its own.
    unknownStatus.replace("in_progress", "done");
    QByteArray fractionMinutes = list(contractMeetingJson);
    // 15.0 is the same number as 15 but written as a fraction, and a whole-number field must
    // refuse it.
    fractionMinutes.replace("\"reminder_minutes\":15", "\"reminder_minutes\":15.0");
    QByteArray noLocked = list(contractMemberJson);
    // The comma goes with the field, so the JSON still parses and the failure comes from the
    // missing field.
    noLocked.replace(",\"locked\":false", "");
    const BadAnswer cases[] = {
        { "task with an unknown status", "[" + QByteArray(contractTaskJson) + "," + unknownStatus.mid(1), tasks },
        { "task list that is an object", "{}", tasks },
        { "task list with no body", "", tasks },
        { "summary with 3.0",
            R"({"all":3.0,"pending":4,"completed":5,"priority":2,"mine":3,"can_create":true})",
            [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(tasksApiProvider)->summary(); } },
        { "workload level by another case",
            R"([{"user_id":"u1","display_name":"L","open":1,"overdue":0,"due_soon":0,"level":"Busy"}])",
            [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(tasksApiProvider)->workload(); } },
        { "detail without can_edit",
            R"({"id":"t1","title":"x","description":"","priority":"low","status":"pending","assignees":[],
                "can_change_status":true,"events":[]})",
            [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(tasksApiProvider)->detail("t1"); } },
        { "meeting reminder with a fraction", fractionMinutes, meetings },
        { "meeting summary without can_create", R"({"upcoming":1,"today":0})",
            [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(meetingsApiProvider)->summary(); } },
        { "unread with a fraction", R"({"unread":1.0})",
            [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(messagesApiProvider)->unread(); } },
        { "unread as a list", R"([1])",
            [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(messagesApiProvider)->unread(); } },
        { "conversation with a bad last_at",
            R"([{"person_id":"u2","display_name":"M","unread":0,"last_at":"ayer"}])",
            [](ProviderContainer &c) -> QCoro::Task<> {
                co_await c.read(messagesApiProvider)->conversations();
            } },
        { "company members as text", R"({"name":"Sol","members":"5"})",
            [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(teamApiProvider)->company(); } },
        { "reset without the password", QByteArray(R"({"member":)") + contractMemberJson + "}",
            [](ProviderContainer &c) -> QCoro::Task<> {
                co_await c.read(teamApiProvider)->resetPassword("u2");
            } },
        { "reminder without text", R"([{"id":"r1","remind_at":"2026-03-02T09:00:00"}])",
            [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(remindersApiProvider)->list(); } },
        { "notification with a null body", R"([{"id":"n1","kind":"meeting","title":"t","body":null}])",
            [](ProviderContainer &c) -> QCoro::Task<> {
                co_await c.read(notificationsApiProvider)->pending();
            } },
    };
    for (const BadAnswer &c : cases) {
        SCOPED_TRACE(c.name);
        // Each of these calls takes one answer, so the queue is empty again before the next case.
        // The status is 200 throughout, leaving the content as the only reason to fail.
        server.enqueue(c.answer.isEmpty() ? FakeResponse::empty(200) : FakeResponse::json(200, c.answer));
        EXPECT_THROW(finish(c.call(*container)), ReadError);
    }

    // One member without "locked" fails the whole team, whichever request answers first.
    server.on("GET", "/team/members", FakeResponse::json(200, noLocked));
    // Answers are tied to their routes here instead of queued, because the two requests run
    // together and might not arrive in a fixed order. The settings are valid, so the fault can
    // only come from the members.
    server.on("GET", "/team/settings",
        FakeResponse::json(200, R"({"managers_can_manage_employees":true,"can_manage":true})"));
    EXPECT_THROW(finish(container->read(teamApiProvider)->load()), ReadError);
}

TEST_F(ApiContract, TeamLoadAsksBothAtOnceAndPassesTheFirstFailure)
{
    // The members answer waits; the settings fail at once: the settings' failure came first.
    server.on("GET", "/team/members",
        FakeResponse::json(200, list(contractMemberJson)).after(std::chrono::milliseconds(150)));
    server.on("GET", "/team/settings", FakeResponse::error(503, "maintenance", "En mantenimiento."));
    try {
        finish(container->read(teamApiProvider)->load());
        ADD_FAILURE() << "no failure";
    } catch (const ApiFailure &f) {
        // The server's own error code must reach the caller unchanged.
        EXPECT_EQ(f.code(), QStringLiteral("maintenance"));
    }
    EXPECT_EQ(server.requestCount(), 2);
    // The failure alone wouldn't prove this, since asking one after the other would also end with
    // the settings' error. Requests in flight together need separate connections.
    EXPECT_NE(server.requests()[0].connection, server.requests()[1].connection) << "sent side by side";
}

TEST_F(ApiContract, TeamReportReadsWithTheTokenAndWithoutOneSendsNothing)
{
    server.enqueue(FakeResponse::json(200,
        R"({"members":[{"name":"Lucía","pending":2,"overdue":0,"completed_this_month":7}],"total_pending":2,
            "total_overdue":1,"total_completed_this_month":7,
            "overdue":[{"title":"Inventario","due_at":"2026-03-05T18:00:00Z","assignees":[]}]})"));
    {
        // The callback does nothing; the subscription is there to start the load and keep the
        // provider in use while its state is read.
        Subscription s = container->watch(teamReportProvider, [](const auto &) {});
        auto &e = container->element(teamReportProvider);
        // Runs the event loop until the load ends. ASSERT, since the lines below read a value that
        // exists only after success.
        ASSERT_TRUE(spinUntil([&] { return !e.state().isLoading(); }));
        ASSERT_TRUE(e.state().hasValue());
        const TeamReport &r = e.state().value();
        EXPECT_EQ(r.members.at(0).completedThisMonth, 7);
        // 18:00Z is 19:00 in Madrid on this winter date.
        EXPECT_EQ(r.overdue.at(0).due, QDateTime(QDate(2026, 3, 5), QTime(19, 0)));
        EXPECT_TRUE(r.overdue.at(0).assignees.empty());
        EXPECT_EQ(server.last().target, QByteArray("/reports/team"));
        EXPECT_EQ(server.last().header("Authorization"), QByteArray("Bearer tok-1"));
    }
    // The subscription ended with the block above. Flushing lets the unused element go, so the
    // next watch starts a new load instead of finding the report already read.
    container->flushReleases();
    finish(tokens->clear());
    Subscription s = container->watch(teamReportProvider, [](const auto &) {});
    auto &e = container->element(teamReportProvider);
    ASSERT_TRUE(spinUntil([&] { return !e.state().isLoading(); }));
    // A provider keeps its failure in the state rather than throwing it at the watcher, so the
    // code is taken from there.
    EXPECT_EQ(failureCode(e.state().error()), QStringLiteral("not_authenticated"));
    // Still the one request of the first half: the second load ended before sending.
    EXPECT_EQ(server.requestCount(), 1);
}

} // namespace
