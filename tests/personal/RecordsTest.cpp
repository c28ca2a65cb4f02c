// The personal records read strictly, and their labels.
#include "core/json/ReadError.h"
#include "features/personal/domain/CalendarEvent.h"
#include "features/personal/domain/Goal.h"
#include "features/personal/domain/Habit.h"
#include "features/personal/domain/Note.h"
#include "features/personal/domain/Routine.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kivo;

namespace {

// Checks how five kinds of personal records are read from JSON, and the label text that two of
// them produce. Well-formed lists go through the listFromJson functions and the resulting fields
// are compared; a table of malformed inputs then has to end in a ReadError for each row. The label
// tests skip JSON and set the record fields directly, so a reading fault cannot disturb them. The
// tests share no state and can run in any order.
Json parse(const char *text)
{
    return Json::parse(text);
}

TEST(PersonalRecords, GoodListsRead)
{
    const auto events = CalendarEvent::listFromJson(parse(R"([
        {"id":"e1","title":"Repaso de contabilidad","kind":"study","starts_at":"2026-03-05T17:00:00Z"},
        {"id":"e2","title":"Cena","kind":"event","starts_at":"2026-03-05T21:00:00"},
        {"id":"e3","title":"Feria","kind":"festivo","starts_at":"2026-03-06T10:00:00+01:00"}])"));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_TRUE(events[0].isStudy());
    EXPECT_EQ(events[0].startsAt.toUTC(), QDateTime(QDate(2026, 3, 5), QTime(17, 0), Qt::UTC));
    // Checked separately because QDateTime equality compares the instant: a value left in UTC
    // would pass the line above.
    EXPECT_EQ(events[0].startsAt.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(events[1].startsAt, QDateTime(QDate(2026, 3, 5), QTime(21, 0))); // no zone: local
    EXPECT_FALSE(events[1].isStudy());
    EXPECT_FALSE(events[2].isStudy()) << "an unknown kind is an ordinary event";
    // The unknown kind stays in the record as received, not replaced by "event".
    EXPECT_EQ(events[2].kind, QStringLiteral("festivo"));

    const auto notes = Note::listFromJson(parse(R"([{"id":"n1","title":"<b>Hola</b>","body":""}])"));
    // Markup in a title is kept character for character. An empty body is a valid value, while a
    // missing one is an error in the table further down.
    EXPECT_EQ(notes.at(0), (Note { "n1", "<b>Hola</b>", "" }));

    const auto habits = Habit::listFromJson(parse(R"([
        {"id":"h1","name":"Agua","frequency":"weekly","active":false,"done_today":true}])"));
    // The two flags differ, so a reader that swapped active and done_today would fail here.
    EXPECT_EQ(habits.at(0), (Habit { "h1", "Agua", "weekly", false, true }));

    const auto routines = Routine::listFromJson(parse(R"([{"id":"r1","name":"Gimnasio","days":[1,3,5],"at_time":"07:30"}])"));
    EXPECT_EQ(routines.at(0).days, (std::vector<int> { 1, 3, 5 }));

    EXPECT_TRUE(CalendarEvent::listFromJson(parse("[]")).empty());
}

TEST(PersonalRecords, AGoalTargetMayBeAbsentNullADateOrAMoment)
{
    // Each variant is pasted straight after the value of done, so it brings its own leading comma;
    // the empty one leaves the key out.
    for (const char *target : { "", R"(,"target_date":null)", R"(,"target_date":"2026-06-30")",
             R"(,"target_date":"2026-06-30T00:00:00Z")", R"(,"target_date":"2026-06-30T18:00:00.250+02:00")" }) {
        SCOPED_TRACE(target);
        const std::string text = std::string(R"([{"id":"g1","title":"Ahorrar","done":true)") + target + "}]";
        const auto goals = Goal::listFromJson(Json::parse(text));
        // All five variants must equal a goal built from id, title and done alone: an accepted
        // target does not affect the comparison.
        EXPECT_EQ(goals.at(0), (Goal { "g1", "Ahorrar", true }));
    }
}

// One malformed input and the reader that must refuse it. A null json pointer means the loop
// assembles the text itself, which is different from the text "null", a parsed JSON null.
struct Bad
{
    const char *name;
    const char *json;
    std::function<void(const Json &)> read;
};

TEST(PersonalRecords, ABrokenElementFailsTheWholeList)
{
    const auto events = [](const Json &j) { (void)CalendarEvent::listFromJson(j); };
    const auto notes = [](const Json &j) { (void)Note::listFromJson(j); };
    const auto habits = [](const Json &j) { (void)Habit::listFromJson(j); };
    const auto goals = [](const Json &j) { (void)Goal::listFromJson(j); };
    const auto routines = [](const Json &j) { (void)Routine::listFromJson(j); };
    const char *goodEvent = R"({"id":"e1","title":"Cena","kind":"event","starts_at":"2026-03-05T21:00:00Z"})";
    // Leaves the array open after a valid element; the loop appends the broken one and the closing
    // bracket.
    const std::string withGood = std::string("[") + goodEvent + ",";
    // Most rows break one thing in an otherwise good record. A bare date is refused as an event
    // start although a goal target accepts it. 4294967297 is 2^32 + 1, so cutting it to 32 bits
    // would give 1, a believable day; it has to be refused instead.
    const Bad cases[] = {
        { "event without kind", R"([{"id":"e1","title":"Cena","starts_at":"2026-03-05T21:00:00Z"}])", events },
        { "event with a null title", R"([{"id":"e1","title":null,"kind":"event","starts_at":"2026-03-05T21:00:00Z"}])",
            events },
        { "event with a numeric id", R"([{"id":7,"title":"Cena","kind":"event","starts_at":"2026-03-05T21:00:00Z"}])",
            events },
        { "event with a date for a start", R"([{"id":"e1","title":"Cena","kind":"event","starts_at":"2026-03-05"}])",
            events },
        { "a good event, then a broken one", nullptr, events },
        { "an object instead of a list", R"({"id":"e1"})", events },
        { "a list of texts", R"(["e1"])", events },
        { "no body at all", "null", events },
        { "note without body", R"([{"id":"n1","title":"Compra"}])", notes },
        { "note body as a number", R"([{"id":"n1","title":"Compra","body":3}])", notes },
        { "habit without done_today", R"([{"id":"h1","name":"Agua","frequency":"daily","active":true}])", habits },
        { "habit active as text", R"([{"id":"h1","name":"Agua","frequency":"daily","active":"true","done_today":false}])",
            habits },
        { "habit frequency null", R"([{"id":"h1","name":"Agua","frequency":null,"active":true,"done_today":false}])",
            habits },
        { "goal target of mañana", R"([{"id":"g1","title":"x","done":false,"target_date":"mañana"}])", goals },
        { "goal target as a number", R"([{"id":"g1","title":"x","done":false,"target_date":20260630}])", goals },
        { "goal target as an impossible date", R"([{"id":"g1","title":"x","done":false,"target_date":"2026-02-30"}])",
            goals },
        { "goal without done", R"([{"id":"g1","title":"x"}])", goals },
        { "routine days [1.0]", R"([{"id":"r1","name":"Gym","days":[1.0],"at_time":"07:30"}])", routines },
        { "routine days as text", R"([{"id":"r1","name":"Gym","days":"1,3","at_time":"07:30"}])", routines },
        { "routine day beyond an int", R"([{"id":"r1","name":"Gym","days":[4294967297],"at_time":"07:30"}])",
            routines },
        { "routine without at_time", R"([{"id":"r1","name":"Gym","days":[1]}])", routines },
    };
    for (const Bad &c : cases) {
        SCOPED_TRACE(c.name);
        // Parsing stays outside EXPECT_THROW, so only the record reader can supply the expected
        // exception. The assembled second event lacks starts_at, which shows that a good first
        // element does not rescue the list.
        const Json j = c.json ? Json::parse(c.json)
                              : Json::parse(withGood + R"({"id":"e2","title":"x","kind":"event"}])");
        EXPECT_THROW(c.read(j), ReadError);
    }
}

TEST(PersonalRecords, FrequencyLabels)
{
    // Only the exact lowercase "weekly" gives "Semanal"; other text, the empty string included,
    // falls back to "Diario".
    const std::pair<const char *, const char *> cases[] = {
        { "weekly", "Semanal" }, { "daily", "Diario" }, { "monthly", "Diario" }, { "", "Diario" }, { "Weekly", "Diario" } };
    for (const auto &[frequency, label] : cases) {
        Habit h;
        h.frequency = QString::fromUtf8(frequency);
        EXPECT_EQ(h.frequencyLabel(), QString::fromUtf8(label)) << frequency;
    }
}

TEST(PersonalRecords, RoutineScheduleKeepsTheServiceOrder)
{
    struct Case
    {
        std::vector<int> days;
        const char *time;
        const char *label;
    };
    // Days 1 to 7 become L M X J V S D in the order stored, without sorting: { 7, 1 } gives "D L".
    // Numbers outside that range each become "?", so { 0, 8, -1, 4 } gives "? ? ? J". With no days
    // the separator remains, leading space included.
    const Case cases[] = {
        { { 1, 3, 5 }, "07:30", "L X V · 07:30" },
        { { 7, 1 }, "22:00", "D L · 22:00" },
        { {}, "22:00", " · 22:00" },
        { { 1, 2, 3, 4, 5, 6, 7 }, "06:00", "L M X J V S D · 06:00" },
        { { 0, 8, -1, 4 }, "09:15", "? ? ? J · 09:15" },
    };
    for (const Case &c : cases) {
        Routine r;
        r.days = c.days;
        r.atTime = QString::fromUtf8(c.time);
        EXPECT_EQ(r.schedule(), QString::fromUtf8(c.label));
    }
}

} // namespace
