// Strict reading of the team-work records: each record's good answer, then a table of single
// changes that must fail the whole load and of changes that must still read.
#include "core/json/ReadError.h"
#include "features/meetings/domain/Meeting.h"
#include "features/meetings/domain/MeetingDraft.h"
#include "features/meetings/domain/MeetingSummary.h"
#include "features/messages/domain/ChatMessage.h"
#include "features/messages/domain/Conversation.h"
#include "features/notifications/data/ServerNotice.h"
#include "features/reminders/domain/Reminder.h"
#include "features/tasks/domain/MemberLoad.h"
#include "features/tasks/domain/Task.h"
#include "features/tasks/domain/TaskDetail.h"
#include "features/tasks/domain/TaskDraft.h"
#include "features/tasks/domain/TaskSummary.h"
#include "features/tasks/domain/TaskView.h"
#include "features/team/domain/CompanyProfile.h"
#include "features/team/domain/TeamData.h"
#include "features/team/domain/TeamReport.h"
#include "features/team/domain/TemporaryAccess.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <functional>

using namespace kivo;

namespace {

Json parse(const char *text)
{
    return Json::parse(text);
}

// One change to a good answer: a JSON pointer and the value to put there, or nothing to remove it.
struct Change
{
    // "/1/id" is the id of the second element of a list; the empty pointer is the whole document.
    const char *pointer;
    std::optional<Json> value;
};

// Removing a key is not the same as put(pointer, nullptr), which keeps the key with a JSON null.
// Several records accept both and some refuse one of them, so the tables name each separately.
Change drop(const char *pointer)
{
    return { pointer, std::nullopt };
}
Change put(const char *pointer, Json value)
{
    return { pointer, std::move(value) };
}

// Takes the answer by value and returns the changed copy, so the good answer stays as it was and
// changes never add up from one check to the next.
Json applied(Json j, const Change &c)
{
    const Json::json_pointer p(c.pointer);
    if (c.value) {
        // Writing through the pointer creates a key that is not there yet, as with "/1/extra", and
        // with the empty pointer it replaces the whole document, as when the task list becomes an
        // object.
        j[p] = *c.value;
    } else {
        // Erasing has to go through the parent: for "/1/assignees/0/display_name" that is the
        // object at "/1/assignees/0", and "display_name" is erased from it. An array parent needs
        // a number, hence the conversion of the last part to an index. The root has no last part,
        // so drop("") would throw here.
        Json &parent = j[p.parent_pointer()];
        if (parent.is_array())
            parent.erase(std::stoul(p.back()));
        else
            parent.erase(p.back());
    }
    return j;
}

// Names the change in a failure message, for example "/1/id = 7". A value set to null prints as
// null and a removed key as <removed>, so the two can be told apart.
QString describe(const Change &c)
{
    return QString::fromLatin1(c.pointer) + QStringLiteral(" = ")
        + (c.value ? QString::fromStdString(c.value->dump()) : QStringLiteral("<removed>"));
}

// One reader with its tables. A change in failing must raise ReadError itself; another exception
// type, such as one from the JSON library, fails the test too. A change in accepted must raise
// nothing. The value that was read is thrown away, so what the fields hold is checked in the later
// tests.
struct RecordCase
{
    const char *record;
    std::function<void(const Json &)> read;
    Json good;
    std::vector<Change> failing;
    std::vector<Change> accepted;
};

// Used both in the case table and in TaskFieldsAndMoments, which expects these exact values, so a
// change here has to be carried over there. The moment is in UTC, which makes the step to local
// time visible.
const char *taskJson = R"({"id":"t1","title":"Preparar el inventario","description":"",
    "priority":"high","status":"in_progress","due_at":"2026-03-05T16:30:00Z",
    "assignees":[{"id":"u1","display_name":"Lucía Fernández"}],"can_edit":true,"can_change_status":true})";

// The moments carry an explicit +01:00 and the one participant has a null response.
// LooseFlagsAndDefaults builds on both, and on "virtual" and "scheduled" being the starting values
// it then changes.
const char *meetingJson = R"({"id":"m1","title":"Revisión semanal","description":"Estado de los pedidos",
    "starts_at":"2026-03-05T10:00:00+01:00","ends_at":"2026-03-05T11:00:00+01:00","modality":"virtual",
    "location":"https://meet.example/abc","status":"scheduled","reminder_minutes":15,
    "organizer":{"id":"u1","display_name":"Lucía Fernández","response":"accepted"},
    "participants":[{"id":"u2","display_name":"Mateo García","response":null}],
    "my_response":"accepted","can_edit":false})";

// Serves the member list, the member inside the temporary access answer, and the check of the
// active flag in LooseFlagsAndDefaults.
const char *memberJson = R"({"id":"u2","username":"mgarcia","email":"mateo@example.com",
    "display_name":"Mateo García","role":"employee","status":"active","must_change_password":false,
    "locked":false})";

// Most list answers hold two records and the changes go to the second one, under "/1". A reader
// that stopped after the first record, or skipped a bad one and returned the rest, would raise
// nothing and be caught.
std::vector<RecordCase> cases()
{
    const Json task = Json::parse(taskJson);
    const Json meeting = Json::parse(meetingJson);
    const Json member = Json::parse(memberJson);
    // A task detail is a task with an events list at the same level, so dropping "/can_edit" must
    // fail the detail just as it fails the list.
    Json detail = task;
    detail["events"] = parse(R"([{"kind":"created","detail":"","actor_name":"Lucía",
        "created_at":"2026-03-01T09:00:00.123Z"}])");

    // Some rules to keep when adding rows: a count must be a JSON integer, so 3.0 is refused
    // although it is whole; flags must be true or false, not 1 or "true"; task priority, task
    // status and workload level are matched exactly, with case. Other fields are loose on purpose
    // of the tables: a meeting's modality and status take any value or none, a member's role may
    // be an unknown word but not missing, and a task's unknown extra key is ignored.
    return {
        { "task list", [](const Json &j) { Task::listFromJson(j); }, Json::array({ task, task }),
            { drop("/1/id"), put("/1/id", 7), drop("/1/title"), put("/1/description", nullptr),
                put("/1/priority", "urgent"), put("/1/priority", "High"), put("/1/status", "done"),
                put("/1/status", "Pending"), put("/1/due_at", "mañana"), put("/1/due_at", 20260305),
                drop("/1/assignees"), put("/1/assignees", "Lucía"), put("/1/assignees/0", "u1"),
                drop("/1/assignees/0/display_name"), drop("/1/can_edit"), put("/1/can_edit", "true"),
                put("/1/can_change_status", 1), put("/1", "t2") },
            { drop("/1/due_at"), put("/1/due_at", nullptr), put("/1/assignees", Json::array()),
                put("/1/due_at", "2026-03-05T17:30:00"), put("/1/extra", 3) } },
        { "task list answer", [](const Json &j) { Task::listFromJson(j); }, Json::array({ task }),
            { put("", Json::object({ { "tasks", Json::array() } })) }, {} },
        { "task summary", [](const Json &j) { TaskSummary::fromJson(j); },
            parse(R"({"all":9,"pending":4,"completed":5,"priority":2,"mine":3,"can_create":true})"),
            { drop("/all"), put("/pending", 3.0), put("/mine", "3"), drop("/can_create"),
                put("/can_create", "yes"), put("/completed", nullptr) },
            { put("/can_create", false) } },
        { "task detail", [](const Json &j) { TaskDetail::fromJson(j); }, detail,
            { drop("/can_edit"), drop("/events"), put("/events", Json::object()), drop("/events/0/kind"),
                put("/events/0/created_at", "ayer"), put("/events/0/actor_name", 1) },
            { put("/events", Json::array()), put("/events/0/kind", "title_changed") } },
        { "workload", [](const Json &j) { MemberLoad::listFromJson(j); },
            parse(
                R"([{"user_id":"u1","display_name":"Lucía","open":3,"overdue":1,"due_soon":0,"level":"busy"},
                {"user_id":"u2","display_name":"Mateo","open":0,"overdue":0,"due_soon":0,"level":"free"}])"),
            { put("/1/level", "Busy"), put("/1/level", "full"), put("/1/open", 3.0), drop("/1/due_soon"),
                put("/1/user_id", nullptr) },
            { put("/1/level", "saturated") } },
        { "meeting list", [](const Json &j) { Meeting::listFromJson(j); }, Json::array({ meeting, meeting }),
            { drop("/1/id"), drop("/1/starts_at"), put("/1/starts_at", "2026-13-05T10:00:00Z"),
                put("/1/ends_at", "pronto"), drop("/1/location"), put("/1/reminder_minutes", 15.0),
                put("/1/reminder_minutes", "15"), drop("/1/organizer"), put("/1/organizer", "Lucía"),
                drop("/1/organizer/display_name"), drop("/1/participants"),
                put("/1/participants", Json::object()), put("/1/participants/0/response", 1),
                put("/1/my_response", true), drop("/1/can_edit"), put("/1/can_edit", "no") },
            { drop("/1/modality"), drop("/1/status"), put("/1/modality", "Virtual"), put("/1/status", 3),
                drop("/1/ends_at"), put("/1/ends_at", nullptr), put("/1/participants", Json::array()),
                drop("/1/participants/0/response"), drop("/1/my_response") } },
        { "meeting summary", [](const Json &j) { MeetingSummary::fromJson(j); },
            parse(R"({"upcoming":4,"today":1,"can_create":true})"),
            { drop("/upcoming"), put("/today", 1.0), drop("/can_create"), put("/can_create", 1) }, {} },
        { "conversations", [](const Json &j) { Conversation::listFromJson(j); },
            parse(R"([{"person_id":"u2","display_name":"Mateo","last_message":"Hola","unread":2,
                "role":"employee","last_at":"2026-03-02T08:00:00Z"},
                {"person_id":"u3","display_name":"Sofía","last_message":null,"unread":0,"role":null}])"),
            { drop("/1/person_id"), put("/1/unread", 0.0), drop("/1/unread"), put("/1/last_at", "ayer"),
                put("/1/role", 2), put("/1/last_message", 5), put("/1/display_name", nullptr) },
            { put("/1/last_at", nullptr), drop("/1/role"), drop("/1/last_message") } },
        { "thread", [](const Json &j) { ChatMessage::listFromJson(j); },
            parse(R"([{"id":"c1","body":"Hola","created_at":"2026-03-02T08:00:00Z","read_at":null,
                "mine":false,"has_photo":false},
                {"id":"c2","body":"","created_at":"2026-03-02T08:01:00Z","mine":true,"has_photo":true}])"),
            { drop("/1/id"), drop("/1/body"), put("/1/created_at", "ahora"), drop("/1/mine"),
                put("/1/mine", "true"), put("/1/has_photo", "no") },
            { drop("/1/has_photo"), put("/1/has_photo", nullptr), put("/1/read_at", 12) } },
        { "members", [](const Json &j) { Member::listFromJson(j); }, Json::array({ member, member }),
            { drop("/1/locked"), drop("/1/username"), put("/1/email", 3), drop("/1/role"),
                put("/1/must_change_password", nullptr), put("/1/locked", "false") },
            { drop("/1/email"), put("/1/email", nullptr), put("/1/status", nullptr), drop("/1/status"),
                put("/1/status", "disabled"), put("/1/role", "auditor") } },
        { "temporary access", [](const Json &j) { TemporaryAccess::fromJson(j); },
            Json::object({ { "member", member }, { "temporary_password", "Kivo-7319-abcd" } }),
            { drop("/temporary_password"), put("/temporary_password", 1234), put("/member", "u2"),
                drop("/member/locked") },
            {} },
        { "company", [](const Json &j) { CompanyProfile::fromJson(j); },
            parse(R"({"name":"Panadería Sol","members":5})"),
            { drop("/name"), put("/members", 5.0), put("/members", "5") }, {} },
        { "team report", [](const Json &j) { TeamReport::fromJson(j); },
            parse(R"({"members":[{"name":"Lucía","pending":2,"overdue":0,"completed_this_month":7}],
                "total_pending":2,"total_overdue":1,"total_completed_this_month":7,
                "overdue":[{"title":"Inventario","due_at":"2026-03-05T18:00:00Z","assignees":["Lucía"]}]})"),
            { drop("/members"), put("/members", Json::object()), put("/members/0", 1),
                put("/members/0/pending", 2.5), put("/total_overdue", 1.0),
                drop("/total_completed_this_month"), put("/overdue/0/due_at", "5 de marzo"),
                put("/overdue/0/assignees/0", 7), put("/overdue/0/assignees", "Lucía"), drop("/overdue") },
            { put("/members", Json::array()), put("/overdue", Json::array()),
                put("/overdue/0/assignees", Json::array()) } },
        { "reminders", [](const Json &j) { Reminder::listFromJson(j); },
            parse(
                R"([{"id":"r1","text":"Llamar al gestor","remind_at":"2026-03-02T09:00:00","repeat":"daily"},
                {"id":"r2","text":"Pagar el alquiler","remind_at":"2026-03-05T08:00:00Z","repeat":"none"}])"),
            { drop("/1/id"), put("/1/text", nullptr), drop("/1/remind_at"), put("/1/remind_at", "hoy"),
                put("/1/repeat", 1) },
            { drop("/1/repeat"), put("/1/repeat", nullptr), put("/1/repeat", "monthly") } },
        { "notifications", [](const Json &j) { ServerNotice::listFromJson(j); },
            parse(R"([{"id":"n1","kind":"meeting","title":"Reunión en 10 minutos","body":"Revisión semanal"},
                {"id":"n2","kind":"reminder","title":"Recordatorio","body":"Llamar al gestor"}])"),
            { drop("/1/id"), put("/1/kind", nullptr), drop("/1/title"), put("/1/body", nullptr),
                put("/1/body", 3) },
            { put("/1/kind", "plan_tip") } },
    };
}

TEST(Records, GoodAnswersReadAndEveryStrictFaultFailsTheWholeLoad)
{
    // The table is returned by value, and the loop keeps that temporary alive until it ends, so
    // the references into it stay valid.
    for (const RecordCase &c : cases()) {
        // The unchanged answer has to read first. Otherwise a throw further down could come from
        // the sample itself and not from the change applied to it.
        EXPECT_NO_THROW(c.read(c.good)) << c.record;
        for (const Change &change : c.failing)
            EXPECT_THROW(c.read(applied(c.good, change)), ReadError)
                << c.record << ": " << describe(change).toStdString();
        // The mirror of the loop above: it guards against a reader becoming too strict, for
        // instance refusing a task without a due date.
        for (const Change &change : c.accepted)
            EXPECT_NO_THROW(c.read(applied(c.good, change)))
                << c.record << ": " << describe(change).toStdString();
    }
}

TEST(Records, TaskFieldsAndMoments)
{
    const Task t = Task::fromJson(Json::parse(taskJson));
    EXPECT_EQ(t.id, "t1");
    EXPECT_EQ(t.description, "");
    EXPECT_EQ(t.priority, TaskPriority::high);
    EXPECT_EQ(t.status, TaskStatus::inProgress);
    // An assertion and not an expectation, because the lines below dereference the optional. The
    // size check on the assignees stands before the index for the same reason.
    ASSERT_TRUE(t.dueAt);
    // Comparing two QDateTime values compares instants, so a moment left in UTC would still pass
    // the next line. The time spec is therefore checked by itself.
    EXPECT_EQ(t.dueAt->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(*t.dueAt, QDateTime(QDate(2026, 3, 5), QTime(17, 30))); // 16:30Z is 17:30 in Madrid
    ASSERT_EQ(t.assignees.size(), 1u);
    EXPECT_EQ(t.assignees[0].displayName, QStringLiteral("Lucía Fernández"));
    EXPECT_TRUE(t.canEdit);

    Json noZone = Json::parse(taskJson);
    noZone["due_at"] = "2026-03-05T17:30:00";
    // A moment without an offset is taken as local wall time, so 17:30 stays 17:30. Unlike the
    // 16:30Z case, this holds in any zone.
    EXPECT_EQ(Task::fromJson(noZone).dueAt, QDateTime(QDate(2026, 3, 5), QTime(17, 30)));

    EXPECT_EQ(parseTaskStatus("in_progress"), TaskStatus::inProgress);
    // Matching is by exact text: one capital letter is enough to be refused, and an empty priority
    // is an error, not a default.
    EXPECT_THROW(parseTaskStatus("In_progress"), ReadError);
    EXPECT_EQ(parseTaskPriority("low"), TaskPriority::low);
    EXPECT_THROW(parseTaskPriority(""), ReadError);
    // label() gives the Spanish text for people, while wire() gives the word used with the
    // service. They must not be mixed up, as only the second is fixed by the protocol.
    EXPECT_EQ(label(TaskStatus::inProgress), "En progreso");
    EXPECT_EQ(label(TaskPriority::medium), "Media");
    EXPECT_EQ(wire(TaskView::mine), "mine");
}

TEST(Records, DraftsKeepTheirKeysInOrderWithUtcMoments)
{
    // The expected texts are compared as whole dumps, so key order counts as well as content. The
    // assignees are given as u2, u1 to show that their order is kept and not sorted. The local
    // 17:30 in March is one hour ahead of UTC in Madrid and becomes 16:30:00.000Z, with the
    // milliseconds written even when they are zero.
    TaskDraft draft { "Inventario", "Contar el almacén", TaskPriority::low,
        QDateTime(QDate(2025, 3, 5), QTime(17, 30)), { "u2", "u1" } };
    EXPECT_EQ(draft.toJson().dump(),
        R"({"title":"Inventario","description":"Contar el almacén","priority":"low",)"
        R"("due_at":"2025-03-05T16:30:00.000Z","assignee_ids":["u2","u1"]})");
    // An unset due date is sent as an explicit null and an empty selection as an empty list;
    // neither key is left out.
    draft.dueAt.reset();
    draft.assigneeIds.clear();
    EXPECT_EQ(draft.toJson().dump(),
        R"({"title":"Inventario","description":"Contar el almacén","priority":"low","due_at":null,)"
        R"("assignee_ids":[]})");

    // The two moments lie on both sides of the change to summer time. In Madrid 15:00 on 5 March
    // is 14:00Z, one hour back, while 15:30:00.250 on 5 July is 13:30:00.250Z, two hours back. One
    // fixed offset for both would fail.
    MeetingDraft m { "Revisión", "", QDateTime(QDate(2025, 3, 5), QTime(15, 0)),
        QDateTime(QDate(2025, 7, 5), QTime(15, 30, 0, 250)), true, "https://meet.example/x", 10, { "u3" } };
    EXPECT_EQ(m.toJson().dump(),
        R"({"title":"Revisión","description":"","starts_at":"2025-03-05T14:00:00.000Z",)"
        R"("ends_at":"2025-07-05T13:30:00.250Z","modality":"virtual","location":"https://meet.example/x",)"
        R"("reminder_minutes":10,"participant_ids":["u3"]})");
    // The same draft without an end and not virtual: the end turns into null and the modality into
    // "in_person".
    m.endsAt.reset();
    m.isVirtual = false;
    const Json j = m.toJson();
    EXPECT_TRUE(j.at("ends_at").is_null());
    EXPECT_EQ(j.at("modality"), "in_person");
    EXPECT_TRUE(j.at("reminder_minutes").is_number_integer());
}

TEST(Records, LooseFlagsAndDefaults)
{
    Json meeting = Json::parse(meetingJson);
    Meeting m = Meeting::fromJson(meeting);
    EXPECT_TRUE(m.isVirtual);
    EXPECT_FALSE(m.cancelled);
    EXPECT_FALSE(m.participants[0].response);
    // 10:00+01:00 is 09:00Z, which is 10:00 again on a Madrid clock in March.
    EXPECT_EQ(m.startsAt, QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    // Only the exact word "virtual" sets the flag. Another case, another word or an empty text
    // gives false and no error.
    for (const char *modality : { "Virtual", "in_person", "" }) {
        meeting["modality"] = modality;
        EXPECT_FALSE(Meeting::fromJson(meeting).isVirtual) << modality;
    }
    // Cancelled follows the same rule: capitals leave the meeting standing, and only the
    // lower-case word cancels it.
    meeting["status"] = "CANCELLED";
    EXPECT_FALSE(Meeting::fromJson(meeting).cancelled);
    meeting["status"] = "cancelled";
    EXPECT_TRUE(Meeting::fromJson(meeting).cancelled);

    // The three messages cover read_at as null, as a moment and as a missing key. Only the moment
    // counts as read. The first and third also leave out has_photo, which then reads as false.
    const auto thread = ChatMessage::listFromJson(Json::parse(R"([
        {"id":"a","body":"x","created_at":"2026-03-02T08:00:00Z","read_at":null,"mine":false},
        {"id":"b","body":"","created_at":"2026-03-02T08:00:00Z","read_at":"2026-03-02T08:05:00Z",
         "mine":false,"has_photo":true},
        {"id":"c","body":"y","created_at":"2026-03-02T08:00:00Z","mine":true}])"));
    EXPECT_FALSE(thread[0].read);
    EXPECT_TRUE(thread[1].read);
    EXPECT_TRUE(thread[1].hasPhoto);
    EXPECT_FALSE(thread[2].read);
    EXPECT_FALSE(thread[2].hasPhoto);

    const auto inbox = Conversation::listFromJson(Json::parse(
        R"([{"person_id":"u3","display_name":"Sofía","last_message":null,"unread":0,"role":null}])"));
    // Two nulls end differently: a null role becomes an empty string, while a null last message
    // stays an unset optional.
    EXPECT_EQ(inbox[0].role, QString());
    EXPECT_FALSE(inbox[0].lastMessage);

    const auto reminders = Reminder::listFromJson(
        Json::parse(R"([{"id":"r1","text":"Llamar","remind_at":"2026-03-02T09:00:00","repeat":null}])"));
    // A null repeat is filled in as "none", so code using the reminder has a word to compare and
    // no missing value to handle.
    EXPECT_EQ(reminders[0].repeat, "none");

    // "active" in exactly this spelling makes a member active. "Active" is read without an error
    // but gives an inactive member, and a null email gives an unset optional.
    Json member = Json::parse(memberJson);
    EXPECT_TRUE(Member::fromJson(member).active);
    member["email"] = nullptr;
    member["status"] = "Active";
    const Member inactive = Member::fromJson(member);
    EXPECT_FALSE(inactive.active);
    EXPECT_FALSE(inactive.email);
}

TEST(Records, WhoMayActOnWhom)
{
    TeamData team;
    // canManage is a gate in front of the role rules. It is open for the table and closed at the
    // end of the test, so that the two parts can be seen apart.
    team.canManage = true;
    Member owner { "o", "o", {}, "Dueña", "owner", true, false, false };
    Member manager { "m", "m", {}, "Encargado", "manager", true, false, false };
    Member employee { "e", "e", {}, "Empleada", "employee", true, false, false };
    struct Case
    {
        const char *accountId;
        const char *accountRole;
        const Member *member;
        bool may;
    };
    // An owner may act on a manager or an employee but on no owner, itself or another. A manager
    // may act on an employee but on no manager, and "m2" on "m" shows that the role decides there
    // and not just the id. The last row has an employee's account allowed to act on an employee:
    // with the gate open, the account's own role does not stop it.
    const Case cases[] = {
        { "o", "owner", &manager, true },
        { "o", "owner", &employee, true },
        { "o", "owner", &owner, false }, // itself
        { "o2", "owner", &owner, false }, // another owner
        { "m", "manager", &employee, true },
        { "m2", "manager", &manager, false },
        { "m", "manager", &manager, false },
        { "x", "employee", &employee, true },
    };
    for (const Case &c : cases)
        EXPECT_EQ(team.canActOn(c.accountId, c.accountRole, *c.member), c.may)
            << c.accountRole << " on " << c.member->role.toStdString();
    // Both pairs below were allowed in the table, so a refusal now can come only from the flag.
    team.canManage = false;
    EXPECT_FALSE(team.canActOn("o", "owner", employee));
    EXPECT_FALSE(team.canActOn("m", "manager", employee));
}

} // namespace
