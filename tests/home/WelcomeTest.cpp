// The welcome: its summary against the fake server, its lines, and the overlay's timings on the
// manual clock.
#include "HomeHarness.h"
#include "core/platform/HeapTrim.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/PlainLabel.h"

#include "core/theme/AppPalette.h"
#include "features/companion/presentation/KivoMascot.h"
#include "features/tasks/application/TasksController.h"
#include "features/welcome/application/WelcomeSummaryProvider.h"
#include "features/welcome/presentation/KivoWelcomeOverlay.h"
#include "features/welcome/presentation/WelcomeCard.h"

#include <QAccessible>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QCursor>
#include <QPainter>
#include <QPaintEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// Builds one meeting as the server would send it. The four values go into a single arg() call,
// which replaces all markers in one pass, so a title that itself contained "%3" would be left as
// it is. The start carries no zone and is expected back as the same local time.
QByteArray meeting(const char *id, const char *title, const char *start, bool cancelled = false)
{
    return QStringLiteral(R"({"id":"%1","title":"%2","description":"","starts_at":"%3","ends_at":null,
        "modality":"in_person","location":"Sala","status":"%4","reminder_minutes":15,
        "organizer":{"id":"u1","display_name":"Ana"},"participants":[],"can_edit":false})")
        .arg(QString::fromLatin1(id), QString::fromUtf8(title), QString::fromLatin1(start),
            QString::fromLatin1(cancelled ? "cancelled" : "scheduled"))
        .toUtf8();
}

// The counts all differ, so a summary that read another field than "pending" would show 9, 2, 1 or
// 3 instead of 7.
const QByteArray summaryBody = R"({"all":9,"pending":7,"completed":2,"priority":1,"mine":3,"can_create":true})";

// Loads the summary once, as a host would by watching it.
WelcomeSummary load(HomeHarness &h)
{
    // Empty until the first callback, which keeps "not told yet" apart from "told it is loading".
    // It is declared before the subscription that writes to it, so the subscription is destroyed
    // first.
    std::optional<AsyncValue<WelcomeSummary>> last;
    // The watch lives until this function returns. Ending it there is what lets a later check find
    // the provider released.
    Subscription watch = h.container->watch(welcomeSummaryProvider, [&](const AsyncValue<WelcomeSummary> &s) { last = s; });
    EXPECT_TRUE(spinUntil([&] { return last && !last->isLoading(); }));
    EXPECT_TRUE(last->hasValue()) << "the summary never fails";
    return last->value();
}

// --- Lines ----------------------------------------------------------------------------------------

TEST(WelcomeLabels, Table)
{
    const QDateTime now(QDate(2026, 3, 2), QTime(10, 0));
    // A summary whose meetings loaded but hold nothing upcoming. The same value therefore serves
    // both the task counts and the "Sin reuniones próximas" line.
    auto tasks = [](std::optional<qint64> n) { return WelcomeSummary { n, true, std::nullopt, std::nullopt }; };
    // A missing summary means still loading, while a summary with a missing count means that the
    // tasks failed. The two must not read alike.
    EXPECT_EQ(pendingTasksLabel(std::nullopt), QStringLiteral("Cargando…"));
    EXPECT_EQ(nextMeetingLabel(std::nullopt, now), QStringLiteral("Cargando…"));
    EXPECT_EQ(pendingTasksLabel(tasks(std::nullopt)), QStringLiteral("No se pudieron cargar tus tareas"));
    EXPECT_EQ(pendingTasksLabel(tasks(0)), QStringLiteral("No tienes tareas pendientes"));
    EXPECT_EQ(pendingTasksLabel(tasks(1)), QStringLiteral("1 tarea pendiente"));
    EXPECT_EQ(pendingTasksLabel(tasks(7)), QStringLiteral("7 tareas pendientes"));
    // An empty title alone would read as no meetings; it is the false loaded flag that turns the
    // line into a failure.
    EXPECT_EQ(nextMeetingLabel(WelcomeSummary { 1, false, std::nullopt, std::nullopt }, now),
        QStringLiteral("No se pudieron cargar tus reuniones"));
    EXPECT_EQ(nextMeetingLabel(tasks(1), now), QStringLiteral("Sin reuniones próximas"));
    EXPECT_EQ(nextMeetingLabel(WelcomeSummary { 1, true, QStringLiteral("Cata"), QDateTime(QDate(2026, 3, 2), QTime(16, 30)) }, now),
        QStringLiteral("Cata · hoy 16:30"));

    struct Row
    {
        QDateTime at;
        const char *text;
    };
    // Dates other than today and tomorrow are written day before month without leading zeros, so 3
    // May is "3/5", while the time keeps its zeros, "09:05". Yesterday has no word of its own and
    // is shown as a date.
    const Row rows[] = {
        { QDateTime(QDate(2026, 3, 2), QTime(16, 30)), "hoy 16:30" },
        { QDateTime(QDate(2026, 3, 3), QTime(9, 5)), "mañana 09:05" },
        { QDateTime(QDate(2026, 5, 3), QTime(14, 0)), "3/5 14:00" },
        { QDateTime(QDate(2026, 3, 1), QTime(8, 0)), "1/3 08:00" },
    };
    for (const Row &r : rows)
        EXPECT_EQ(meetingTimeLabel(r.at, now), QString::fromUtf8(r.text)) << r.text;
}

TEST(WelcomeLabels, DaysAreCountedOnLocalDatesAcrossTheClockChange)
{
    // Saturday 28 March 2026 12:00 in Madrid; the clocks go forward that night, so Monday 11:30 is
    // 46.5 hours later: two dates later, not "mañana".
    const QDateTime now(QDate(2026, 3, 28), QTime(12, 0));
    const QDateTime at(QDate(2026, 3, 30), QTime(11, 30));
    // Stops the test when the process does not run in a zone with this clock change. The wall
    // clock shows 47.5 hours between the two moments, and the skipped hour leaves 46.5. That holds
    // just one full span of 24 hours, so counting elapsed days would give "mañana".
    ASSERT_EQ(now.secsTo(at), qint64(46.5 * 3600));
    EXPECT_EQ(meetingTimeLabel(at, now), QStringLiteral("30/3 11:30"));
    // 23:30 tonight is still today, 00:10 is tomorrow.
    EXPECT_EQ(meetingTimeLabel(QDateTime(QDate(2026, 3, 28), QTime(23, 30)), now), QStringLiteral("hoy 23:30"));
    // Only 12 hours and 10 minutes ahead, and in the very night of the change, yet already the
    // next date.
    EXPECT_EQ(meetingTimeLabel(QDateTime(QDate(2026, 3, 29), QTime(0, 10)), now), QStringLiteral("mañana 00:10"));
}

// --- The summary ----------------------------------------------------------------------------------

TEST(WelcomeSummaryLoad, BothAnswersInOrderEarliestNotCancelledFirst)
{
    HomeHarness h;
    h.server.on("GET", "/tasks/summary", FakeResponse::json(200, summaryBody));
    // The list is out of order on purpose. The first entry is the latest, and the earliest one is
    // cancelled, so taking the first or the earliest without looking at the status would give
    // "Tarde" or "Cancelada".
    h.server.on("GET", "/meetings", FakeResponse::json(200,
        "[" + meeting("m3", "Tarde", "2026-03-04T17:00:00") + "," + meeting("m1", "Cancelada", "2026-03-02T10:00:00", true)
            + "," + meeting("m2", "Cata de panes", "2026-03-03T09:05:00") + "]"));
    const WelcomeSummary s = load(h);
    EXPECT_EQ(s.pendingTasks, 7);
    EXPECT_TRUE(s.meetingsLoaded);
    EXPECT_EQ(s.nextMeetingTitle, QStringLiteral("Cata de panes"));
    EXPECT_EQ(s.nextMeetingAt, QDateTime(QDate(2026, 3, 3), QTime(9, 5)));
    ASSERT_EQ(h.server.requestCount(), 2);
    // The positions pin the order of the steps: tasks first, then meetings. The fake answers were
    // registered by path alone, so the query of the second request is checked here.
    EXPECT_EQ(h.server.requests()[0].target, "/tasks/summary");
    EXPECT_EQ(h.server.requests()[1].target, "/meetings?view=upcoming");
    EXPECT_EQ(nextMeetingLabel(s, h.clock.now()), QStringLiteral("Cata de panes · mañana 09:05"));
}

TEST(WelcomeSummaryLoad, EachStepKeepsItsOwnFailure)
{
    // The answers to both steps and the line each must lead to. A failure in one step may change
    // its own line but not the other one.
    struct Row
    {
        const char *name;
        FakeResponse tasks;
        FakeResponse meetings;
        const char *tasksLine;
        const char *meetingLine;
    };
    // A malformed body counts as a failure: "pending" sent as the text "7" is refused and not
    // converted. A list with nothing but cancelled meetings is a good answer, so it reads as no
    // meetings and not as an error.
    const Row rows[] = {
        { "tasks fail", FakeResponse::error(500, "server_error", "Fallo"),
            FakeResponse::json(200, "[" + meeting("m1", "Cata", "2026-03-02T16:30:00") + "]"),
            "No se pudieron cargar tus tareas", "Cata · hoy 16:30" },
        { "tasks malformed", FakeResponse::json(200, R"({"pending":"7"})"), FakeResponse::json(200, "[]"),
            "No se pudieron cargar tus tareas", "Sin reuniones próximas" },
        { "meetings fail", FakeResponse::json(200, summaryBody), FakeResponse::error(503, "server_unavailable", "No"),
            "7 tareas pendientes", "No se pudieron cargar tus reuniones" },
        { "meetings malformed", FakeResponse::json(200, summaryBody),
            FakeResponse::json(200, R"([{"id":3,"title":["no"]}])"), "7 tareas pendientes",
            "No se pudieron cargar tus reuniones" },
        { "only cancelled", FakeResponse::json(200, summaryBody),
            FakeResponse::json(200, "[" + meeting("m1", "Anulada", "2026-03-02T16:30:00", true) + "]"),
            "7 tareas pendientes", "Sin reuniones próximas" },
    };
    for (const Row &r : rows) {
        // A fresh harness for each row, so the request count starts at zero and no summary from
        // the row before is still held.
        HomeHarness h;
        h.server.on("GET", "/tasks/summary", r.tasks);
        h.server.on("GET", "/meetings", r.meetings);
        const WelcomeSummary s = load(h);
        EXPECT_EQ(pendingTasksLabel(s), QString::fromUtf8(r.tasksLine)) << r.name;
        EXPECT_EQ(nextMeetingLabel(s, h.clock.now()), QString::fromUtf8(r.meetingLine)) << r.name;
        EXPECT_EQ(h.server.requestCount(), 2) << r.name << ": the second step runs after a failed first";
    }
}

TEST(WelcomeSummaryLoad, AFailureThatIsNoServiceFailureStillGivesASummary)
{
    // A step that throws something that is not even an exception class.
    HomeHarness h(false, { overrideWith(tasksApiProvider, Provider<std::shared_ptr<TasksApi>>::Factory([](Ref &) -> std::shared_ptr<TasksApi> {
        // An int slips past a handler for std::exception, so only a catch-all keeps it from ending
        // the whole summary. It is thrown while the tasks service is being made, before any tasks
        // request could go out.
        throw 42;
    })) });
    h.server.on("GET", "/meetings", FakeResponse::json(200, "[]"));
    const WelcomeSummary s = load(h);
    // The count stays empty and does not become 0, since 0 would tell the user that there are no
    // pending tasks.
    EXPECT_FALSE(s.pendingTasks);
    EXPECT_TRUE(s.meetingsLoaded);
    EXPECT_EQ(pendingTasksLabel(s), QStringLiteral("No se pudieron cargar tus tareas"));
}

TEST(WelcomeSummaryLoad, ReleasedWhenUnwatchedAndLoadedAgainOnTheNextWatch)
{
    HomeHarness h;
    h.server.on("GET", "/tasks/summary", FakeResponse::json(200, summaryBody));
    h.server.on("GET", "/meetings", FakeResponse::json(200, "[]"));
    load(h);
    // The subscription inside load() is already gone. Pending events are run before the check, so
    // that a release left to the event loop has happened too.
    drainEvents();
    EXPECT_FALSE(h.container->exists(welcomeSummaryProvider));
    load(h);
    // Two requests show that the second watch asked the server again and did not reuse the first
    // result.
    EXPECT_EQ(h.server.requestsTo("GET", "/tasks/summary").size(), 2u);
}

// --- The overlay ----------------------------------------------------------------------------------

void leave(QWidget *w);

// Counts the runs of the overlay's two callbacks, so a test can tell which one ran, that it ran
// once, and that nothing ran at all.
struct Calls
{
    int view = 0;
    int dismiss = 0;
};

// Shows an overlay whose greeting and dates follow the harness clock. Without a summary it starts
// in its loading state. Tests that show several overlays in one harness delete each before they
// make the next.
KivoWelcomeOverlay *overlay(HomeHarness &h, Calls &calls, std::optional<WelcomeSummary> summary = std::nullopt,
    QString name = QStringLiteral("Ana Torres"))
{
    auto *o = new KivoWelcomeOverlay(name, h.clock.now(), summary, [&calls] { ++calls.view; },
        [&calls] { ++calls.dismiss; });
    h.show(o, QSize(428, 216));
    leave(o); // the pointer starts outside
    return o;
}

void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    drainEvents();
}

// Sends the event straight to the widget and leaves the real cursor where it is. Tests in which
// the true pointer position matters have to set QCursor as well.
void enter(QWidget *w)
{
    QEnterEvent e(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), w->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(w, &e);
}

void leave(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}

// The 8760 ms are 1300 of entry, 7000 of stay and 460 of exit. The callback runs at the end of the
// exit, and the extra 30 seconds show that it does not run again.
TEST(WelcomeOverlay, DismissedOnceAtExactly8760)
{
    HomeHarness h;
    Calls calls;
    overlay(h, calls);
    h.advance(8759ms);
    EXPECT_EQ(calls.dismiss, 0);
    h.advance(1ms);
    EXPECT_EQ(calls.dismiss, 1);
    EXPECT_EQ(calls.view, 0);
    h.advance(30s);
    EXPECT_EQ(calls.dismiss, 1);
}

// Once the entrance is over, what the start-up and its frames left free on the heap is given back,
// once.
TEST(WelcomeOverlay, GivesFreedMemoryBackOnceWhenItsEntranceEnds)
{
    HomeHarness h;
    Calls calls;
    overlay(h, calls);
    // The counter belongs to the process and not to this overlay, so the test compares against its
    // value at this point and not against zero.
    const int releases = freedMemoryReleases();
    h.advance(KivoWelcomeOverlay::entryDuration - 1ms);
    // Run before each look at the counter, so that a release left to the event loop is counted on
    // the right side of the boundary.
    drainEvents();
    EXPECT_EQ(freedMemoryReleases(), releases);
    h.advance(1ms);
    drainEvents();
    EXPECT_EQ(freedMemoryReleases(), releases + 1);
    // Carries the overlay to the end of its stay, where a second release would show if leaving
    // also triggered one.
    h.advance(KivoWelcomeOverlay::stayDuration);
    drainEvents();
    EXPECT_EQ(freedMemoryReleases(), releases + 1);
}

TEST(WelcomeOverlay, ARestingPointerHoldsItAndLeavingGivesSevenSecondsAgain)
{
    HomeHarness h;
    Calls calls;
    KivoWelcomeOverlay *o = overlay(h, calls);
    h.advance(1300ms);
    enter(o);
    // Much longer than the seven-second stay, so the overlay would be long gone if hovering only
    // slowed the countdown.
    h.advance(25s);
    EXPECT_EQ(calls.dismiss, 0);
    leave(o);
    // Leaving starts a full stay and not what remained of the old one: 7000 ms plus the exit of
    // 460 make 7460, checked one millisecond before and at that point.
    h.advance(7459ms);
    EXPECT_EQ(calls.dismiss, 0);
    h.advance(1ms);
    EXPECT_EQ(calls.dismiss, 1);
}

// No leave event comes when the window moves away from under a resting pointer: the overlay looks
// where the pointer really is.
TEST(WelcomeOverlay, AWindowMovedFromUnderTheRestingPointerEndsTheHold)
{
    struct Row
    {
        const char *name;
        QPoint moveBy;
        bool held;
    };
    // The pointer rests at the overlay's centre, (214, 108) in its 428 by 216. Moving the window
    // by (6, 4) leaves the pointer at (208, 104), still inside; moving it by (700, 400) leaves it
    // at (-486, -292), outside.
    const Row rows[] = {
        { "moved away", QPoint(700, 400), false },
        { "moved a little, the pointer still on it", QPoint(6, 4), true },
    };
    for (const Row &r : rows) {
        HomeHarness h;
        Calls calls;
        h.root->move(100, 100);
        KivoWelcomeOverlay *o = overlay(h, calls);
        h.advance(1300ms);
        // The real cursor is placed before the enter event is sent, because the overlay checks a
        // hover against the true position and would not believe the event alone.
        QCursor::setPos(o->mapToGlobal(o->rect().center()));
        enter(o);
        drainEvents();
        ASSERT_TRUE(o->isHovered()) << r.name;
        // Only the window moves and the test sends no leave event. The overlay has to notice by
        // itself that the pointer is no longer over it.
        h.root->move(h.root->pos() + r.moveBy);
        drainEvents();
        EXPECT_EQ(o->isHovered(), r.held) << r.name;
        // When the hold ends, the full stay starts at the move, so dismissal comes 7460 ms later.
        // When it does not, nothing may happen then, nor in the 25 seconds that follow.
        h.advance(7459ms);
        EXPECT_EQ(calls.dismiss, 0) << r.name;
        h.advance(1ms);
        EXPECT_EQ(calls.dismiss, r.held ? 0 : 1) << r.name;
        h.advance(25s);
        EXPECT_EQ(calls.dismiss, r.held ? 0 : 1) << r.name;
    }
}

TEST(WelcomeOverlay, AnEnterThePointerNoLongerBacksAtTheEntrysEndHoldsNothing)
{
    HomeHarness h;
    Calls calls;
    h.root->move(100, 100);
    KivoWelcomeOverlay *o = overlay(h, calls);
    // Far from the window at (100, 100), so the enter event sent below contradicts where the
    // pointer really is.
    QCursor::setPos(QPoint(1800, 1000));
    drainEvents();
    h.advance(500ms);
    // Entered while the window sat elsewhere; it has been placed since.
    enter(o);
    // 500 plus 800 reaches the end of the entry at 1300 ms. The hover is checked against the
    // cursor by then and dropped, so the countdown runs as if nobody had entered and ends at 8760
    // ms in total.
    h.advance(800ms);
    EXPECT_FALSE(o->isHovered());
    h.advance(7459ms);
    EXPECT_EQ(calls.dismiss, 0);
    h.advance(1ms);
    EXPECT_EQ(calls.dismiss, 1);
}

TEST(WelcomeOverlay, PinHoldsItAndUnpinGivesSevenSecondsAgain)
{
    HomeHarness h;
    Calls calls;
    KivoWelcomeOverlay *o = overlay(h, calls);
    h.advance(1300ms);
    click(o->card()->pinButton());
    EXPECT_TRUE(o->isPinned());
    EXPECT_EQ(o->card()->pinButton()->toolTip(), QStringLiteral("Dejar de fijar"));
    // Takes the hover away, so that for the next 25 seconds the pin is the only thing holding the
    // overlay.
    leave(o);
    h.advance(25s);
    EXPECT_EQ(calls.dismiss, 0);
    click(o->card()->pinButton());
    leave(o); // the click moved the pointer in; it goes away again
    EXPECT_EQ(o->card()->pinButton()->toolTip(), QStringLiteral("Fijar"));
    // The clock stands still between unpinning and leaving, so one new stay of 7000 ms and the
    // exit of 460 are counted from here.
    h.advance(7459ms);
    EXPECT_EQ(calls.dismiss, 0);
    h.advance(1ms);
    EXPECT_EQ(calls.dismiss, 1);
}

// The pin's glyph is drawn moved; its focus ring must sit around the button all the same.
TEST(WelcomeOverlay, TheFocusedPinIsRingedOnItsOwnEdges)
{
    HomeHarness h;
    Calls calls;
    KivoWelcomeOverlay *o = overlay(h, calls);
    h.advance(1300ms);
    QWidget *pin = o->card()->pinButton();
    // The button may already have the focus, and the reference picture has to show it without its
    // ring.
    pin->clearFocus();
    ASSERT_FALSE(pin->hasFocus());
    const QImage plain = pin->grab().toImage();
    // Tab is the reason given because the ring belongs to keyboard focus; the picture taken next
    // must differ from the plain one.
    pin->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(pin->hasFocus());
    const QImage ringed = pin->grab().toImage();
    ASSERT_EQ(plain.size(), ringed.size());
    // The grabbed pictures are in device pixels while the probe points are logical, so the points
    // are scaled before the pixels are read.
    const int dpr = int(ringed.devicePixelRatio());
    // The probes lie one logical pixel in from the middle of the left edge and of the top edge.
    // Both have to change, so a ring that followed the glyph's shift away from either edge would
    // be caught.
    for (const QPoint at : { QPoint(1, pin->height() / 2), QPoint(pin->width() / 2, 1) }) {
        const QPoint px = at * dpr;
        EXPECT_NE(plain.pixel(px), ringed.pixel(px)) << at.x() << "," << at.y();
    }
}

TEST(WelcomeOverlay, OnlyTheFirstActionRunsAfterTheExit)
{
    HomeHarness h;
    Calls calls;
    KivoWelcomeOverlay *o = overlay(h, calls);
    h.advance(1300ms);
    click(o->card()->activitiesButton());
    h.advance(100ms);
    // Falls 100 ms into the exit that the first click started. The choice is made by then, so this
    // click neither replaces it nor starts the exit anew.
    click(o->card()->closeButton());
    EXPECT_EQ(calls.view + calls.dismiss, 0) << "nothing before the exit's end";
    // 100 + 359 is one millisecond short of the 460 ms exit, so the chosen callback has not run
    // yet.
    h.advance(359ms);
    EXPECT_EQ(calls.view, 0);
    h.advance(1ms);
    EXPECT_EQ(calls.view, 1);
    h.advance(20s);
    EXPECT_EQ(calls.view, 1);
    EXPECT_EQ(calls.dismiss, 0);
}

TEST(WelcomeOverlay, ClicksBeforeTheEntryEndsDoNothing)
{
    HomeHarness h;
    Calls calls;
    KivoWelcomeOverlay *o = overlay(h, calls);
    h.advance(1200ms);
    click(o->card()->closeButton());
    click(o->card()->activitiesButton());
    // Calls the button directly, past any mouse handling in the overlay. The refusal must
    // therefore also hold where the button's action arrives.
    o->card()->closeButton()->click(); // even when it reaches the button
    // Together the steps reach 1299 and then 1799 ms. A click remembered until the entry's end at
    // 1300 would have finished its exit at 1760, so the counts below would show it.
    h.advance(99ms);
    h.advance(500ms);
    EXPECT_EQ(calls.view + calls.dismiss, 0);
    EXPECT_FALSE(o->isLeaving());
}

// Collects the regions of the paint events a widget gets.
class PaintedRegions : public QObject
{
public:
    // As an event filter it sees the widget's events before the widget does. Qt removes the filter
    // by itself when this object is destroyed.
    explicit PaintedRegions(QWidget *w) { w->installEventFilter(this); }
    QList<QRegion> regions;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            regions.append(static_cast<QPaintEvent *>(event)->region());
        // Returning false passes the event on. With true the widget would never paint, and the
        // test would change what it watches.
        return false;
    }
};

// The overlay paints the card's surface alone: while the portal opens and the mascot rises, before
// the surface comes in, and once the entry is over, only their own boxes are painted again.
TEST(WelcomeOverlay, BeforeTheSurfaceAndAfterTheEntryOnlyWhatMovesIsRepainted)
{
    HomeHarness h;
    Calls calls;
    KivoWelcomeOverlay *o = overlay(h, calls);
    PaintedRegions painted(o);
    // Both boxes are in the overlay's own coordinates, the same as those of the recorded paint
    // regions, so they can be compared directly.
    const QRegion moving = QRegion(o->portal()->geometry()) | QRegion(o->mascot()->geometry());
    // Walks the clock in steps of at most 16 ms, so that the frames in between are painted instead
    // of skipped in one jump. The last step takes what is left: 870 ms are 54 steps of 16 and one
    // of 6.
    auto frames = [&](std::chrono::milliseconds span) {
        for (auto left = span; left > 0ms; left -= 16ms)
            h.advance(std::min<std::chrono::milliseconds>(left, 16ms));
    };
    auto onlyMoving = [&](const char *when) {
        SCOPED_TRACE(when);
        // Without this an empty list would pass the loop below, and a test in which nothing was
        // painted at all would look like a success.
        EXPECT_FALSE(painted.regions.isEmpty()) << "the portal and the mascot move";
        for (const QRegion &r : painted.regions)
            EXPECT_TRUE((r - moving).isEmpty()) << r.boundingRect().x() << "," << r.boundingRect().y() << " "
                                                << r.boundingRect().width() << "x" << r.boundingRect().height();
        painted.regions.clear();
    };
    // The surface comes in from 68 % of the entry (884 ms).
    frames(870ms);
    onlyMoving("entering");
    frames(KivoWelcomeOverlay::entryDuration - 870ms);
    ASSERT_TRUE(o->entryComplete());
    // Drops what was painted while the surface came in, since repainting more than the two boxes
    // is expected then. Only the time at rest is judged next.
    painted.regions.clear();
    // Three seconds fit well inside the seven-second stay, so the exit cannot begin and repaint
    // the surface.
    frames(3s);
    onlyMoving("at rest");
}

// The largest difference of a channel between two pictures of one size, and the pixels that differ.
std::pair<int, int> difference(const QImage &a, const QImage &b)
{
    // The two pictures must have the same size, because the second is read at the first one's
    // coordinates.
    int most = 0;
    int pixels = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // The widest gap among red, green, blue and alpha, so a change in a single channel is
            // not averaged away.
            const int d = std::max({ std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q)) });
            most = std::max(most, d);
            // The comparison adds 1 for a pixel that differs at all and 0 for an equal one.
            pixels += d > 0;
        }
    return { most, pixels };
}

// The open portal is blitted from the picture kept once its look was painted twice: over a page it
// shows what painting it there as it is shows, but for a level or two on the edges of the glow and
// the ring, blended once into the picture and once onto the page.
TEST(WelcomeOverlay, TheOpenPortalBlittedFromItsKeptPictureLooksAsPaintedDirectly)
{
    HomeHarness h;
    Calls calls;
    KivoWelcomeOverlay *o = overlay(h, calls);
    // Goes a little past the entry, so the portal is fully open; it is the open portal whose
    // picture is kept.
    h.advance(KivoWelcomeOverlay::entryDuration + 100ms);
    ASSERT_TRUE(o->entryComplete());
    WelcomePortal *portal = o->portal();
    // What the portal paints itself, over nothing.
    auto ownPaint = [portal] {
        QImage image(portal->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Empty render flags leave out the window background and the child widgets, and the image
        // keeps its transparent pixels wherever the portal paints nothing.
        portal->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    };
    for (const AppPalette &colors : { AppPalette::light(), AppPalette::dark() }) {
        for (const QColor page : { colors.background, colors.tint, QColor(0x3A, 0x7F, 0xC4) }) {
            SCOPED_TRACE(page.name().toStdString());
            // Changing the palette gives the portal a new look, so a picture kept for the one
            // before must not be used again.
            AppPalette::setFor(portal, colors);
            auto over = [&](const std::function<void(QPainter &)> &draw) {
                // An opaque format filled with the page colour, so both ways of painting are
                // compared as they would end up on a page and not by their alpha.
                QImage image(portal->size(), QImage::Format_RGB32);
                image.fill(page);
                QPainter p(&image);
                draw(p);
                return image;
            };
            (void)ownPaint(); // a new look is painted as it is, and kept when painted again
            // Paints the same look a second time, which brings in the kept picture, and lays the
            // result over the page.
            const QImage blitted = over([&](QPainter &p) { p.drawImage(0, 0, ownPaint()); });
            const QImage painted = over([&](QPainter &p) {
                // Takes the portal's present open and glow values, so the direct painting shows
                // the same moment of the animation as the blitted one.
                WelcomePortal::paint(p, portal->rect(), portal->openValue(), portal->glowValue(), colors);
            });
            // Makes sure that a kept picture was really there; otherwise two direct paintings
            // would be compared and would agree for the wrong reason.
            ASSERT_TRUE(portal->isKept());
            const auto [most, pixels] = difference(blitted, painted);
            // Rounding may move a channel by two levels at most, and fewer than a fifth of the
            // pixels may differ at all, so a shifted or faded picture does not pass.
            EXPECT_LE(most, 2);
            EXPECT_LT(pixels, portal->width() * portal->height() / 5);
        }
    }
}

// Reduced motion ends 1100 ms sooner than the 8760 ms of the full one. Input is accepted from the
// start, which the second block proves by clicking before the clock has moved at all.
TEST(WelcomeOverlay, ReducedMotionClickableAtOnceAndGoneAt7660)
{
    {
        HomeHarness h(true);
        Calls calls;
        KivoWelcomeOverlay *o = overlay(h, calls);
        EXPECT_TRUE(o->acceptsInput());
        h.advance(7659ms);
        EXPECT_EQ(calls.dismiss, 0);
        h.advance(1ms);
        EXPECT_EQ(calls.dismiss, 1);
    }
    {
        HomeHarness h(true);
        Calls calls;
        KivoWelcomeOverlay *o = overlay(h, calls);
        click(o->card()->activitiesButton());
        h.advance(460ms);
        EXPECT_EQ(calls.view, 1);
    }
}

TEST(WelcomeOverlay, DestroyedDuringItsExitItRunsNothing)
{
    HomeHarness h;
    Calls calls;
    KivoWelcomeOverlay *o = overlay(h, calls);
    h.advance(1300ms);
    click(o->card()->closeButton());
    // 200 ms into the 460 ms exit, so the chosen callback is still waiting when the overlay is
    // deleted. The five seconds after that would let a surviving timer fire.
    h.advance(200ms);
    delete o;
    h.advance(5s);
    EXPECT_EQ(calls.view + calls.dismiss, 0);
}

TEST(WelcomeOverlay, ANewSummaryChangesTheLinesInPlace)
{
    HomeHarness h;
    Calls calls;
    KivoWelcomeOverlay *o = overlay(h, calls);
    // Still inside the 1300 ms entry, so the new summary arrives while the card is coming in.
    h.advance(1000ms);
    EXPECT_EQ(o->card()->tasksLine(), QStringLiteral("Cargando…"));
    EXPECT_EQ(o->card()->meetingLine(), QStringLiteral("Cargando…"));
    const double before = o->entryValue();
    o->setSummary(WelcomeSummary { 1, true, std::nullopt, std::nullopt });
    EXPECT_EQ(o->card()->tasksLine(), QStringLiteral("1 tarea pendiente"));
    EXPECT_EQ(o->card()->meetingLine(), QStringLiteral("Sin reuniones próximas"));
    EXPECT_GE(o->entryValue(), before) << "the entry goes on";
    // 1000 ms have passed already, and 7759 + 1 more make the usual 8760. A countdown restarted by
    // the new summary would dismiss later.
    h.advance(7759ms);
    EXPECT_EQ(calls.dismiss, 0);
    h.advance(1ms);
    EXPECT_EQ(calls.dismiss, 1) << "the timings are unchanged";
}

// The card's height needs its greeting alone: the two lines are cut to their room when the card is
// first painted, and a new summary cuts them again but leaves the greeting as it was laid out.
TEST(WelcomeCardText, TheLinesAreCutWhenFirstPaintedAndANewSummaryKeepsTheGreeting)
{
    const QDateTime now(QDate(2026, 3, 2), QTime(16, 0));
    WelcomeCard card(QStringLiteral("Ana Torres"), now, std::nullopt, false, {});
    // Asking for the size lays out the greeting, which the height depends on, and must leave the
    // two lines uncut.
    EXPECT_GT(card.sizeHint().height(), 0);
    EXPECT_FALSE(card.linesAreCut());
    const QString greeting = card.greetingLines().front();
    const WelcomeSummary summary { 1, true, std::nullopt, std::nullopt };
    card.setSummary(summary);
    EXPECT_GT(card.sizeHint().height(), 0);
    EXPECT_FALSE(card.linesAreCut());
    // Compares the addresses of the character data and not the text. Equal addresses mean that the
    // very same string is still in use, and since the copy above keeps it alive, a newly built one
    // could not land at that address.
    EXPECT_EQ(card.greetingLines().front().constData(), greeting.constData());
    const QImage painted = card.grab().toImage();
    EXPECT_TRUE(card.linesAreCut());
    // A card built with the summary from the start is the reference: changing the summary
    // afterwards must give the same pixels.
    WelcomeCard fresh(QStringLiteral("Ana Torres"), now, summary, false, {});
    EXPECT_EQ(fresh.grab().toImage(), painted);
    card.setSummary(WelcomeSummary { 2, true, std::nullopt, std::nullopt });
    // New texts make the earlier cut useless, so it is dropped at once and made again by the next
    // painting.
    EXPECT_FALSE(card.linesAreCut());
    EXPECT_NE(card.grab().toImage(), painted);
}

TEST(WelcomeCardText, TheNameIsPlainTextAndGreetedWhole)
{
    // Sets the clock to 16:00, which is what makes the greeting "¡Buenas tardes".
    HomeHarness h(false, {}, QDateTime(QDate(2026, 3, 2), QTime(16, 0)));
    Calls calls;
    KivoWelcomeOverlay *o = overlay(h, calls, std::nullopt, QStringLiteral("<b>Ana</b> María"));
    EXPECT_EQ(o->card()->greetingLead(), QStringLiteral("¡Buenas tardes, "));
    // Joined because the greeting may be wrapped. The isolate marks are then removed, so the check
    // holds whether or not the name carries them, and the tags must appear as typed.
    QString drawn = o->card()->greetingLines().join(QString());
    drawn.remove(QChar(0x2068)).remove(QChar(0x2069));
    EXPECT_EQ(drawn, QStringLiteral("¡Buenas tardes, <b>Ana</b> María!"));
    EXPECT_EQ(o->mascot()->accessibleName(), QStringLiteral("KIVO te saluda"));
}

TEST(WelcomeCardText, ALongNameTakesTwoLinesAtMost)
{
    HomeHarness h;
    Calls calls;
    // A single word without any place to break, so it has to be split inside the word and what
    // does not fit in the second line is cut.
    KivoWelcomeOverlay *o = overlay(h, calls, std::nullopt, QString(200, QLatin1Char('m')));
    const QStringList lines = o->card()->greetingLines();
    ASSERT_EQ(lines.size(), 2);
    QString last = lines[1];
    // A closing isolate mark may follow the ellipsis, and endsWith would then fail although the
    // line looks right.
    last.remove(QChar(0x2068)).remove(QChar(0x2069));
    EXPECT_TRUE(last.endsWith(QStringLiteral("…"))) << last.toStdString();
}

// A name that cannot move the text around it goes without the isolate marks and is broken into
// lines and drawn as the toolkit does it isolated; any other name is isolated.
TEST(WelcomeCardText, ANameOfLeftToRightTextIsDrawnAsItsIsolatedSelf)
{
    const QFont font = textStyle(TextStyle::titleMedium, 700);
    const QString lead = QStringLiteral("¡Buenas tardes, ");
    // Fixed size, position, font and colours, so two texts that are drawn alike give equal images.
    auto drawn = [&](const QString &text) {
        QImage image(700, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPointF(4, 28), text);
        return image;
    };
    // Breaks the text at a fixed width and returns the lines without isolate marks, since one of
    // the compared texts has them and the other may not.
    auto lines = [&](const QString &text) {
        QTextLayout layout(text, font);
        QTextOption option;
        // Allows breaks inside a word; without that the row of 300 letters could not be split.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QStringList out;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(230);
            out << text.mid(line.textStart(), line.textLength()).remove(QChar(0x2068)).remove(QChar(0x2069));
        }
        layout.endLayout();
        return out;
    };
    // The flag says whether the name must be isolated. Accents, digits and punctuation do not call
    // for it. A single Arabic digit does, and so do direction controls hidden in Latin text, such
    // as U+202E and U+200F.
    const std::pair<QString, bool> rows[] = {
        { QStringLiteral("Ana Torres"), false },
        { QStringLiteral("José Núñez-Ibáñez de la Peña"), false },
        { QStringLiteral("O'Brien 3.º (admin)"), false },
        { QStringLiteral("2026"), false },
        { QStringLiteral("Zoë Åsa Nguyễn"), false },
        { QString(300, QLatin1Char('m')), false },
        { QString(), false },
        { QStringLiteral("محمد"), true },
        { QStringLiteral("דוד 12"), true },
        { QStringLiteral("Ana ٣"), true },
        { QStringLiteral("Ana \u202Eevil"), true },
        { QStringLiteral("Ana\u2067x\u2069"), true },
        { QStringLiteral("x\u200F"), true },
    };
    for (const auto &[name, isolated] : rows) {
        SCOPED_TRACE(name.left(40).toStdString());
        const QString shown = WelcomeCard::shownName(name);
        EXPECT_EQ(shown, isolated ? PlainLabel::isolate(name) : PlainLabel::capped(name));
        const QString ours = lead + shown + QStringLiteral("!");
        // The reference isolates every name. For names that are isolated anyway both texts are the
        // same, so the rows that go without the marks are the ones that prove something here.
        const QString qt = lead + PlainLabel::isolate(name) + QStringLiteral("!");
        EXPECT_EQ(drawn(ours), drawn(qt));
        EXPECT_EQ(lines(ours), lines(qt));
    }
}

TEST(WelcomeCardText, TheMeetingTimeStaysWholeAndALongTitleGivesWay)
{
    // At 16:00 on 2 March the two dates used below read "hoy" and "mañana". All rows share this
    // harness, so each overlay is deleted before the next is shown.
    HomeHarness h(false, {}, QDateTime(QDate(2026, 3, 2), QTime(16, 0)));
    const QDateTime tomorrow(QDate(2026, 3, 3), QTime(11, 0));
    struct Row
    {
        const char *name;
        std::optional<WelcomeSummary> summary;
        QString shown; // the whole line, or only its end when the title is cut
        bool cut;
    };
    const std::vector<Row> rows {
        { "short title", WelcomeSummary { 1, true, QStringLiteral("Cata"), tomorrow },
            QStringLiteral("Cata · mañana 11:00"), false },
        { "long title", WelcomeSummary { 1, true, QStringLiteral("Cata de los panes nuevos"), tomorrow },
            QStringLiteral("… · mañana 11:00"), true },
        { "later today", WelcomeSummary { 1, true, QStringLiteral("Videollamada con la gestoría del barrio"),
                            QDateTime(QDate(2026, 3, 2), QTime(18, 30)) },
            QStringLiteral("… · hoy 18:30"), true },
        { "no meeting", WelcomeSummary { 1, true, std::nullopt, std::nullopt },
            QStringLiteral("Sin reuniones próximas"), false },
        { "loading", std::nullopt, QStringLiteral("Cargando…"), false },
    };
    for (const Row &r : rows) {
        Calls calls;
        KivoWelcomeOverlay *o = overlay(h, calls, r.summary);
        const QString shown = o->card()->shownMeetingLine();
        if (r.cut) {
            // The expected end starts with the ellipsis, so the cut has to fall in the title, and
            // the separator, the day and the time must all remain.
            EXPECT_TRUE(shown.endsWith(r.shown)) << r.name << ": " << shown.toStdString();
            // The first eight characters have to match the uncut line, for example "Cata de ". The
            // title is thus cut at its end and keeps at least that much.
            EXPECT_TRUE(o->card()->meetingLine().startsWith(shown.left(8))) << r.name;
        } else {
            EXPECT_EQ(shown, r.shown) << r.name;
        }
        delete o;
    }
}

// A patch of the card (under the mascot, the portal, across a line or just off one) shows what a
// whole repaint shows there, at full size and narrowed; and a new summary draws its own lines, as a
// card built with it does.
TEST(WelcomeCardText, APatchRepaintedShowsWhatAWholeRepaintShowsThere)
{
    HomeHarness h(false, {}, QDateTime(QDate(2026, 3, 2), QTime(16, 0)));
    const WelcomeSummary first { 1, true, std::nullopt, std::nullopt };
    const WelcomeSummary later { 3, true, QStringLiteral("Cata de los panes nuevos de la temporada"),
        QDateTime(QDate(2026, 3, 3), QTime(11, 0)) };
    // The card's own paint, without its buttons, over a page.
    auto picture = [](WelcomeCard *card, const QRegion &patch) {
        QImage image(card->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0x3A, 0x7F, 0xC4));
        // The target offset is the patch's own corner, so the patch lands where it sits on the
        // card. An empty region makes Qt render the whole widget from (0, 0), and the empty flags
        // leave out the child buttons.
        card->render(&image, patch.boundingRect().topLeft(), patch, QWidget::RenderFlags());
        return image;
    };
    for (const int width : { 428, 360 }) {
        for (const QString &name : { QStringLiteral("Ana"), QStringLiteral("José Núñez-Ibáñez de la Peña y Montoya") }) {
            SCOPED_TRACE(name.toStdString() + " " + std::to_string(width));
            Calls calls;
            // Builds an overlay, narrows it if asked and waits until the entry is over, so that
            // pictures are compared at rest and not in the middle of an animation.
            auto shown = [&](const WelcomeSummary &summary) {
                KivoWelcomeOverlay *o = overlay(h, calls, summary, name);
                o->resize(width, 216);
                drainEvents();
                h.advance(KivoWelcomeOverlay::entryDuration + 100ms);
                EXPECT_TRUE(o->entryComplete());
                // The card gives up 24 pixels of the overlay's width and shrinks to fit but never
                // grows: a width of 360 leaves 336 to be divided by the card's own width.
                EXPECT_NEAR(o->card()->scale(), std::min(1.0, (width - 24.0) / WelcomeCard::cardWidth), 1e-9);
                return o;
            };
            KivoWelcomeOverlay *fresh = shown(later);
            // The reference for the end of this loop: a card that had the later summary from the
            // beginning.
            const QImage laterCard = picture(fresh->card(), QRegion());
            delete fresh;
            KivoWelcomeOverlay *o = shown(first);
            WelcomeCard *card = o->card();
            const QRect all = card->rect();
            // The mascot and the portal are placed in the overlay, so their boxes are moved into
            // the card's coordinates and clipped to it. The others are thin strips, a corner and a
            // single pixel, which touch a line or just miss it.
            const QRect patches[] = {
                o->mascot()->geometry().translated(-card->pos()) & all,
                o->portal()->geometry().translated(-card->pos()) & all,
                QRect(0, all.height() / 3, all.width(), 6),
                QRect(all.width() / 2, 0, 3, all.height()),
                QRect(all.width() - 40, 2, 30, 30),
                QRect(150, 46, 1, 1),
                QRect(0, 0, 1, all.height()),
            };
            const QImage whole = picture(card, QRegion());
            for (const QRect &patch : patches) {
                SCOPED_TRACE(patch.x() * 10000 + patch.y());
                if (patch.isEmpty())
                    continue; // the narrowed card ends above the mascot
                // Only the patch is compared, since outside it the partial picture shows nothing
                // but the page colour.
                EXPECT_EQ(picture(card, QRegion(patch)).copy(patch), whole.copy(patch));
            }
            o->setSummary(later);
            // Updating in place must end in the same pixels as building anew, so nothing of the
            // first summary may remain on the card.
            EXPECT_EQ(picture(card, QRegion()), laterCard);
            // Shows that the two summaries really look different; otherwise the check above would
            // pass even if the update did nothing.
            EXPECT_NE(laterCard, whole);
            delete o;
        }
    }
}

TEST(WelcomeCardText, ANarrowOverlayLaysTheCardOutAtItsScale)
{
    HomeHarness h;
    Calls calls;
    KivoWelcomeOverlay *o = overlay(h, calls);
    o->resize(360, 216);
    drainEvents();
    // 336 is the overlay's new width of 360 less the 24 pixels the card leaves free.
    const qreal scale = 336.0 / WelcomeCard::cardWidth;
    EXPECT_NEAR(o->card()->scale(), scale, 1e-9);
    EXPECT_LE(o->card()->geometry().right(), 360 - KivoWelcomeOverlay::inset);
    // The close button sits where it is drawn: at the scaled place, and a click there closes.
    EXPECT_NEAR(o->card()->closeButton()->width(), 28 * scale, 1.0);
    h.advance(1300ms);
    click(o->card()->closeButton());
    // The length of the exit, so the click must have hit the scaled button and started it at once.
    h.advance(460ms);
    EXPECT_EQ(calls.dismiss, 1);
}

} // namespace
