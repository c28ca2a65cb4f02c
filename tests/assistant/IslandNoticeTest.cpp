// The island notice card on the manual clock: its parts, its entrance and exit, the 8-second stay
// held by the pointer, the one callback it calls, and a card removed before it is through.

#include "core/async/FrameDriver.h"
#include "core/async/ManualScheduler.h"
#include "core/motion/MotionSettings.h"
#include "core/widgets/PlainLabel.h"
#include "features/assistant/presentation/IslandNotice.h"
#include "features/assistant/presentation/IslandParts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QPointer>

#include <memory>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

// One counter per callback. total() lets a test prove that the expected callback ran and that no
// other did.
struct Calls
{
    int done = 0;
    int close = 0;
    int open = 0;
    int snooze = 0;
    int total() const { return done + close + open + snooze; }
};

// The window and its card are destroyed before the scoped scheduler and the clock, because they
// are declared after them.
class IslandNoticeTest : public ::testing::Test
{
protected:
    IslandNoticeTest() : scoped(clock) { }

    // The default notice has no title of its own, and it is made anew for every call.
    IslandNotice *show(NoticePtr notice = makeNotice(MascotEvent::task, QStringLiteral("Revisar el inventario")),
        bool withSnooze = true)
    {
        // Replacing the window deletes the former one together with its card, so the tests that
        // loop have one card at a time.
        window = std::make_unique<QWidget>();
        window->resize(440, 132);
        // Both branches for the snooze are written as std::function so that they share a type. The
        // empty one stands for "no snooze".
        card = new IslandNotice(
            std::move(notice), [this] { ++calls.done; }, [this] { ++calls.close; }, [this] { ++calls.open; },
            withSnooze ? std::function<void()>([this] { ++calls.snooze; }) : std::function<void()>(), window.get());
        card->setGeometry(0, 0, 440, 132);
        window->show();
        QApplication::processEvents();
        return card;
    }
    void at(std::chrono::milliseconds moment)
    {
        // `elapsed` counts from the last time it was set to zero, not from show(). A test that
        // shows several cards and moves the clock must reset it for each, or the moments of the
        // next card would be off.
        clock.advance(moment - elapsed);
        elapsed = moment;
    }
    QAbstractButton *button(const char *name) const
    {
        // Gives null when the card has no such button, which is how the missing snooze icon is
        // checked.
        return card->findChild<QAbstractButton *>(QLatin1String(name));
    }
    void pointerIn()
    {
        // The event is sent by hand, so the real cursor plays no part. The island's centre is
        // taken as it stands at that moment, even in mid-entrance.
        const QPointF p = card->islandRect().center();
        QEnterEvent e(p, card->mapTo(window.get(), p), card->mapToGlobal(p));
        QApplication::sendEvent(card, &e);
    }
    void pointerOut()
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(card, &e);
    }

    ManualScheduler clock;
    ScopedScheduler scoped;
    std::unique_ptr<QWidget> window;
    QPointer<IslandNotice> card;
    std::chrono::milliseconds elapsed { 0 };
    Calls calls;
};

TEST_F(IslandNoticeTest, ShowsTheSnoozeIconOnlyWithItsCallback)
{
    for (bool withSnooze : { true, false }) {
        SCOPED_TRACE(withSnooze);
        show(makeNotice(MascotEvent::task, QStringLiteral("Hola")), withSnooze);
        ASSERT_NE(button("islandNoticeClose"), nullptr);
        ASSERT_NE(button("islandNoticeOpen"), nullptr);
        EXPECT_EQ(button("islandNoticeClose")->toolTip(), QStringLiteral("Cerrar"));
        EXPECT_EQ(button("islandNoticeOpen")->text(), QStringLiteral("Ver"));
        // The button must exist exactly when the callback was given: an absent icon without a
        // callback passes, a dead icon fails.
        EXPECT_EQ(button("islandNoticeSnooze") != nullptr, withSnooze);
        if (withSnooze) {
            EXPECT_EQ(button("islandNoticeSnooze")->toolTip(), QStringLiteral("Posponer 10 minutos"));
        }
    }
}

TEST_F(IslandNoticeTest, ANullTitleShowsTheKindsTitleAndALongTextIsCutAfterTwoLines)
{
    // About 1,280 characters, far more than two lines of the card can hold.
    QString longText;
    for (int i = 0; i < 40; ++i)
        longText += QStringLiteral("Una reunión con muchas palabras ");
    struct Case
    {
        NoticePtr notice;
        QString title;
    };
    // The first two give no title and get the one of their kind; the third gives its own, which
    // wins over "Nueva tarea".
    const Case cases[] = {
        { makeNotice(MascotEvent::meeting, longText), QStringLiteral("Reunión") },
        { makeNotice(MascotEvent::task, QStringLiteral("x")), QStringLiteral("Nueva tarea") },
        { makeNotice(MascotEvent::task, QStringLiteral("x"), QStringLiteral("Inventario")), QStringLiteral("Inventario") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        show(c.notice);
        at(500ms);
        auto *title = card->findChild<IslandTextLine *>(QStringLiteral("islandNoticeTitle"));
        auto *message = card->findChild<PlainLabel *>(QStringLiteral("islandNoticeMessage"));
        ASSERT_NE(title, nullptr);
        ASSERT_NE(message, nullptr);
        // The title is shown between isolate marks, so the expected text is isolated too before
        // comparing.
        EXPECT_EQ(title->text(), PlainLabel::isolate(c.title));
        EXPECT_EQ(message->maxLines(), 2);
        const int line = message->fontMetrics().lineSpacing();
        // Two line heights, with 2 pixels to spare for rounding.
        EXPECT_LE(message->heightForWidth(message->width()), 2 * line + 2);
        // The card never grows for its text.
        EXPECT_EQ(card->findChild<QWidget *>(QStringLiteral("islandNoticeContent"))->size(), IslandNotice::cardSize);
        // The next case shows a new card, whose moments count from zero again.
        elapsed = 0ms;
    }
}

TEST_F(IslandNoticeTest, EntersStaysEightSecondsAndLeavesByItself)
{
    show();
    struct Step
    {
        int ms;
        double width; // -1: not checked
        double island;
        double content;
    };
    // The entrance ends at 460. At 224 the island is already opaque while its content is still
    // unseen, so the shape comes first and the text after it.
    const Step steps[] = {
        { 0, 46, 0, 0 },
        { 96, -1, 1, 0 },
        { 224, -1, 1, 0 },
        { 460, 404, 1, 1 },
        { 5000, 404, 1, 1 },
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.ms);
        at(std::chrono::milliseconds(s.ms));
        if (s.width >= 0) {
            EXPECT_NEAR(card->islandRect().width(), s.width, 0.01);
        }
        EXPECT_NEAR(card->islandOpacity(), s.island, 0.01);
        EXPECT_NEAR(card->contentOpacity(), s.content, 0.01);
        EXPECT_NEAR(card->islandRect().right(), 432, 0.01);
        EXPECT_NEAR(card->islandRect().bottom(), 124, 0.01);
    }
    EXPECT_TRUE(card->entranceComplete());
    EXPECT_NEAR(card->glowOpacity(), 0.28, 1e-9);
    // The stay counts from the end of the entrance: 460 + 8000 = 8460. The exit takes 300 more, so
    // `done` comes at 8760, after the card has faded and not when it starts to leave.
    at(460ms + 7999ms);
    EXPECT_FALSE(card->isLeaving());
    at(460ms + 8000ms);
    EXPECT_TRUE(card->isLeaving());
    at(460ms + 8000ms + 299ms);
    EXPECT_EQ(calls.total(), 0);
    at(460ms + 8000ms + 300ms);
    EXPECT_EQ(calls.done, 1);
    EXPECT_EQ(calls.total(), 1);
    EXPECT_EQ(card->islandOpacity(), 0);
    at(30000ms);
    EXPECT_EQ(calls.total(), 1);
}

TEST_F(IslandNoticeTest, TheEntranceOvershootsByAboutOnePercent)
{
    show();
    double widest = 0;
    for (int ms = 16; ms <= 460; ms += 16) {
        at(std::chrono::milliseconds(ms));
        widest = std::max(widest, card->islandRect().width());
    }
    // The card rests at 404 wide, and one percent more is about 408. The limits allow a peak from
    // roughly 0.5 to 2 percent.
    EXPECT_GT(widest, 406);
    EXPECT_LT(widest, 412);
}

TEST_F(IslandNoticeTest, HoveredFromTheEntranceItStaysUntilThePointerLeavesThenEightSeconds)
{
    show();
    at(100ms);
    pointerIn();
    EXPECT_TRUE(card->isPointerInside());
    // Without the pointer the card would have begun to leave at 8460. The timer must not be
    // running at all, rather than run out and be ignored.
    at(60000ms);
    EXPECT_FALSE(card->isLeaving());
    EXPECT_FALSE(card->stayTimerRunning());
    pointerOut();
    at(60000ms + 7999ms);
    EXPECT_FALSE(card->isLeaving());
    // Back in and out again: a full 8 seconds once more.
    pointerIn();
    pointerOut();
    // The stay restarted at 67999, so it ends at 75999; this is 75998. Had the card kept the 1 ms
    // left from before, it would have gone at 68000.
    at(60000ms + 7999ms + 7999ms);
    EXPECT_FALSE(card->isLeaving());
    at(60000ms + 7999ms + 8000ms);
    EXPECT_TRUE(card->isLeaving());
    at(60000ms + 7999ms + 8300ms);
    EXPECT_EQ(calls.done, 1);
    EXPECT_EQ(calls.total(), 1);
}

TEST_F(IslandNoticeTest, EachButtonLeavesOnceWithItsOwnCallback)
{
    struct Case
    {
        const char *button;
        // A pointer to a member, so that one loop can read the counter that belongs to each
        // button.
        int Calls::*counter;
    };
    const Case cases[] = {
        { "islandNoticeOpen", &Calls::open },
        { "islandNoticeClose", &Calls::close },
        { "islandNoticeSnooze", &Calls::snooze },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        // Counters and time start over for every card; total() would otherwise include the call of
        // the button before.
        calls = {};
        elapsed = 0ms;
        show();
        at(1000ms);
        button(c.button)->click();
        EXPECT_TRUE(card->isLeaving());
        at(1299ms);
        EXPECT_EQ(calls.total(), 0);
        at(1300ms);
        EXPECT_EQ(calls.*c.counter, 1);
        EXPECT_EQ(calls.total(), 1);
    }
}

TEST_F(IslandNoticeTest, VerThenCloseDuringTheExitCallsOnlyVer)
{
    show();
    at(1000ms);
    button("islandNoticeOpen")->click();
    at(1100ms);
    button("islandNoticeClose")->click();
    // Beyond both the end of the exit at 1300 and 8760, when an untouched card would be through.
    // Neither the second click nor the stay may add a call.
    at(9000ms);
    EXPECT_EQ(calls.open, 1);
    EXPECT_EQ(calls.total(), 1);
}

TEST_F(IslandNoticeTest, AButtonDuringTheEntranceLeavesAtOnceFromTheCurrentSize)
{
    show();
    // 208 is a frame (13 × 16), in the middle of the entrance, so the value read next belongs to
    // this very moment.
    at(208ms);
    const double t = card->timelineValue();
    button("islandNoticeClose")->click();
    EXPECT_TRUE(card->isLeaving());
    // The click must not move the timeline: a jump to the full size before leaving would be seen
    // as a flicker.
    EXPECT_NEAR(card->timelineValue(), t, 1e-9);
    // Back from where it stood: t × 300 ms.
    const auto exit = std::chrono::milliseconds(qint64(std::ceil(t * 300)));
    // With t at 0.452, for example, 135.6 is rounded up to 136 and the callback is due by 208 +
    // 136 = 344. The 2 ms below leave room for that rounding.
    at(208ms + exit - 2ms);
    EXPECT_EQ(calls.close, 0);
    at(208ms + exit);
    EXPECT_EQ(calls.close, 1);
    EXPECT_EQ(calls.total(), 1);
}

TEST_F(IslandNoticeTest, UnderReducedMotionItKeepsItsSizeAndBothDurations)
{
    ScopedMotionSettings reduced(true);
    show();
    for (int ms : { 0, 100, 300, 460 }) {
        SCOPED_TRACE(ms);
        at(std::chrono::milliseconds(ms));
        EXPECT_EQ(card->islandRect().size(), QSizeF(404, 100));
    }
    EXPECT_TRUE(card->entranceComplete());
    at(1000ms);
    button("islandNoticeClose")->click();
    at(1150ms);
    EXPECT_EQ(card->islandRect().size(), QSizeF(404, 100));
    // Half of the 300 ms exit has passed. The last frame may lie up to 16 ms back, which is 16 /
    // 300 or about 0.053 of opacity, hence the tolerance of 0.06.
    EXPECT_NEAR(card->islandOpacity(), 0.5, 0.06);
    at(1299ms);
    EXPECT_EQ(calls.close, 0);
    at(1300ms);
    EXPECT_EQ(calls.close, 1);
}

TEST_F(IslandNoticeTest, RemovedBeforeItIsThroughItCallsNothing)
{
    // One moment for each phase: 200 is in the entrance, 3000 in the stay, and 8560 is 100 ms into
    // the exit that starts at 8460.
    for (int removeAt : { 200, 3000, 8560 }) {
        SCOPED_TRACE(removeAt);
        calls = {};
        elapsed = 0ms;
        show();
        at(std::chrono::milliseconds(removeAt));
        delete card.data();
        // Long enough for the stay and the exit to have run out, had a timer outlived the card.
        at(std::chrono::milliseconds(removeAt) + 20000ms);
        EXPECT_EQ(calls.total(), 0);
        EXPECT_EQ(clock.frames()->clientCount(), 0);
    }
}

TEST_F(IslandNoticeTest, IsAnnouncedAsAnAlertAndPaintsNothingAtRest)
{
    show();
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(card.data());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::AlertMessage);
    // The name is the title shown, here that of the kind, and not the message.
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Nueva tarea"));
    at(500ms);
    // The pointer comes in before the events are processed, so a repaint caused by the hover
    // itself is done before the count starts.
    pointerIn();
    QApplication::processEvents();
    EXPECT_TRUE(card->isAtRest());
    const int painted = card->paintCount();
    // Ends at 5600, within the stay, so no exit can add paints.
    for (int ms = 600; ms <= 5600; ms += 250) {
        at(std::chrono::milliseconds(ms));
        QApplication::processEvents();
    }
    EXPECT_EQ(card->paintCount(), painted);
}

} // namespace
