// The briefing records read strictly, the preferences body, and the two summary sentences.
#include "core/json/ReadError.h"
#include "features/briefing/domain/Briefing.h"
#include "features/briefing/domain/BriefingPreferences.h"

#include <gtest/gtest.h>

using namespace kivo;

namespace {

// The moments come in two notations, Z and an explicit +01:00, and one is null. The tests below
// cut or replace exact pieces of this text, so its spacing matters.
const char *goodBriefing = R"({"greeting":"Buenos días","name":"Ana","pending_tasks":3,"overdue_tasks":1,
    "priority_tasks":[{"title":"Pedido de harina","priority":"high","due_at":"2026-03-02T12:00:00Z","overdue":true},
                      {"title":"Carta de cafés","priority":"medium","due_at":null,"overdue":false}],
    "meetings_today":[{"title":"Reunión semanal","starts_at":"2026-03-02T10:00:00+01:00"}],
    "unread_messages":2})";

std::string replaced(const std::string &from, const std::string &what, const std::string &with)
{
    std::string s = from;
    const auto at = s.find(what);
    // Guards against a case that tests the unchanged good text. The check only records the
    // failure, but replace() then throws out_of_range for the missing position, so the case cannot
    // pass unnoticed. Only the first match is replaced.
    EXPECT_NE(at, std::string::npos) << what;
    return s.replace(at, what.size(), with);
}

TEST(BriefingRecords, AGoodBriefingReads)
{
    const Briefing b = Briefing::fromJson(Json::parse(goodBriefing));
    EXPECT_EQ(b.greeting, QStringLiteral("Buenos días"));
    EXPECT_EQ(b.pendingTasks, 3);
    ASSERT_EQ(b.priorityTasks.size(), 2u);
    EXPECT_EQ(b.priorityTasks[0].dueAt->toUTC(), QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC));
    // The moment stays the same while its form changes: 12:00 Z is kept as local time, so it can
    // be shown without another conversion.
    EXPECT_EQ(b.priorityTasks[0].dueAt->timeSpec(), Qt::LocalTime);
    EXPECT_TRUE(b.priorityTasks[0].overdue);
    EXPECT_FALSE(b.priorityTasks[1].dueAt) << "null: no due moment";
    // 10:00 at +01:00 is 09:00 UTC, so the offset in the text is honoured and not dropped.
    EXPECT_EQ(b.meetingsToday.at(0).startsAt.toUTC(), QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC));
    EXPECT_EQ(b.unreadMessages, 2);

    // A task without the key "due_at" has no due moment either.
    const std::string noDue = replaced(goodBriefing, R"("due_at":null,)", "");
    EXPECT_FALSE(Briefing::fromJson(Json::parse(noDue)).priorityTasks[1].dueAt);
}

TEST(BriefingRecords, ABrokenBriefingFailsWhole)
{
    const std::string good = goodBriefing;
    // Each case changes one thing in the good text. Faults deep inside a list, such as the second
    // task's priority, fail the whole record and not just that entry. A due moment may be null,
    // but a text that is no moment is refused.
    const std::pair<const char *, std::string> cases[] = {
        { "pending_tasks 3.0", replaced(good, R"("pending_tasks":3)", R"("pending_tasks":3.0)") },
        { "unread as text", replaced(good, R"("unread_messages":2)", R"("unread_messages":"2")") },
        { "no name", replaced(good, R"("name":"Ana",)", "") },
        { "null greeting", replaced(good, R"("greeting":"Buenos días")", R"("greeting":null)") },
        { "a task without priority", replaced(good, R"("priority":"medium",)", "") },
        { "a task priority as a number", replaced(good, R"("priority":"medium")", R"("priority":2)") },
        { "a task without overdue", replaced(good, R"(,"overdue":false)", "") },
        { "a task due at no moment", replaced(good, R"("due_at":null)", R"("due_at":"mañana")") },
        { "a meeting without a start", replaced(good, R"(,"starts_at":"2026-03-02T10:00:00+01:00")", "") },
        { "meetings as an object", replaced(good, R"([{"title":"Reunión semanal","starts_at":"2026-03-02T10:00:00+01:00"}])",
                                       R"({"title":"Reunión semanal"})") },
        { "a task that is a text", replaced(good, R"({"title":"Carta de cafés","priority":"medium","due_at":null,"overdue":false})",
                                       R"("Carta de cafés")") },
        { "a list instead of an object", std::string("[") + good + "]" },
        { "no body", "null" },
    };
    for (const auto &[name, json] : cases) {
        SCOPED_TRACE(name);
        // Every case is still well-formed JSON, so the refusal comes from fromJson() and not from
        // the parser.
        EXPECT_THROW(Briefing::fromJson(Json::parse(json)), ReadError);
    }
}

TEST(BriefingRecords, PreferencesReadAndWriteTheirFourKeysInOrder)
{
    const auto p = BriefingPreferences::fromJson(
        Json::parse(R"({"preferred_name":null,"morning_start":6,"afternoon_start":13,"night_start":21})"));
    EXPECT_EQ(p, (BriefingPreferences { std::nullopt, 6, 13, 21 }));
    // Comparing the written text fixes the order of the keys too, and shows that a missing name is
    // written as null and not left out.
    EXPECT_EQ(p.toJson().dump(), R"({"preferred_name":null,"morning_start":6,"afternoon_start":13,"night_start":21})");
    EXPECT_EQ((BriefingPreferences { QStringLiteral("Anita"), 0, 12, 23 }).toJson().dump(),
        R"({"preferred_name":"Anita","morning_start":0,"afternoon_start":12,"night_start":23})");
    // An hour written 6.0 is refused although its value is whole, just as a missing night_start is
    // below.
    EXPECT_THROW(BriefingPreferences::fromJson(
                     Json::parse(R"({"preferred_name":null,"morning_start":6.0,"afternoon_start":13,"night_start":21})")),
        ReadError);
    EXPECT_THROW(BriefingPreferences::fromJson(Json::parse(R"({"preferred_name":null,"morning_start":6,"afternoon_start":13})")),
        ReadError);
}

TEST(BriefingRecords, SummarySentences)
{
    struct Case
    {
        // The order here is not that of the sentence: { 3, 2, 0, 1 } means 3 pending, 2 overdue, 0
        // unread and 1 meeting.
        qint64 pending, overdue, unread;
        int meetings;
        const char *summary;
        const char *personal;
    };
    // Each count picks its own form, singular for 1 and plural for 0 and above 1. The overdue
    // sentence vanishes at 0, and the personal version drops meetings and messages but keeps the
    // overdue part.
    const Case cases[] = {
        { 3, 2, 0, 1, "Tienes 3 tareas pendientes, 1 reunión hoy y 0 mensajes sin leer. 2 tareas están vencidas.",
            "Tienes 3 tareas pendientes. 2 tareas están vencidas." },
        { 1, 0, 1, 1, "Tienes 1 tarea pendiente, 1 reunión hoy y 1 mensaje sin leer.", "Tienes 1 tarea pendiente." },
        { 0, 0, 0, 0, "Tienes 0 tareas pendientes, 0 reuniones hoy y 0 mensajes sin leer.", "Tienes 0 tareas pendientes." },
        { 2, 1, 5, 3, "Tienes 2 tareas pendientes, 3 reuniones hoy y 5 mensajes sin leer. 1 tarea está vencida.",
            "Tienes 2 tareas pendientes. 1 tarea está vencida." },
    };
    for (const Case &c : cases) {
        Briefing b;
        b.pendingTasks = c.pending;
        b.overdueTasks = c.overdue;
        b.unreadMessages = c.unread;
        // Default-constructed meetings are enough, because only their number appears in the
        // sentence.
        b.meetingsToday.resize(std::size_t(c.meetings));
        EXPECT_EQ(b.summary(), QString::fromUtf8(c.summary));
        EXPECT_EQ(b.personalSummary(), QString::fromUtf8(c.personal));
    }
}

} // namespace
