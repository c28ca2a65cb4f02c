// The island greeting on the manual clock: its text, its one timeline, the tap that jumps to the
// collapse, reduced motion, and a greeting removed before its end.

#include "core/async/FrameDriver.h"
#include "core/async/ManualScheduler.h"
#include "core/motion/MotionSettings.h"
#include "core/widgets/PlainLabel.h"
#include "features/assistant/presentation/IslandGreeting.h"
#include "features/assistant/presentation/IslandParts.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>

#include <cmath>
#include <memory>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

// The text without the marks that isolate service text.
QString bare(QString text)
{
    // These four are the Unicode isolates LRI, RLI, FSI and PDI. Stripping them lets a shown line
    // be compared with plain text, whatever direction its name was isolated for.
    for (char16_t mark : { u'\u2066', u'\u2067', u'\u2068', u'\u2069' })
        text.remove(QChar(mark));
    return text;
}

// The order of the members matters. They are destroyed from the last to the first, so the window,
// and the greeting it owns as parent, goes before the scoped scheduler and the clock the greeting
// runs on.
class IslandGreetingTest : public ::testing::Test
{
protected:
    IslandGreetingTest() : scoped(clock) { }

    IslandGreeting *show(QString name = QStringLiteral("Ana"), QDateTime now = {})
    {
        // A second show() in one test deletes the former window here and its greeting with it, so
        // two greetings never add to `done` together. `elapsed` is not set back.
        window = std::make_unique<QWidget>();
        window->resize(440, 132);
        // An invalid `now`, the default, falls back to the manual clock's time, so no test depends
        // on the real hour.
        greeting = new IslandGreeting(std::move(name), now.isValid() ? now : clock.now(), [this] { ++done; },
            window.get());
        greeting->setGeometry(0, 0, 440, 132);
        window->show();
        QApplication::processEvents();
        return greeting;
    }
    // Moves the clock to `at` milliseconds after the greeting showed.
    void at(std::chrono::milliseconds moment)
    {
        // Advances by the difference alone: at(300ms) followed by at(735ms) moves the clock 435
        // ms. Moments must therefore not go backwards within a test.
        clock.advance(moment - elapsed);
        elapsed = moment;
    }
    void tap(QPointF where)
    {
        // Both events go straight to the greeting, without the window's own hit test, so `where`
        // is in the greeting's coordinates.
        QMouseEvent press(QEvent::MouseButtonPress, where, greeting->mapToGlobal(where), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(greeting, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, where, greeting->mapToGlobal(where), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(greeting, &release);
    }
    // The centre is read at the moment of the tap, since the island's rectangle changes while it
    // grows.
    void tapIsland() { tap(greeting->islandRect().center()); }

    ManualScheduler clock;
    ScopedScheduler scoped;
    std::unique_ptr<QWidget> window;
    // Owned by the window. The guarded pointer turns null when the greeting is deleted, by a test
    // or with its window.
    QPointer<IslandGreeting> greeting;
    std::chrono::milliseconds elapsed { 0 };
    int done = 0;
};

TEST_F(IslandGreetingTest, GreetsByTheFirstWordOfTheNameAndTheHour)
{
    struct Case
    {
        const char *name;
        QTime time;
        const char *line;
    };
    // The names try leading blanks, double spaces, a tab and a line break as word limits. 4:59
    // still counts as night, as 23:10 does.
    const Case cases[] = {
        { " Ana María  López ", QTime(9, 0), "¡Buenos días, Ana!" },
        { "Luis", QTime(15, 30), "¡Buenas tardes, Luis!" },
        { "\tEva\nRuiz", QTime(23, 10), "¡Buenas noches, Eva!" },
        { "Marta", QTime(4, 59), "¡Buenas noches, Marta!" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QDateTime moment(QDate(2026, 3, 2), c.time);
        show(QString::fromUtf8(c.name), moment);
        EXPECT_EQ(greeting->greetingLine(), QString::fromUtf8(c.line));
        auto *line = greeting->findChild<IslandTextLine *>(QStringLiteral("islandGreetingLine"));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(bare(line->text()), QString::fromUtf8(c.line));
        auto *hint = greeting->findChild<IslandTextLine *>(QStringLiteral("islandGreetingHint"));
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->text(), QStringLiteral("Te aviso aquí cuando llegue algo"));
    }
}

TEST_F(IslandGreetingTest, IsAnnouncedAsAnAlertNamedByItsLine)
{
    show(QStringLiteral(" Ana María  López "), QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(greeting.data());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::AlertMessage);
    // Compared without bare(): the accessible name has to be free of isolate marks, unlike the
    // line on screen.
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("¡Buenos días, Ana!"));
}

TEST_F(IslandGreetingTest, GrowsOvershootsSettlesAndShrinksOnOneTimeline)
{
    show();
    EXPECT_EQ(greeting->duration(), 4840ms);
    struct Step
    {
        int ms;
        double width; // -1: not checked
        double height;
        double island; // opacity, -1: not checked
        double content;
    };
    // Frames fall every 16 ms, so each value is the one of the last frame before the moment.
    const Step steps[] = {
        { 0, 46, 40, 0, 0 },
        { 160, -1, -1, 1, 0 },
        { 629, 396, 96, 1, -1 },
        { 740, 396, 96, 1, 1 },
        { 2000, 396, 96, 1, 1 },
        { 4350, 396, 96, 1, 1 },
        { 4400, 396, 96, 1, 1 },
        { 4560, -1, -1, 1, 0 },
    };
    // With 16 ms frames, 629 shows the frame of 624 (39 × 16). 4400 is a frame itself (275 × 16)
    // and lies just before the collapse at 0.91 × 4840 = 4404.4, so the card is still whole there.
    for (const Step &s : steps) {
        SCOPED_TRACE(s.ms);
        at(std::chrono::milliseconds(s.ms));
        const QRectF r = greeting->islandRect();
        // A width of -1 skips the height as well; those moments fall in mid-growth or
        // mid-collapse.
        if (s.width >= 0) {
            EXPECT_NEAR(r.width(), s.width, 0.01);
            EXPECT_NEAR(r.height(), s.height, 0.01);
        }
        // Always at the bottom right, 8 in.
        EXPECT_NEAR(r.right(), 432, 0.01);
        EXPECT_NEAR(r.bottom(), 124, 0.01);
        if (s.island >= 0) {
            EXPECT_NEAR(greeting->islandOpacity(), s.island, 0.01);
        }
        if (s.content >= 0) {
            EXPECT_NEAR(greeting->contentOpacity(), s.content, 0.01);
        }
    }
    EXPECT_EQ(done, 0);
    // 4840 is no multiple of 16, so these two moments pin the end to its own millisecond and not
    // to the next frame at 4848.
    at(4839ms);
    EXPECT_EQ(done, 0);
    at(4840ms);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(greeting->islandOpacity(), 0);
    at(9000ms);
    EXPECT_EQ(done, 1);
}

TEST_F(IslandGreetingTest, SwellsAboutOnePercentPastTheCardNear380Milliseconds)
{
    show();
    double widest = 0;
    // Stops at every frame, so the peak can't fall between two samples. 384 is the 24th frame, the
    // nearest to 380 ms; 399 / 396 is about 1.008.
    for (int ms = 16; ms <= 640; ms += 16) {
        at(std::chrono::milliseconds(ms));
        widest = std::max(widest, greeting->islandRect().width());
        if (ms == 384) {
            EXPECT_NEAR(greeting->islandRect().width(), 399, 1.0);
        }
    }
    EXPECT_GT(widest, 398.5);
    EXPECT_LT(widest, 401);
    // The glow comes in with the text and stays at 0.28 while the card rests.
    at(2000ms);
    EXPECT_NEAR(greeting->glowOpacity(), 0.28, 1e-9);
}

TEST_F(IslandGreetingTest, ATapBeforeTheCollapseJumpsToItAndEndsAbout436MillisecondsLater)
{
    show();
    at(300ms);
    tapIsland();
    // The jump goes to the start of the collapse. What is left is 0.09 × 4840 = 435.6 ms, hence
    // nothing at 435 and the callback by 437.
    EXPECT_NEAR(greeting->timelineValue(), 0.91, 1e-9);
    at(300ms + 435ms);
    EXPECT_EQ(done, 0);
    at(300ms + 437ms);
    EXPECT_EQ(done, 1);
    // Runs past the untapped end at 4840, which must not call back a second time.
    at(6000ms);
    EXPECT_EQ(done, 1);
}

TEST_F(IslandGreetingTest, ATapOutsideTheIslandOrDuringTheCollapseChangesNothing)
{
    show();
    at(2000ms);
    tap(QPointF(4, 4)); // the window's corner, beside the island
    // 2000 / 4840 is about 0.413. A tap that counted would have put the value at 0.91.
    EXPECT_GT(greeting->timelineValue(), 0.4);
    EXPECT_LT(greeting->timelineValue(), 0.42);
    // 4500 is past 4404.4, so the collapse is running. A jump back to 0.91 would start it over and
    // push the end beyond 4840.
    at(4500ms);
    const double before = greeting->timelineValue();
    tapIsland();
    EXPECT_EQ(greeting->timelineValue(), before);
    at(4839ms);
    EXPECT_EQ(done, 0);
    at(4840ms);
    EXPECT_EQ(done, 1);
}

TEST_F(IslandGreetingTest, UnderReducedMotionKeepsTheCardSizeAndLasts3400Milliseconds)
{
    // Set before show(), so that the greeting is already built under reduced motion.
    ScopedMotionSettings reduced(true);
    show();
    EXPECT_EQ(greeting->duration(), 3400ms);
    // Moment 0 is among them: the card has its full size from the start, without the 46 × 40
    // beginning.
    for (int ms : { 0, 100, 272, 1500, 3200, 3390 }) {
        SCOPED_TRACE(ms);
        at(std::chrono::milliseconds(ms));
        EXPECT_EQ(greeting->islandRect().size(), QSizeF(396, 96));
    }
    at(3399ms);
    EXPECT_EQ(done, 0);
    at(3400ms);
    EXPECT_EQ(done, 1);
}

TEST_F(IslandGreetingTest, RemovedMidRunItCallsNothingAndLeavesNoFrames)
{
    show();
    at(2000ms);
    // Deleting a child takes it out of its parent's list, so the window won't delete it again.
    delete greeting.data();
    at(10000ms);
    EXPECT_EQ(done, 0);
    // A client left in the frame driver would mean the deleted greeting is still registered for
    // frames.
    EXPECT_EQ(clock.frames()->clientCount(), 0);
}

TEST_F(IslandGreetingTest, AtRestTheIslandPaintsNothing)
{
    show();
    at(800ms);
    // Delivers the paints still pending from the entrance before the count is taken; otherwise
    // they would be counted as paints at rest.
    QApplication::processEvents();
    EXPECT_TRUE(greeting->isAtRest());
    const int painted = greeting->paintCount();
    // Ends at 4300, before the collapse at 4404.4. Events are processed after every step, so a
    // requested update would show in the count.
    for (int ms = 900; ms <= 4300; ms += 100) {
        at(std::chrono::milliseconds(ms));
        QApplication::processEvents();
    }
    EXPECT_EQ(greeting->paintCount(), painted);
    // The counter check: once the collapse runs, the count must rise, which proves that the
    // equality above wasn't met by a counter that stands still.
    at(4500ms);
    QApplication::processEvents();
    EXPECT_GT(greeting->paintCount(), painted);
}

} // namespace

namespace {

// The timeline test leaps between moments; here every frame is run and its paints are processed,
// so a fault that needs real painting between frames would show.
TEST_F(IslandGreetingTest, FrameByFrameWithEveryPaintTheCardStaysUntilTheCollapse)
{
    show();
    for (int ms = 16; ms <= 4400; ms += 16) {
        at(std::chrono::milliseconds(ms));
        QApplication::processEvents();
    }
    EXPECT_EQ(greeting->islandRect().size(), QSizeF(396, 96));
    EXPECT_NEAR(greeting->contentOpacity(), 1, 1e-9);
    // One frame is 16 / 4840, about 0.0033, so a tolerance of 0.001 fails a timeline that is a
    // single frame off.
    EXPECT_NEAR(greeting->timelineValue(), 4400.0 / 4840, 0.001);
}

} // namespace
