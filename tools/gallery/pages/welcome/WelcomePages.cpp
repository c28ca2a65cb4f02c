/*
 * Takes pictures of the welcome overlay at chosen moments of its entry and in several states.
 * scene() builds a new window and overlay each time, and the caller then advances the clock and
 * captures. The clock is set first, since the overlay receives the time when it is built.
 */
#include "Gallery.h"

#include "core/motion/MotionSettings.h"
#include "features/welcome/presentation/KivoWelcomeOverlay.h"
#include "features/welcome/presentation/WelcomeCard.h"

#include <QVBoxLayout>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

const WelcomeSummary sample { 3, true, QStringLiteral("Cata de los panes nuevos"),
    QDateTime(QDate(2026, 3, 3), QTime(11, 0)) };

// The 428 × 216 box of the main window's notice layer, on a plain stage.
QWidget *scene(gallery::Context &g, const QString &name, std::optional<WelcomeSummary> summary, int width = 428)
{
    // Leaves 24 pixels on every side of the box: a width of 428 gives a 476 by 264 window.
    QWidget *w = g.window(QSize(width + 48, 216 + 48));
    auto *o = new KivoWelcomeOverlay(name, g.clock().now(), summary, [] { }, [] { }, w);
    o->setGeometry(24, 24, width, 216);
    w->show();
    return w;
}

} // namespace

KIVO_GALLERY_PAGE("welcome")
{
    g.clock().setNow(QDateTime(QDate(2026, 3, 2), QTime(16, 20)));
    for (const int at : { 300, 700 }) {
        QWidget *w = scene(g, QStringLiteral("Ana Torres"), sample);
        g.advance(std::chrono::milliseconds(at));
        // Pads the time to four digits, so 300 becomes "entry_0300" and names sort in time order.
        g.capture(QStringLiteral("entry_%1").arg(at, 4, 10, QLatin1Char('0')), w);
    }
    {
        QWidget *w = scene(g, QStringLiteral("Ana Torres"), sample);
        g.advance(1400ms);
        g.capture(QStringLiteral("card"), w);
    }
    {
        QWidget *w = scene(g, QStringLiteral("Ana Torres"), std::nullopt);
        g.advance(1400ms);
        g.capture(QStringLiteral("loading"), w);
    }
    {
        QWidget *w = scene(g, QStringLiteral("María de las Mercedes Fernández-Villaverde de la Concepción"),
            WelcomeSummary { std::nullopt, false, std::nullopt, std::nullopt });
        g.advance(1400ms);
        g.capture(QStringLiteral("long_name"), w);
    }
    {
        QWidget *w = scene(g, QStringLiteral("Ana Torres"), sample);
        g.advance(1400ms);
        // scene() returns only the window, so the overlay is looked up among its children.
        auto *o = w->findChild<KivoWelcomeOverlay *>();
        o->card()->pinButton()->click();
        g.advance(50ms);
        g.capture(QStringLiteral("pinned"), w);
    }
    {
        // Has to exist before the overlay is built and lasts until this block ends.
        ScopedMotionSettings reduced(true);
        QWidget *w = scene(g, QStringLiteral("Ana Torres"), sample);
        g.advance(250ms);
        g.capture(QStringLiteral("reduced_motion"), w);
    }
    {
        QWidget *w = scene(g, QStringLiteral("Ana Torres"), sample, 360);
        g.advance(1400ms);
        g.capture(QStringLiteral("narrow_360"), w);
    }
}
