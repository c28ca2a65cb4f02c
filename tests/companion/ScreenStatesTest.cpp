/*
 * Checks the loading, error and empty screens against a hand-driven clock, so that pulses and
 * mascot motion can be read at exact moments. Each test first fixes the reduced-motion setting for
 * its own scope, then builds widgets on the stack, sizes and shows them, and reads their state
 * through accessors. Where time matters, the fixture's run() moves the clock and lets Qt deliver
 * what has been queued.
 */
#include "core/async/ManualScheduler.h"
#include "core/motion/MotionSettings.h"
#include "core/theme/AppTheme.h"
#include "features/companion/presentation/ClampedText.h"
#include "features/companion/presentation/MascotActor.h"
#include "features/companion/presentation/MascotEmptyState.h"
#include "features/companion/presentation/ScreenError.h"
#include "features/companion/presentation/ScreenLoading.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

class ScreenStatesTest : public ::testing::Test
{
protected:
    ManualScheduler clock;
    // Declared after the clock it refers to, so it is destroyed before that clock.
    ScopedScheduler scoped { clock };

    void run(std::chrono::milliseconds by)
    {
        // Small steps let motion and queued Qt events take turns, as they would between frames.
        // 100 ms becomes six steps of 16 and one of 4; zero or less does nothing.
        for (auto left = by; left > 0ms; left -= 16ms) {
            clock.advance(std::min(left, std::chrono::milliseconds(16)));
            QCoreApplication::processEvents();
        }
    }
};

TEST_F(ScreenStatesTest, LoadingPulsesBetweenHalfAndFullOpacity)
{
    ScopedMotionSettings motion(false);
    ScreenLoading loading;
    loading.resize(400, 500);
    loading.show();
    EXPECT_TRUE(loading.isPulsing());
    EXPECT_NEAR(loading.pulse(), 0.45, 0.01);
    // One full pulse takes two runs: 800 ms up from 0.45 to 1.0, then 800 ms back down.
    run(800ms);
    EXPECT_NEAR(loading.pulse(), 1.0, 0.02);
    run(800ms);
    EXPECT_NEAR(loading.pulse(), 0.45, 0.02);
    EXPECT_EQ(loading.accessibleName(), QStringLiteral("Cargando"));
}

TEST_F(ScreenStatesTest, UnderReducedMotionEveryStateStandsStill)
{
    ScopedMotionSettings motion(true);
    ScreenLoading loading;
    loading.resize(400, 500);
    loading.show();
    run(400ms);
    EXPECT_FALSE(loading.isPulsing());
    EXPECT_EQ(loading.pulse(), 1.0);

    ScreenError error(QStringLiteral("No se pudo conectar con el servidor."), [] {});
    error.resize(400, 500);
    error.show();
    MascotEmptyState empty(MascotExpression::task, QStringLiteral("No hay tareas aquí"));
    empty.resize(400, 500);
    empty.show();
    run(400ms);
    for (MascotActor *actor : { error.actor(), empty.actor() }) {
        EXPECT_FALSE(actor->isMoving());
        EXPECT_EQ(actor->motionValue(), 1.0);
    }

    // Turning motion back on starts the pulse again.
    motion.settings().setReducedMotion(false);
    // No run() comes before this check: the widget has to react to the changed setting itself, not
    // at the next tick.
    EXPECT_TRUE(loading.isPulsing());
}

TEST_F(ScreenStatesTest, ErrorShowsTheOfflineMascotAndRetries)
{
    ScopedMotionSettings motion(false);
    int retried = 0;
    ScreenError error(QStringLiteral("<b>Sin conexión</b>"), [&] { ++retried; });
    error.resize(400, 500);
    error.show();
    EXPECT_EQ(error.actor()->expression(), MascotExpression::offline);
    EXPECT_EQ(error.actor()->mascotSize(), 120);
    EXPECT_EQ(error.retryButton()->text(), QStringLiteral("Reintentar"));
    EXPECT_EQ(error.messageText()->text(), QStringLiteral("<b>Sin conexión</b>")); // plain text, as given
    // click() calls the handler before it returns, so the count can be read without moving the
    // clock.
    error.retryButton()->click();
    EXPECT_EQ(retried, 1);
}

TEST_F(ScreenStatesTest, ALongErrorWrapsAndScrollsWhenTheSpaceIsShort)
{
    ScopedMotionSettings motion(false);
    QString message;
    for (int i = 0; i < 30; ++i)
        message += QStringLiteral("El servidor no respondió a tiempo. ");
    ScreenError error(message, [] {});
    error.resize(320, 240);
    error.show();
    QCoreApplication::processEvents();
    EXPECT_GT(error.messageText()->lineCount(error.messageText()->width()), 5);
    EXPECT_FALSE(error.messageText()->isCut(error.messageText()->width()));
    // A maximum above zero means the content is taller than the view. Together with isCut() being
    // false, it shows that the text is scrolled, not shortened.
    EXPECT_GT(error.scrollArea()->verticalScrollBar()->maximum(), 0);
}

TEST_F(ScreenStatesTest, EmptyStateShowsItsFaceAndText)
{
    ScopedMotionSettings motion(false);
    MascotEmptyState empty(MascotExpression::document, QStringLiteral("Aún no tienes documentos."));
    empty.resize(400, 400);
    empty.show();
    EXPECT_EQ(empty.actor()->expression(), MascotExpression::document);
    EXPECT_EQ(empty.actor()->mascotSize(), 140);
    EXPECT_EQ(empty.messageText()->text(), QStringLiteral("Aún no tienes documentos."));
}

} // namespace
