/*
 * Drives the phone shell's welcome with a container flag, a manual clock and mouse events. The
 * shell tests build a PhoneHarness, show the shell for an account, then advance time, tap or
 * swipe, and look at the flag and at the shell's pointer to the welcome. The two have to agree:
 * whatever ends the welcome clears the flag and leaves the pointer null. The start-up overrides
 * and the velocity rule are checked directly, without a shell.
 */
#include "PhoneHarness.h"

#include "app/Startup.h"
#include "core/theme/ThemeModeStore.h"
#include "core/widgets/PlainLabel.h"
#include "features/shell/presentation/MobileWelcome.h"

#include <gtest/gtest.h>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// The state is built with true, so the welcome is pending from the start; without this override
// the shell makes none, as a later test checks.
Override pendingWelcome()
{
    return overrideWith(mobileWelcomeProvider, NotifierProvider<MobileWelcomeState>::Factory([](Ref &ref) {
        return std::make_shared<MobileWelcomeState>(ref, true);
    }));
}

// Moves in five equal steps, 16 ms apart: dy = -200 passes y = 360, 320, 280, 240 and 200. The
// release repeats the last point, so the gesture takes about 96 ms of real time while the manual
// clock stands still.
void swipe(QWidget *w, int dy)
{
    const QPoint from(195, 400);
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 5; ++i)
        QTest::mouseMove(w, from + QPoint(0, dy * i / 5), 16);
    QTest::mouseRelease(w, Qt::LeftButton, {}, from + QPoint(0, dy), 16);
    PhoneHarness::settle();
}

} // namespace

TEST(PhoneWelcome, ShowsWithTheFlagAndATapAtOneSecondEndsIt)
{
    PhoneHarness p({ pendingWelcome() });
    auto *shell = p.show(ana());
    MobileWelcome *welcome = shell->welcome();
    ASSERT_NE(welcome, nullptr);
    EXPECT_TRUE(welcome->isVisible());
    EXPECT_EQ(welcome->geometry(), shell->rect());
    EXPECT_EQ(welcome->name(), QStringLiteral("Ana")) << "the first word of the name";
    auto *greeting = welcome->findChild<PlainLabel *>(QStringLiteral("welcomeGreeting"));
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(greeting->text(), QStringLiteral("¡Buenos días, Ana!"));

    p.h.advance(1000ms);
    p.click(welcome);
    EXPECT_FALSE(p.h.container->read(mobileWelcomeProvider));
    EXPECT_EQ(shell->welcome(), nullptr);
    // This takes the clock to five seconds, past the four-second end: a timer that outlived the
    // tap must change nothing.
    p.h.advance(4000ms);
    EXPECT_FALSE(p.h.container->read(mobileWelcomeProvider));
    EXPECT_EQ(shell->welcome(), nullptr);
}

TEST(PhoneWelcome, ADownwardSwipeKeepsItUntilTheTimerAndAnUpwardOneEndsIt)
{
    {
        PhoneHarness p({ pendingWelcome() });
        auto *shell = p.show(ana());
        swipe(shell->welcome(), 200);
        ASSERT_NE(shell->welcome(), nullptr) << "a downward swipe leaves it";
        EXPECT_TRUE(p.h.container->read(mobileWelcomeProvider));
        // 3900 ms plus 100 ms meet the limit exactly, so an early timer fails the first check and
        // a late one the second.
        p.h.advance(3900ms);
        EXPECT_NE(shell->welcome(), nullptr);
        p.h.advance(100ms);
        PhoneHarness::settle();
        EXPECT_EQ(shell->welcome(), nullptr) << "four seconds end it";
    }
    {
        PhoneHarness p({ pendingWelcome() });
        auto *shell = p.show(ana());
        swipe(shell->welcome(), -200);
        EXPECT_EQ(shell->welcome(), nullptr);
        EXPECT_FALSE(p.h.container->read(mobileWelcomeProvider));
    }
}

TEST(PhoneWelcome, NeverWithoutTheOverrideAndTheDesktopStartUpMakesNone)
{
    {
        PhoneHarness p;
        auto *shell = p.show(ana());
        EXPECT_EQ(shell->welcome(), nullptr);
        p.h.advance(5000ms);
        EXPECT_EQ(shell->welcome(), nullptr);
    }
    {
        ProviderContainer desktop(startupOverrides(false, nullptr, nullptr));
        EXPECT_FALSE(desktop.read(mobileWelcomeProvider));
        // The theme store is the one argument that differs from the desktop call, and passing it
        // makes the flag start as true.
        ProviderContainer phone(startupOverrides(false, nullptr, std::make_shared<MemoryThemeModeStore>()));
        EXPECT_TRUE(phone.read(mobileWelcomeProvider));
        phone.notifier(mobileWelcomeProvider)->finish();
        EXPECT_FALSE(phone.read(mobileWelcomeProvider));
    }
}

TEST(PhoneWelcome, TheSwipeSpeedIsJudgedByTheLastMovements)
{
    using Samples = std::deque<std::pair<QPointF, qint64>>;
    // Velocities are pixels per second, negative upwards: y from 100 to 50 in 50 ms is -50 / 0.05
    // = -1000. In the last case the sample at 0 ms is too old, leaving (250 - 300) / 0.05 = -1000;
    // the whole run would give about +455. A single sample, or two at the same instant, gives no
    // value instead of a division by zero.
    const struct
    {
        const char *name;
        Samples samples;
        std::optional<double> velocity;
    } cases[] = {
        { "one sample", { { QPointF(0, 0), 10 } }, std::nullopt },
        { "no time", { { QPointF(0, 0), 10 }, { QPointF(0, -50), 10 } }, std::nullopt },
        { "up", { { QPointF(0, 100), 0 }, { QPointF(0, 50), 50 } }, -1000.0 },
        // A slow start long ago does not count: only the last 100 ms.
        { "down then up", { { QPointF(0, 0), 0 }, { QPointF(0, 300), 500 }, { QPointF(0, 250), 550 } }, -1000.0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MobileWelcome::velocityOf(c.samples), c.velocity);
    }
}
