// The personal client against the stand-in: Elena's and Ana's personal samples read strictly, and
// every change the screens send is accepted and shows in the next list.
#include "personal/SpacesFixture.h"

#include "features/personal/data/PersonalApi.h"

#include <algorithm>

using namespace kivo;
using namespace kivo::test;

namespace {

// Adds nothing to StandinTest; the separate name only groups these cases. GoogleTest builds a new
// fixture object for each case, so nothing kept in the fixture's members carries over from one to
// the next.
class PersonalStandin : public StandinTest
{ };

// An empty list gives false, so EXPECT_TRUE on this also proves that the list has entries, while
// EXPECT_FALSE passes on an empty one. The result of await can be passed directly, because the
// temporary lives until the whole expression ends.
template<typename T, typename F>
bool any(const std::vector<T> &list, F f)
{
    return std::any_of(list.begin(), list.end(), f);
}

TEST_F(PersonalStandin, ElenasSamplesReadStrictly)
{
    signIn("elena", "elena-demo-2026");
    const auto api = container->read(personalApiProvider);
    const auto events = await(api->events());
    // Stops here on a short list: is_sorted is true for zero or one event and would then prove
    // nothing.
    ASSERT_GE(events.size(), 4u);
    EXPECT_TRUE(any(events, [](const CalendarEvent &e) { return e.isStudy(); }));
    EXPECT_TRUE(any(events, [](const CalendarEvent &e) { return !e.isStudy(); }));
    EXPECT_TRUE(std::is_sorted(events.begin(), events.end(),
        [](const CalendarEvent &a, const CalendarEvent &b) { return a.startsAt < b.startsAt; }));
    const QDate today = QDate::currentDate();
    // The samples have to move with the calendar, or these two checks would fail in a later month.
    // The year is compared as well because after December (12) comes month 1 of another year.
    const QDate nextMonth = QDate(today.year(), today.month(), 1).addMonths(1);
    EXPECT_TRUE(any(events, [&](const CalendarEvent &e) {
        return e.startsAt.date().month() == today.month() && e.startsAt.date().year() == today.year();
    }));
    EXPECT_TRUE(any(events, [&](const CalendarEvent &e) {
        return e.startsAt.date().month() == nextMonth.month() && e.startsAt.date().year() == nextMonth.year();
    }));

    const auto notes = await(api->notes());
    EXPECT_TRUE(any(notes, [](const Note &n) { return n.body.isEmpty(); }));
    EXPECT_TRUE(any(notes, [](const Note &n) { return !n.body.isEmpty(); }));

    const auto habits = await(api->habits());
    // A habit fits exactly one of the four pairs, so the samples need at least four habits. The
    // message names the pair that is missing.
    for (bool active : { true, false })
        for (bool done : { true, false })
            EXPECT_TRUE(any(habits, [&](const Habit &h) { return h.active == active && h.doneToday == done; }))
                << "active " << active << ", done " << done;

    const auto goals = await(api->goals());
    EXPECT_TRUE(any(goals, [](const Goal &g) { return g.done; }));
    EXPECT_TRUE(any(goals, [](const Goal &g) { return !g.done; }));

    const auto routines = await(api->routines());
    EXPECT_TRUE(any(routines, [](const Routine &r) {
        return r.name == QStringLiteral("Gimnasio") && r.schedule() == QStringLiteral("L X V · 07:30");
    }));
}

// Notes, habits, goals and routines are read back with back(), so a new entry has to come last in
// its list. Events are ordered by start time and are looked up by title instead.
TEST_F(PersonalStandin, ElenasChangesShowInTheNextList)
{
    signIn("elena", "elena-demo-2026");
    const auto api = container->read(personalApiProvider);

    await(api->createEvent(QStringLiteral("Examen de conducir"), QDateTime::currentDateTime().addDays(3), true));
    auto events = await(api->events());
    auto added = std::find_if(events.begin(), events.end(),
        [](const CalendarEvent &e) { return e.title == QStringLiteral("Examen de conducir"); });
    ASSERT_NE(added, events.end());
    EXPECT_TRUE(added->isStudy());
    // added points into events, so its id is used before the next line replaces the list.
    await(api->deleteEvent(added->id));
    events = await(api->events());
    EXPECT_FALSE(any(events, [](const CalendarEvent &e) { return e.title == QStringLiteral("Examen de conducir"); }));

    await(api->createNote(QStringLiteral("Nueva nota"), QStringLiteral("Con texto")));
    auto notes = await(api->notes());
    // Must stop on a mismatch: the last note would then be one of the samples, and the update and
    // delete below would hit it.
    ASSERT_EQ(notes.back().title, QStringLiteral("Nueva nota"));
    await(api->updateNote(notes.back().id, QStringLiteral("Nota cambiada"), QString()));
    notes = await(api->notes());
    EXPECT_EQ(notes.back().title, QStringLiteral("Nota cambiada"));
    EXPECT_TRUE(notes.back().body.isEmpty());
    await(api->deleteNote(notes.back().id));
    EXPECT_FALSE(any(await(api->notes()), [](const Note &n) { return n.title == QStringLiteral("Nota cambiada"); }));

    await(api->createHabit(QStringLiteral("Estirar"), QStringLiteral("weekly")));
    auto habits = await(api->habits());
    // A copy, so that the id stays usable after habits is read again.
    const Habit fresh = habits.back();
    EXPECT_EQ(fresh.frequencyLabel(), QStringLiteral("Semanal"));
    EXPECT_FALSE(fresh.doneToday);
    await(api->checkHabit(fresh.id));
    // Pausing must neither drop the habit from the list nor undo today's check: both flags are
    // read from the last entry afterwards.
    await(api->setHabitActive(fresh.id, false));
    habits = await(api->habits());
    EXPECT_TRUE(habits.back().doneToday);
    EXPECT_FALSE(habits.back().active);

    await(api->createGoal(QStringLiteral("Correr una media maratón")));
    auto goals = await(api->goals());
    // If a new goal were already done, completing it would prove nothing.
    ASSERT_FALSE(goals.back().done);
    await(api->completeGoal(goals.back().id));
    goals = await(api->goals());
    EXPECT_TRUE(goals.back().done);
    await(api->deleteGoal(goals.back().id));

    // Days are numbered from Monday: 1, 3 and 7 come back as L, X and D, followed by the time.
    await(api->createRoutine(QStringLiteral("Piscina"), { 1, 3, 7 }, QStringLiteral("21:15")));
    auto routines = await(api->routines());
    EXPECT_EQ(routines.back().schedule(), QStringLiteral("L X D · 21:15"));
    await(api->deleteRoutine(routines.back().id));
    EXPECT_FALSE(any(await(api->routines()), [](const Routine &r) { return r.name == QStringLiteral("Piscina"); }));
}

// Apart from the unknown note, a call here carries one bad value beside acceptable ones, so the
// refusal can only be about that value.
TEST_F(PersonalStandin, BadBodiesAreRefusedWithASpanishDetail)
{
    signIn("elena", "elena-demo-2026");
    const auto api = container->read(personalApiProvider);
    // Two spaces, not an empty title: a plain test for emptiness would let this through.
    EXPECT_EQ(codeOf(api->createEvent(QStringLiteral("  "), QDateTime::currentDateTime(), false)),
        QStringLiteral("invalid_data"));
    EXPECT_EQ(codeOf(api->createHabit(QStringLiteral("Leer"), QStringLiteral("monthly"))), QStringLiteral("invalid_data"));
    // 8 is just past Sunday, which is 7.
    EXPECT_EQ(codeOf(api->createRoutine(QStringLiteral("Yoga"), { 8 }, QStringLiteral("07:00"))),
        QStringLiteral("invalid_data"));
    // The hour needs two digits: "07:00" is well formed, "7:00" is not.
    EXPECT_EQ(codeOf(api->createRoutine(QStringLiteral("Yoga"), { 1 }, QStringLiteral("7:00"))),
        QStringLiteral("invalid_data"));
    EXPECT_EQ(codeOf(api->deleteNote(QStringLiteral("no-such-note"))), QStringLiteral("not_found"));
}

TEST_F(PersonalStandin, AnasLinkedSpaceHasItsOwnSamples)
{
    // The third argument makes the difference: signed in with it, the account reads personal data;
    // without it, the same account gets "forbidden" below.
    signIn("ana", "ana-demo-2026", true);
    const auto api = container->read(personalApiProvider);
    const auto events = await(api->events());
    EXPECT_TRUE(any(events, [](const CalendarEvent &e) { return e.title == QStringLiteral("Repaso de contabilidad"); }));
    EXPECT_FALSE(await(api->notes()).empty());
    EXPECT_FALSE(await(api->habits()).empty());
    EXPECT_FALSE(await(api->goals()).empty());
    EXPECT_FALSE(await(api->routines()).empty());

    // The company account itself has no personal space.
    signIn("ana", "ana-demo-2026");
    // The client is read from the container again, since api was taken under the first sign-in.
    EXPECT_EQ(codeOf(container->read(personalApiProvider)->events()), QStringLiteral("forbidden"));
}

} // namespace
