// The entrance handed down the frame, the one moving-widget effect and the animated switcher.
#include "ShellHarness.h"

#include "core/motion/Easing.h"
#include "core/widgets/AnimatedSwitcher.h"
#include "core/widgets/MotionEffect.h"
#include "features/shell/presentation/DesktopEntrance.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPixmapCache>
#include <QScreen>

#include <functional>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

TEST(EasingTest, TheNamedCurvesRunFromZeroToOne)
{
    for (auto curve : { &easing::easeIn, &easing::easeOut, &easing::easeInCubic, &easing::easeInBack }) {
        EXPECT_NEAR(curve(0.0), 0.0, 1e-6);
        EXPECT_NEAR(curve(1.0), 1.0, 1e-6);
    }
    EXPECT_LT(easing::easeIn(0.5), 0.5);
    EXPECT_GT(easing::easeOut(0.5), 0.5);
    EXPECT_LT(easing::easeInCubic(0.5), easing::easeIn(0.5));
    EXPECT_LT(easing::easeInBack(0.2), 0.0) << "it pulls back first";
}

TEST(EntranceStageTest, StandsInPlaceWithoutAnEntranceOrAtItsEnd)
{
    ShellHarness h(false);
    QWidget parent;
    auto *child = new QWidget(&parent);
    auto *stage = new EntranceStage(0.3, 0.5, QPointF(0, 40), child);
    parent.show();
    EXPECT_EQ(DesktopEntrance::of(stage->child())->value(), 1.0);
    EXPECT_TRUE(MotionEffect::lookOf(child).isIdentity());

    DesktopEntrance entrance;
    entrance.provideFor(&parent);
    child->hide();
    child->show();
    EXPECT_TRUE(MotionEffect::lookOf(child).isIdentity()) << "an entrance standing at 1";
    const struct
    {
        double at;
        double opacity;
        double dy;
    } steps[] = { { 0.0, 0, 40 }, { 0.29, 0, 40 }, { 0.4, easing::easeOutCubic(0.5), 40 * (1 - easing::easeOutCubic(0.5)) },
        { 0.5, 1, 0 }, { 0.8, 1, 0 } };
    for (const auto &s : steps) {
        entrance.setValue(s.at);
        const MotionLook look = MotionEffect::lookOf(child);
        EXPECT_NEAR(look.opacity, s.opacity, 1e-9) << s.at;
        EXPECT_NEAR(look.offset.y(), s.dy, 1e-9) << s.at;
        EXPECT_EQ(child->graphicsEffect() != nullptr, s.opacity < 1) << "an effect only while it moves";
    }
}

TEST(DesktopEntranceTest, RunsThroughTheScheduler)
{
    ShellHarness h(false);
    DesktopEntrance entrance;
    entrance.run(3200ms);
    EXPECT_EQ(entrance.value(), 0.0);
    h.advance(1600ms);
    EXPECT_NEAR(entrance.value(), 0.5, 0.01);
    h.advance(1600ms);
    EXPECT_EQ(entrance.value(), 1.0);
    EXPECT_FALSE(entrance.isRunning());
}

TEST(AnimatedSwitcherTest, TheNewChildComesInWhileTheOldOneGoes)
{
    ShellHarness h(false);
    QWidget root;
    root.resize(400, 300);
    auto *switcher = new AnimatedSwitcher(
        { 280ms, &easing::easeOutCubic, &easing::easeIn, QPointF(0, 0.015), AnimatedSwitcher::Placement::fill }, &root);
    switcher->resize(400, 300);
    root.show();
    QPointer<QWidget> first = new QWidget;
    switcher->switchTo(first);
    h.advance(300ms);
    QPointer<QWidget> second = new QWidget;
    switcher->switchTo(second);
    EXPECT_TRUE(switcher->isSwitching());
    EXPECT_EQ(switcher->outgoing(), first.data());
    EXPECT_TRUE(first->testAttribute(Qt::WA_TransparentForMouseEvents));
    h.advance(144ms);
    const MotionLook in = MotionEffect::lookOf(second);
    const MotionLook out = MotionEffect::lookOf(first);
    EXPECT_GT(in.opacity, 0.0);
    EXPECT_LT(in.opacity, 1.0);
    EXPECT_GT(in.offset.y(), 0.0) << "slides up from below";
    EXPECT_LE(in.offset.y(), 0.015 * 300);
    EXPECT_GT(out.opacity, 0.0);
    EXPECT_EQ(second->geometry(), QRect(0, 0, 400, 300));
    h.advance(200ms);
    EXPECT_FALSE(switcher->isSwitching());
    EXPECT_TRUE(first.isNull()) << "the old child went";
    EXPECT_EQ(second->graphicsEffect(), nullptr);
}

TEST(AnimatedSwitcherTest, UnderReducedMotionTheSwitchIsImmediate)
{
    ShellHarness h(true);
    QWidget root;
    auto *switcher = new AnimatedSwitcher({ 270ms, &easing::easeOutCubic, &easing::easeInCubic, QPointF(-0.08, 0),
                                              AnimatedSwitcher::Placement::topLeft },
        &root);
    root.show();
    QPointer<QWidget> first = new QWidget;
    first->setFixedSize(100, 50);
    switcher->switchTo(first);
    auto *second = new QWidget;
    second->setFixedSize(300, 200);
    switcher->switchTo(second);
    drainEvents();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(switcher->size(), QSize(300, 200)) << "top-left placement takes the child's size";
}

namespace {

// A square that counts its paints and, like the home mascot, draws itself otherwise once it has
// found an effect above it, without asking for a repaint: the paint that finds it still draws the
// old way.
class CountedSquare : public QWidget
{
public:
    using QWidget::QWidget;
    QColor colour = Qt::red;
    QColor underAnEffect = Qt::magenta;
    QColor corner; // the top left 10 x 10 pixels, when valid
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter p(this);
        p.fillRect(rect(), m_foundEffect ? underAnEffect : colour);
        if (corner.isValid())
            p.fillRect(QRect(0, 0, 10, 10), corner);
        bool moving = false;
        for (QWidget *w = parentWidget(); w; w = w->parentWidget())
            moving = moving || w->graphicsEffect();
        m_foundEffect = moving;
    }

private:
    bool m_foundEffect = false;
};

// A white window with a moving widget (a square inside it) and a square beside it.
struct MovingScene
{
    QWidget root;
    QWidget *moving;
    CountedSquare *square;
    CountedSquare *beside;

    MovingScene()
    {
        root.resize(300, 200);
        root.setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, Qt::white);
        root.setPalette(palette);
        moving = new QWidget(&root);
        moving->setGeometry(30, 30, 140, 140);
        square = new CountedSquare(moving);
        square->setGeometry(20, 20, 100, 100);
        beside = new CountedSquare(&root);
        beside->setGeometry(250, 10, 40, 40);
        beside->colour = Qt::darkGreen;
    }
};

QImage shownOnScreen(QWidget &window)
{
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// While only its look changes a moving widget is drawn from the picture rendered last, and a look
// that needs no more room than before repaints that room alone; the widget is rendered again once it
// or something in it asked for a repaint, and for the draw after the one that found a new effect.
// At every step the window shows what the effect rendering the widget afresh shows.
TEST(MotionEffectTest, AKeptPictureShowsWhatAFreshRenderingShows)
{
    ShellHarness h(false);
    MovingScene s;
    MotionEffect::apply(s.moving, MotionLook { .opacity = 0.5 });
    s.root.show();
    drainEvents();
    auto look = [&](MotionLook l) { return [&s, l] { MotionEffect::apply(s.moving, l); }; };
    const struct
    {
        const char *name;
        std::function<void()> act;
        int renders; // the square's paints the step adds
        bool roomOnly; // nothing beside the moving widget is repainted
        bool compared; // a paint that finds or loses an effect still draws the old way
    } steps[] = {
        { "its second frame", look({ .opacity = 0.55 }), 1, true, true },
        { "opacity", look({ .opacity = 0.6 }), 0, true, true },
        { "offset out", look({ .offset = QPointF(24, -12), .opacity = 0.6 }), 0, false, true },
        { "offset back", look({ .offset = QPointF(3, 0), .opacity = 0.6 }), 0, true, true },
        { "grown", look({ .opacity = 0.6, .scaleX = 1.2, .scaleY = 1.1 }), 0, false, true },
        { "shrunk", look({ .opacity = 0.7, .scaleY = 0.4 }), 0, true, true },
        { "cut", look({ .opacity = 0.7, .visibleFraction = 0.3 }), 0, true, true },
        { "the square repainted", [&] { s.square->underAnEffect = Qt::blue; s.square->update(); }, 1, true, true },
        { "opacity again", look({ .opacity = 0.8 }), 0, true, true },
        { "the moving widget repainted", [&] { s.moving->update(); }, 1, true, true },
        { "the square moved", [&] { s.square->move(30, 20); }, 1, true, true },
        { "a corner of the square green", [&] { s.square->corner = Qt::green; s.square->update(QRect(0, 0, 10, 10)); }, 1, true, true },
        { "the moving widget moved", [&] { s.moving->move(40, 30); }, 1, false, true },
        { "in place", look({}), 1, false, false },
        { "moving again", look({ .offset = QPointF(0, 8), .opacity = 0.5 }), 1, false, false },
        { "its next frame", look({ .offset = QPointF(0, 4), .opacity = 0.5 }), 1, true, true },
        { "and the next", look({ .offset = QPointF(0, 2), .opacity = 0.5 }), 0, true, true },
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        const int before = s.square->paints;
        const int besideBefore = s.beside->paints;
        step.act();
        drainEvents();
        EXPECT_EQ(s.square->paints - before, step.renders);
        if (step.roomOnly) {
            EXPECT_EQ(s.beside->paints, besideBefore);
        }
        if (!step.compared)
            continue;
        const QImage shown = shownOnScreen(s.root);
        // Without the pixmap cache's copy the effect renders the widget for this draw.
        QPixmapCache::clear();
        EXPECT_EQ(shown, s.root.grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
}

// Uncovered from the left in place, a widget repaints only the part shown before or now: a widget
// over the part still covered is not painted again until the cut reaches it, and the window shows
// what the effect rendering the widget afresh shows at every step.
TEST(MotionEffectTest, AWidgetUncoveredFromTheLeftRepaintsOnlyWhatIsShown)
{
    ShellHarness h(false);
    MovingScene s;
    // Over the moving widget's right part, from 100 of its 140 pixels on.
    auto *over = new CountedSquare(&s.root);
    over->setGeometry(130, 40, 30, 30);
    over->colour = Qt::darkCyan;
    MotionEffect::apply(s.moving, MotionLook { .opacity = 0.1, .visibleFraction = 0.1 });
    s.root.show();
    drainEvents();
    const struct
    {
        double shown; // opacity and cut alike
        bool overPainted;
    } steps[] = { { 0.2, false }, { 0.4, false }, { 0.6, false }, { 0.3, false }, { 0.8, true }, { 0.9, true },
        { 0.5, true }, { 0.6, false } };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.shown);
        const int before = over->paints;
        const int besideBefore = s.beside->paints;
        MotionEffect::apply(s.moving, MotionLook { .opacity = step.shown, .visibleFraction = step.shown });
        drainEvents();
        EXPECT_EQ(over->paints > before, step.overPainted);
        EXPECT_EQ(s.beside->paints, besideBefore);
        const QImage shown = shownOnScreen(s.root);
        QPixmapCache::clear();
        EXPECT_EQ(shown, s.root.grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
}
