/*
 * Exercises the event toast while a hand-driven clock takes it through entrance, rest and way out,
 * and the text widget that breaks and cuts its lines. Most toast tests build the card through
 * make(), which wires its callbacks to counters, then alternate run() with hovering or clicks and
 * read presence, slide offset and counts. A new make() replaces the window, so a toast from an
 * earlier call no longer exists after it. The later tests work on pixels and paint events: they
 * grab widgets, list what was painted and compare two ways of drawing the same moment.
 */
#include "core/async/ManualScheduler.h"
#include "core/motion/MotionSettings.h"
#include "core/theme/AppTheme.h"
#include "features/companion/presentation/ClampedText.h"
#include "features/companion/presentation/KivoMascot.h"
#include "features/companion/presentation/MascotActor.h"
#include "features/companion/presentation/MascotEventToast.h"
#include "core/widgets/MotionEffect.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QGraphicsEffect>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

struct Calls
{
    int timeout = 0;
    int close = 0;
    int view = 0;
    int snooze = 0;
    // Checked beside a single counter: one close and a total of one prove that no other callback
    // ran.
    int total() const { return timeout + close + view + snooze; }
};

class ToastTest : public ::testing::Test
{
protected:
    ManualScheduler clock;
    ScopedScheduler scoped { clock };
    Calls calls;

    // Owns the toast as its parent widget. Declared last, it is destroyed first, while the
    // counters its callbacks write to and the scheduler still exist.
    std::unique_ptr<QWidget> window;

    // Returns a shown toast at the very start of its entrance; callers run() at least 420 ms to
    // bring it to rest at full motion. Without view or snooze that callback stays empty and the
    // matching button getter gives null. The pointer belongs to the window: it is valid until the
    // next make() or the end of the test, and a test may delete it earlier.
    MascotEventToast *make(MascotEvent event = MascotEvent::task, bool view = false, bool snooze = false,
        const AppTheme &theme = AppTheme::light(), QString title = QStringLiteral("Nueva tarea"),
        QString message = QStringLiteral("Revisar el informe"))
    {
        window = std::make_unique<QWidget>();
        theme.applyTo(window.get());
        MascotEventToast::Options o;
        o.event = event;
        o.title = title;
        o.message = message;
        o.onTimeout = [this] { ++calls.timeout; };
        o.onClose = [this] { ++calls.close; };
        if (view)
            o.onView = [this] { ++calls.view; };
        if (snooze)
            o.onSnooze = [this] { ++calls.snooze; };
        auto *toast = new MascotEventToast(o, window.get());
        toast->resize(toast->sizeHint());
        window->resize(600, 300);
        // Away from the pointer, so that only the test's own events hover the card.
        window->move(400, 400);
        window->show();
        return toast;
    }

    void run(std::chrono::milliseconds by)
    {
        // Moves in steps of a frame so that motion and repaints take turns: 420 ms is 26 steps of
        // 16 and one of 4.
        for (auto left = by; left > 0ms; left -= 16ms) {
            clock.advance(std::min(left, std::chrono::milliseconds(16)));
            QCoreApplication::processEvents();
        }
    }

    // Sends the event straight to the widget, so its handler has run when this returns, with no
    // real pointer and no turn of the event loop.
    static void hover(QWidget *w, bool inside)
    {
        if (inside) {
            QEnterEvent e(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
            QApplication::sendEvent(w, &e);
        } else {
            QEvent e(QEvent::Leave);
            QApplication::sendEvent(w, &e);
        }
    }
};

TEST_F(ToastTest, ClosesEightSecondsAfterItsEntranceThenCallsOnTimeout)
{
    ScopedMotionSettings motion(false);
    auto *toast = make();
    run(420ms);
    EXPECT_EQ(toast->presence(), 1.0);
    EXPECT_TRUE(toast->hasPendingTimer());
    // The eight seconds count from the end of the entrance: 7990 ms stops 10 short of them, and
    // the next 20 ms go 10 past.
    run(7990ms);
    EXPECT_FALSE(toast->isLeaving());
    run(20ms);
    EXPECT_TRUE(toast->isLeaving());
    EXPECT_EQ(calls.total(), 0); // the callback waits for the way out
    run(220ms);
    EXPECT_EQ(calls.timeout, 1);
    EXPECT_EQ(calls.total(), 1);
    EXPECT_EQ(toast->presence(), 0.0);
}

TEST_F(ToastTest, StaysWhileHoveredAndTakesTheFullTimeAgainAfterThePointerLeaves)
{
    ScopedMotionSettings motion(false);
    auto *toast = make();
    run(2000ms);
    // About 1580 ms of the countdown are used when the pointer arrives. Hovering drops the timer
    // instead of pausing it, so the wait afterwards is the full 8000 ms again and not the 6420
    // that were left.
    hover(toast, true);
    EXPECT_FALSE(toast->hasPendingTimer());
    run(60s);
    EXPECT_FALSE(toast->isLeaving());
    hover(toast, false);
    run(7990ms);
    EXPECT_FALSE(toast->isLeaving());
    // 7990 + 250 is 8240 ms, which covers the 8000 ms wait and the 220 ms way out with 20 to
    // spare.
    run(250ms);
    EXPECT_EQ(calls.timeout, 1);
}

TEST_F(ToastTest, APointerThatComesAndGoesDuringTheEntranceStartsNothingEarly)
{
    ScopedMotionSettings motion(false);
    auto *toast = make();
    run(100ms);
    hover(toast, true);
    run(100ms);
    hover(toast, false);
    // Only 200 ms of the entrance have passed, so the pointer leaving must not start the
    // countdown; the end of the entrance does.
    EXPECT_FALSE(toast->hasPendingTimer());
    run(220ms); // the entrance completes at 420 ms
    EXPECT_TRUE(toast->hasPendingTimer());
    run(7990ms);
    EXPECT_FALSE(toast->isLeaving());
    run(20ms);
    EXPECT_TRUE(toast->isLeaving());
}

TEST_F(ToastTest, EveryWayOutCallsOnlyTheFirstCallbackOnce)
{
    ScopedMotionSettings motion(false);
    auto *toast = make(MascotEvent::meeting, true, true);
    run(500ms);
    toast->closeButton()->click();
    toast->closeButton()->click();
    run(100ms);
    // The card is 100 ms into its 220 ms way out, so these buttons still exist, but the first
    // choice has to stand.
    toast->viewButton()->click();
    toast->snoozeButton()->click();
    // Ten seconds also go past the eight-second limit, so a countdown left running would show in
    // total().
    run(10s);
    EXPECT_EQ(calls.close, 1);
    EXPECT_EQ(calls.total(), 1);
}

TEST_F(ToastTest, EachButtonCallsItsOwnCallback)
{
    ScopedMotionSettings motion(false);
    // Member pointers let one loop pair each button with the counter it should raise. Every case
    // asks for view and snooze, since those getters give null otherwise.
    struct Case
    {
        const char *name;
        QAbstractButton *(MascotEventToast::*button)() const;
        int Calls::*count;
    };
    const Case cases[] = {
        { "close", &MascotEventToast::closeButton, &Calls::close },
        { "view", &MascotEventToast::viewButton, &Calls::view },
        { "snooze", &MascotEventToast::snoozeButton, &Calls::snooze },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share the fixture's counters, so the counts of the case before have to go
        // first.
        calls = {};
        auto *toast = make(MascotEvent::task, true, true);
        run(500ms);
        (toast->*c.button)()->click();
        run(220ms);
        EXPECT_EQ(calls.*c.count, 1);
        EXPECT_EQ(calls.total(), 1);
    }
}

TEST_F(ToastTest, AToastRemovedOrHiddenWhileLeavingCallsNothing)
{
    ScopedMotionSettings motion(false);
    auto *toast = make();
    run(500ms);
    toast->closeButton()->click();
    run(100ms);
    // Deleting a child takes it off its parent's list, so the window will not delete it again. The
    // callback was due about 120 ms later, and the run below shows that it went with the toast.
    delete toast;
    run(1s);
    EXPECT_EQ(calls.total(), 0);

    toast = make();
    run(500ms);
    toast->closeButton()->click();
    // Here the toast lives on, so hiding it must itself give up the callback that was waiting for
    // the way out.
    toast->hide();
    run(1s);
    EXPECT_EQ(calls.total(), 0);
}

TEST_F(ToastTest, ButtonsShowOnlyForTheCallbacksGiven)
{
    ScopedMotionSettings motion(false);
    auto *none = make();
    EXPECT_EQ(none->viewButton(), nullptr);
    EXPECT_EQ(none->snoozeButton(), nullptr);
    // Kept as a number because the next make() destroys this toast.
    const int plainHeight = none->sizeHint().height();

    auto *snoozeOnly = make(MascotEvent::reminder, false, true);
    EXPECT_EQ(snoozeOnly->viewButton(), nullptr);
    // An assertion rather than an expectation, because the next line goes through the pointer.
    ASSERT_NE(snoozeOnly->snoozeButton(), nullptr);
    EXPECT_EQ(snoozeOnly->snoozeButton()->text(), QStringLiteral("Posponer 10 min"));
    EXPECT_GT(snoozeOnly->sizeHint().height(), plainHeight);

    auto *both = make(MascotEvent::message, true, true);
    EXPECT_EQ(both->viewButton()->text(), QStringLiteral("Ver"));
    EXPECT_EQ(both->closeButton()->toolTip(), QStringLiteral("Cerrar aviso"));
}

TEST_F(ToastTest, OnlyTheCardIsAnnouncedNotItsMascot)
{
    ScopedMotionSettings motion(false);
    auto *toast = make();
    QAccessibleInterface *card = QAccessible::queryAccessibleInterface(toast);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->role(), QAccessible::AlertMessage);
    EXPECT_EQ(card->text(QAccessible::Name), QStringLiteral("Nueva tarea"));
    QAccessibleInterface *mascot = QAccessible::queryAccessibleInterface(toast->actor()->mascot());
    ASSERT_NE(mascot, nullptr);
    // The mascot still has an accessible interface but reports itself invisible, so that assistive
    // tools can pass over it and announce the card alone.
    EXPECT_TRUE(mascot->state().invisible);
}

TEST_F(ToastTest, LongTextsAreCutAndTheCardNeverGrowsPastItsWidth)
{
    ScopedMotionSettings motion(false);
    const QString longTitle
        = QStringLiteral("Una reunión con un título larguísimo que no cabe de ninguna manera");
    const QString longMessage = QStringLiteral(
        "Este aviso trae un texto muy largo que ocupa bastante más de dos líneas en la tarjeta, así que la "
        "tarjeta lo corta con puntos suspensivos al final de la segunda línea y no crece más.");
    auto *toast = make(MascotEvent::meeting, false, false, AppTheme::light(), longTitle, longMessage);
    window->resize(900, 400);
    // Asks for 800 pixels, with the height that belongs to that width; the toast has to hold
    // itself to its maximum plus 40.
    toast->resize(800, toast->heightForWidth(800));
    run(500ms);
    EXPECT_LE(toast->width(), MascotEventToast::maxCardWidth + 2 * 20);
    EXPECT_LE(toast->card()->width() - (toast->width() - MascotEventToast::maxCardWidth),
        MascotEventToast::maxCardWidth);
    // Line count and cutting depend on the width, so they are asked at the width the text really
    // received.
    const int titleWidth = toast->titleText()->width();
    EXPECT_EQ(toast->titleText()->lineCount(titleWidth), 1);
    EXPECT_TRUE(toast->titleText()->isCut(titleWidth));
    const int messageWidth = toast->messageText()->width();
    EXPECT_EQ(toast->messageText()->lineCount(messageWidth), 2);
    EXPECT_TRUE(toast->messageText()->isCut(messageWidth));
}

TEST_F(ToastTest, SlidesInFromAQuarterOfItsWidthUnlessMotionIsReduced)
{
    {
        ScopedMotionSettings motion(false);
        auto *toast = make();
        // Held as a double so that the quarter below keeps its fraction.
        const double cardWidth = MascotEventToast::maxCardWidth;
        EXPECT_NEAR(toast->slideOffset(), cardWidth / 4, 1.0);
        run(420ms);
        EXPECT_EQ(toast->slideOffset(), 0.0);
    }
    {
        ScopedMotionSettings motion(true);
        auto *toast = make();
        EXPECT_EQ(toast->slideOffset(), 0.0);
        // Reduced motion keeps the fade and drops the slide. 80 ms is about half of the 150 ms
        // entrance, and the bounds of 0.3 and 0.7 leave room around that.
        run(80ms);
        EXPECT_GT(toast->presence(), 0.3);
        EXPECT_LT(toast->presence(), 0.7);
        EXPECT_EQ(toast->slideOffset(), 0.0);
        run(80ms);
        EXPECT_EQ(toast->presence(), 1.0); // in within 150 ms
        toast->closeButton()->click();
        run(112ms);
        EXPECT_NEAR(toast->presence(), 0.5, 0.1); // out in 220 ms
        EXPECT_EQ(toast->slideOffset(), 0.0);
        // 112 + 120 is 232 ms, past the 220 ms of the way out. The count is one because the block
        // above closed nothing.
        run(120ms);
        EXPECT_EQ(calls.close, 1);
    }
}

TEST_F(ToastTest, TintFollowsTheKindInTheLightThemeAndIsThePalettesInTheDark)
{
    ScopedMotionSettings motion(false);
    // Kinds with a colour of their own in the light theme are written out; the others are compared
    // with the palette's tint itself, so changing that palette colour does not break them.
    const std::pair<MascotEvent::Value, QRgb> light[] = {
        { MascotEvent::meeting, 0xFFE3EEFF },
        { MascotEvent::success, 0xFFDFF6E6 },
        { MascotEvent::warning, 0xFFFFEBD1 },
        { MascotEvent::message, AppPalette::light().tint.rgba() },
        { MascotEvent::task, AppPalette::light().tint.rgba() },
        { MascotEvent::reminder, AppPalette::light().tint.rgba() },
    };
    for (const auto &[event, rgba] : light)
        EXPECT_EQ(make(event)->tint().rgba(), rgba) << int(event);
    for (const MascotEvent event : MascotEvent::all())
        EXPECT_EQ(make(event, false, false, AppTheme::dark())->tint(), AppPalette::dark().tint) << int(event);
}

// Gives the largest gap in any one colour or alpha channel of any pixel, so a single wrong pixel
// counts in full: 200 against 203 in red alone gives 3. Images of different sizes give 255, the
// highest gap possible, which fails any smaller tolerance.
int largestDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 255;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({ worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q)) });
        }
    }
    return worst;
}

// Records the receiver of every paint event in the application while it is in scope. A widget
// painted twice is listed twice. The pointers are not owned, so they must be followed only while
// those widgets live.
struct ToastPaints : QObject
{
    ToastPaints() { qApp->installEventFilter(this); }
    ~ToastPaints() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted << watched;
        // False lets the event go on to its widget; true would stop the very painting that is
        // being observed.
        return false;
    }
    QList<QObject *> painted;
};

// The card stays eight seconds while its mascot floats: at rest a frame of the float paints the
// mascot alone over a patch of the card, not the card, its texts and buttons and the page under
// them, and looks as a see-through mascot's would; the patch is taken once. Sliding out, the card
// is drawn through its effect and the mascot is see-through again.
TEST_F(ToastTest, AtRestAFrameOfItsMascotPaintsTheMascotAloneAndLooksTheSame)
{
    ScopedMotionSettings motion(false);
    auto *toast = make(MascotEvent::meeting, true, true);
    run(500ms);
    ASSERT_EQ(toast->presence(), 1.0);
    KivoMascot *mascot = toast->findChild<KivoMascot *>();
    ASSERT_TRUE(mascot);
    (void)window->grab();
    // The draws up to here let the mascot take its patch of the card, so the count read next is
    // the settled one.
    mascot->repaint();
    const int takes = mascot->backdropTakes();
    const QImage before = window->grab().toImage();
    {
        ToastPaints counter;
        // repaint() paints before it returns, so the counter catches exactly this frame without a
        // turn of the event loop.
        mascot->repaint();
        QStringList under;
        for (QObject *o : counter.painted)
            if (o != mascot)
                under << QString::fromLatin1(o->metaObject()->className());
        EXPECT_TRUE(under.isEmpty()) << under.join(' ').toStdString();
        EXPECT_TRUE(counter.painted.contains(mascot));
    }
    EXPECT_EQ(mascot->backdropTakes(), takes);
    EXPECT_EQ(window->grab().toImage(), before);
    // The clock does not move between these grabs, so the mascot keeps its pose and only the way
    // it is drawn differs.
    mascot->setCoversBackdrop(false);
    // The card's gradient, painted around an opaque mascot in split spans, may round a shade apart.
    EXPECT_LE(largestDifference(window->grab().toImage(), before), 1) << "as a see-through mascot shows it";
    mascot->setCoversBackdrop(true);
    (void)window->grab();
    toast->closeButton()->click();
    // 48 of 220 ms into the way out the card is partly faded. Covering was switched back on
    // before, to show that it changes nothing visible while the effect draws the card.
    run(48ms);
    const QImage leaving = window->grab().toImage();
    mascot->setCoversBackdrop(false);
    EXPECT_LE(largestDifference(window->grab().toImage(), leaving), 1) << "through the card's effect";
}

// The card's texts are painted again for every frame of its entrance and its way out: their lines
// are broken once per width and text, and each paint shows what a freshly laid text does.
TEST(ClampedTextTest, BreaksItsLinesOncePerWidthAndTextHoweverOftenPainted)
{
    QWidget window;
    AppTheme::light().applyTo(&window);
    auto *text = new ClampedText(QStringLiteral("Revisar el informe trimestral con el equipo antes de la reunión del viernes"), 2, &window);
    text->setGeometry(0, 0, 180, 40);
    window.resize(200, 60);
    window.show();
    const QImage first = text->grab().toImage();
    // Read after a first paint, so the work of breaking the lines is already counted and repeated
    // painting must add nothing.
    const int lays = text->layCount();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(text->grab().toImage(), first);
    EXPECT_EQ(text->layCount(), lays) << "painting again lays nothing";
    EXPECT_TRUE(text->isCut(180));
    (void)text->heightForWidth(90); // a layout asking about another width
    // The question about 90 pixels must not leave lines broken for 90 in what is painted at 180.
    EXPECT_EQ(text->grab().toImage(), first);
    text->setText(QStringLiteral("Llamar a Carla"));
    // Declared after the window, so it is destroyed first and leaves the window's children; the
    // window then does not delete an object on the stack.
    ClampedText fresh(QStringLiteral("Llamar a Carla"), 2, &window);
    fresh.setGeometry(0, 0, 180, 40);
    fresh.show();
    EXPECT_EQ(text->grab().toImage(), fresh.grab().toImage());
    EXPECT_FALSE(text->isCut(180));
    QFont bigger = text->font();
    bigger.setPointSizeF(bigger.pointSizeF() * 2);
    text->setFont(bigger);
    // Both texts get the same font, so only lines kept from the old font could make the pictures
    // differ.
    fresh.setFont(bigger);
    EXPECT_EQ(text->grab().toImage(), fresh.grab().toImage()) << "a new font lays the text again";
}

// Over a page, as the notice layer shows it: a frame of the resting card's mascot (an update, as its
// float asks for) paints the mascot alone, not the page under the card.
TEST_F(ToastTest, AtRestAFrameOfItsMascotRepaintsNothingOfThePageUnderIt)
{
    ScopedMotionSettings motion(false);
    // Built by hand instead of with make(), because the toast needs a page and a see-through layer
    // beneath it. The page is on the stack and owns the widgets below it.
    QWidget page;
    AppTheme::light().applyTo(&page);
    auto *under = new QWidget(&page);
    under->setAutoFillBackground(true);
    under->setGeometry(0, 0, 600, 300);
    auto *layer = new QWidget(&page);
    layer->setAttribute(Qt::WA_TranslucentBackground);
    layer->setGeometry(0, 0, 600, 300);
    MascotEventToast::Options o;
    o.title = QStringLiteral("Reunión");
    o.message = QStringLiteral("En 10 minutos");
    auto *toast = new MascotEventToast(o, layer);
    toast->resize(toast->sizeHint());
    page.resize(600, 300);
    page.show();
    run(500ms);
    ASSERT_EQ(toast->presence(), 1.0);
    KivoMascot *mascot = toast->findChild<KivoMascot *>();
    ASSERT_TRUE(mascot);
    for (int i = 0; i < 2; ++i) { // the frame that finds the card in place, then one at rest
        mascot->update();
        QCoreApplication::processEvents();
    }
    ToastPaints counter;
    // update() only asks for a paint and processEvents() delivers it. The clock stands still, so
    // no motion frame slips into the list.
    mascot->update();
    QCoreApplication::processEvents();
    QStringList painted;
    for (QObject *o : counter.painted)
        painted << QString::fromLatin1(o->metaObject()->className());
    // Comparing whole lists checks the number too: a second paint of the mascot would fail just as
    // another widget's would.
    EXPECT_EQ(painted, QStringList { QStringLiteral("kivo::KivoMascot") });
    // Leaving, the card fades through its effect again.
    toast->closeButton()->click();
    run(48ms);
    EXPECT_GT(toast->presence(), 0.0);
    EXPECT_LT(toast->presence(), 1.0);
    EXPECT_TRUE(toast->findChild<QGraphicsEffect *>());
}

// A page under the card that shows where it would be painted wrongly.
class ToastStripes final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Stripes three pixels wide, six apart, change colour with x, so a card drawn even one pixel
    // off uncovers a different pattern. At x = 6 the colour is 46, 120, 214; the remainders keep
    // each channel within 0 to 255.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        for (int x = 0; x < width(); x += 6)
            p.fillRect(QRect(x, 0, 3, height()), QColor(40 + x % 180, 120, 220 - x % 160));
    }
};

// While it comes in and goes out, the card is the picture it rendered last, moved by whole pixels
// and faded: each frame shows what the toolkit's opacity effect on the card moved to that place
// shows, and the picture kept from an earlier frame what the card rendered anew shows (its mascot's
// frames among what makes it render again). A frame that changes only the look renders nothing of
// the card: going out with its mascot at rest, it is rendered for few of its frames.
TEST_F(ToastTest, MovingTheCardShowsWhatAnOpacityEffectOnTheMovedCardShowsAndRendersItRarely)
{
    ScopedMotionSettings motion(false);
    // Puts stripes under the toast in the current window, so it has to be called again after each
    // make(). The stripes are added after the toast and to a window already shown, hence lower()
    // and show().
    const auto overStripes = [this] {
        auto *stripes = new ToastStripes(window.get());
        stripes->setGeometry(window->rect());
        stripes->lower();
        stripes->show();
    };
    // Left alone between frames, the kept picture is the card's.
    auto *kept = make(MascotEvent::meeting, true, true);
    overStripes();
    int checked = 0;
    // Grabs the window as it stands, then marks the card for painting and grabs again without
    // moving the clock: a stale picture would differ from the fresh one. Moments fully in or fully
    // out are skipped and not counted.
    const auto keptIsFresh = [&] {
        if (kept->presence() <= 0.0 || kept->presence() >= 1.0)
            return;
        const QImage shown = window->grab().toImage();
        kept->card()->update();
        EXPECT_EQ(shown, window->grab().toImage()) << "kept at presence " << kept->presence();
        ++checked;
    };
    // 27 frames are 432 ms, just past the 420 ms entrance; the 15 frames after closing are 240 ms,
    // past the 220 ms way out.
    for (int i = 0; i < 27; ++i) {
        run(16ms);
        keptIsFresh();
    }
    ASSERT_EQ(kept->presence(), 1.0);
    EXPECT_EQ(kept->card()->graphicsEffect(), nullptr) << "in place, no effect";
    run(1500ms); // its mascot's first motion over
    kept->closeButton()->click();
    for (int i = 0; i < 15; ++i) {
        run(16ms);
        keptIsFresh();
    }
    // About 26 frames of the entrance and 13 of the way out are partly faded, so this shows that
    // most were really compared and not skipped.
    EXPECT_GT(checked, 25);

    // Each look against the toolkit's way.
    auto *toast = make(MascotEvent::meeting, true, true);
    overStripes();
    QWidget *card = toast->card();
    int compared = 0;
    // Draws one moment twice, once as the toast does and once with Qt's opacity effect on the
    // moved card, and asks for equal pixels. It leaves the card as it found it, so the motion can
    // go on with the next frame.
    const auto compare = [&] {
        const double presence = toast->presence();
        if (presence <= 0.0 || presence >= 1.0)
            return;
        const QImage shown = window->grab().toImage();
        // Read before the effect is replaced below, because it is needed to put the card's look
        // back.
        const MotionLook look = MotionEffect::lookOf(card);
        EXPECT_EQ(look.opacity, presence);
        // The slide is rounded to whole pixels, as an offset of 12.4 becoming 12, and the card has
        // to report the same rounded place.
        const int offset = int(std::lround(toast->slideOffset()));
        EXPECT_EQ(look.offset, QPointF(offset, 0));
        // The toolkit's own way: the card itself moved, drawn through an opacity effect.
        auto *opacity = new QGraphicsOpacityEffect;
        opacity->setOpacity(presence);
        // A widget owns its graphics effect and deletes the one it had, so the card's own is gone
        // from here. Setting null below deletes this one in turn, and MotionEffect::apply()
        // restores the look.
        card->setGraphicsEffect(opacity);
        card->move(offset, 0);
        const QImage expected = window->grab().toImage();
        card->setGraphicsEffect(nullptr);
        card->move(0, 0);
        MotionEffect::apply(card, look);
        EXPECT_EQ(shown, expected) << "at presence " << presence;
        ++compared;
    };
    for (int i = 0; i < 27; ++i) {
        run(16ms);
        compare();
    }
    ASSERT_EQ(toast->presence(), 1.0);
    toast->closeButton()->click();
    for (int i = 0; i < 15; ++i) {
        run(16ms);
        compare();
    }
    EXPECT_GT(compared, 25);

    // This destroys the toast before it, so compare() and its card pointer must not be used from
    // here on.
    auto *second = make(MascotEvent::meeting, true, true);
    // A mascot still moving would make the card render again, which would spoil the count below.
    run(1500ms); // in, and its mascot's first motion over
    ASSERT_EQ(second->presence(), 1.0);
    ToastPaints counter;
    second->closeButton()->click();
    int frames = 0;
    // The way out takes about 14 frames; the limit of 30, or 480 ms, ends the loop even if
    // presence does not reach zero.
    while (second->presence() > 0.0 && frames < 30) {
        run(16ms);
        ++frames;
    }
    const auto renders = std::count(counter.painted.begin(), counter.painted.end(), second->card());
    EXPECT_GT(frames, 8);
    // The division is between integers: 14 frames give 4, so at most 3 renders of the card pass.
    EXPECT_LT(renders, frames / 3) << renders << " renders of the card in " << frames << " frames";
}

} // namespace
