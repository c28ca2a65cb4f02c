/*
 * Runs the greeting on two clocks, entry and exit, whose values apply() turns into opacities, a
 * transform and portal values for the child widgets, and into the two numbers the card's surface
 * is painted from. The first show starts the entry; a scheduler timer ends it and starts the stay
 * timer, which hovering and pinning hold back. The close button, the activities button and the
 * stay timer all meet in leave(), which plays the exit and then calls the chosen callback. The
 * overlay paints the surface itself, beneath its children.
 */
#include "features/welcome/presentation/KivoWelcomeOverlay.h"

#include "core/motion/Easing.h"
#include "core/motion/MotionSettings.h"
#include "core/motion/TimedAnimation.h"
#include "core/platform/HeapTrim.h"
#include "core/theme/AppPalette.h"
#include "core/theme/ShadowPainter.h"
#include "core/widgets/MotionEffect.h"
#include "features/companion/domain/TimeOfDay.h"
#include "features/companion/presentation/KivoMascot.h"
#include "features/welcome/presentation/WelcomeCard.h"

#include <QCursor>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace kivo {

namespace {

constexpr double mascotSize = 104;

// 0 up to begin, 1 from end, the curve in between.
double part(double (*curve)(double), double t, double begin, double end)
{
    // The curve is evaluated strictly between the ends, so 0 and 1 come out exact whatever the
    // curve. With begin 0.22 and end 0.74, t = 0.48 hands it 0.5.
    if (t <= begin)
        return 0.0;
    if (t >= end)
        return 1.0;
    return curve((t - begin) / (end - begin));
}

double clamp01(double v)
{
    // The "back" easings overshoot 0 to 1, and so do products made from them, while alphas and
    // opacities must stay inside that range.
    return std::clamp(v, 0.0, 1.0);
}

} // namespace

// --- Kept pictures --------------------------------------------------------------------------------

bool KeptSurface::update(const SurfaceLook &look, QSize size, const std::function<void(QPainter &)> &draw)
{
    if (m_kept == look)
        return true;
    // A look seen for the first time frees the old picture and is not drawn into a new one, so an
    // animated part allocates no pixmap per frame. Looks A, A, A, B give: false, true (drawn now),
    // true (reused), false.
    if (m_last != look) {
        m_last = look;
        m_kept.reset();
        m_picture = QPixmap();
        return false;
    }
    // Allocated in device pixels, then given the ratio so that draw() still works in widget
    // coordinates: 104 x 36 at ratio 1.5 is 156 x 54 pixels. A new pixmap's content is undefined,
    // hence the fill before drawing.
    m_picture = QPixmap(size * look.ratio);
    m_picture.setDevicePixelRatio(look.ratio);
    m_picture.fill(Qt::transparent);
    QPainter p(&m_picture);
    draw(p);
    m_kept = look;
    return true;
}

// --- Portal ---------------------------------------------------------------------------------------

WelcomePortal::WelcomePortal(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(104, 36);
}

void WelcomePortal::set(double open, double glow)
{
    // apply() calls this on every frame; equal values must not cause a repaint once the portal
    // stands still.
    if (open == m_open && glow == m_glow)
        return;
    m_open = open;
    m_glow = glow;
    update();
}

void WelcomePortal::paint(QPainter &p, const QRectF &box, double open, double glowValue, const AppPalette &colors)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = box.center();
    // Fully open in the 104 x 36 widget the oval is 83.2 x 22.32. An overshooting open makes it
    // briefly larger.
    const double w = 0.8 * box.width() * open;
    const double h = 0.62 * box.height() * open;
    const QRectF oval(centre.x() - w / 2, centre.y() - h / 2, w, h);
    // The glow: the oval grown by 5 pixels, softened (about seven pixels) with a radial fall-off.
    const QRectF glow = oval.adjusted(-5, -5, 5, 5);
    QColor inner = colors.primary;
    inner.setAlphaF(clamp01(0.5 * glowValue));
    // The same colour at zero alpha, so the fall-off loses strength without shifting hue.
    QColor outer = inner;
    outer.setAlphaF(0);
    // The unit gradient is stretched by the brush, not the painter: an ellipse of radius 1 under a
    // scale of fifty is flattened into thousands of segments on every frame.
    const double rx = glow.width() / 2 + 7;
    const double ry = glow.height() / 2 + 7;
    QRadialGradient g(QPointF(0, 0), 1);
    g.setColorAt(0, inner);
    g.setColorAt(0.6, inner);
    g.setColorAt(1, outer);
    QBrush brush(g);
    brush.setTransform(QTransform::fromScale(rx, ry) * QTransform::fromTranslate(glow.center().x(), glow.center().y()));
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    p.drawEllipse(glow.center(), rx, ry);
    QColor ring = colors.accent;
    ring.setAlphaF(0.9);
    p.setPen(QPen(ring, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(oval);
}

void WelcomePortal::paintEvent(QPaintEvent *)
{
    // Also covers reduced motion, where apply() holds open at 0 and the portal is never drawn.
    if (m_open <= 0.01)
        return;
    QPainter p(this);
    const AppPalette colors = AppPalette::of(this);
    // Everything paint() depends on has to be part of the look. A further colour used there must
    // be added here, or a theme change would go on showing the old picture.
    const SurfaceLook look { m_open, m_glow, { colors.primary.rgba(), colors.accent.rgba(), 0 }, rect(), devicePixelRatioF() };
    // Open, it stands still while the mascot over it and the page under it move: a look painted
    // twice is kept as a picture and blitted from then on.
    if (m_picture.update(look, size(), [&](QPainter &pp) { paint(pp, rect(), m_open, m_glow, colors); }))
        p.drawPixmap(0, 0, m_picture.picture());
    else
        paint(p, rect(), m_open, m_glow, colors);
}

// --- Overlay --------------------------------------------------------------------------------------

KivoWelcomeOverlay::KivoWelcomeOverlay(QString name, QDateTime now, std::optional<WelcomeSummary> summary,
    std::function<void()> onViewActivities, std::function<void()> onDismiss, QWidget *parent)
    : QWidget(parent)
    , m_name(std::move(name))
    , m_now(std::move(now))
    , m_onViewActivities(std::move(onViewActivities))
    , m_onDismiss(std::move(onDismiss))
    , m_entry(new TimedAnimation(this))
    , m_exit(new TimedAnimation(this))
{
    setObjectName(QStringLiteral("welcomeOverlay"));
    setAttribute(Qt::WA_Hover);
    m_card = new WelcomeCard(m_name, m_now, std::move(summary), false,
        WelcomeCard::Actions {
            [this] {
                // The card is closed to the mouse while input is refused, but a focused button can
                // still be pressed from the keyboard, so each action asks again.
                if (acceptsInput())
                    leave(m_onViewActivities);
            },
            [this] {
                if (acceptsInput())
                    leave(m_onDismiss);
            },
            [this] {
                if (acceptsInput())
                    togglePin();
            },
        },
        this);
    m_portal = new WelcomePortal(this);
    m_mascot = new KivoMascot(mascotSize, timeOfDayExpression(m_now), 0, this);
    m_mascot->setAccessibleName(QStringLiteral("KIVO te saluda"));
    m_mascot->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_entry->setDuration(entryDuration);
    m_exit->setDuration(exitDuration);
    connect(m_entry, &TimedAnimation::valueChanged, this, [this] { apply(); });
    connect(m_exit, &TimedAnimation::valueChanged, this, [this] { apply(); });
    // Read before place() and apply(), which both depend on it. start() reads it again, as the
    // setting may change before the first show.
    m_reducedMotion = MotionSettings::current().reducedMotion();
    resize(sizeHint());
    place();
    apply();
}

KivoWelcomeOverlay::~KivoWelcomeOverlay() = default;

void KivoWelcomeOverlay::setSummary(std::optional<WelcomeSummary> summary)
{
    m_card->setSummary(std::move(summary));
}

QSize KivoWelcomeOverlay::sizeHint() const
{
    // The inset on each side leaves room for the shadow that paintSurface() draws outside the
    // card.
    return { WelcomeCard::cardWidth + 2 * inset, m_card->naturalHeight() + 2 * inset };
}

bool KivoWelcomeOverlay::acceptsInput() const
{
    // Under reduced motion input is taken already during the short fade; otherwise it waits for
    // onEntryComplete().
    return !m_leaving && (m_reducedMotion || m_entryComplete);
}

double KivoWelcomeOverlay::entryValue() const
{
    return m_entry->value();
}

double KivoWelcomeOverlay::exitValue() const
{
    return m_exit->value();
}

void KivoWelcomeOverlay::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window the overlay sits in moves without telling its children.
    if (QWidget *top = window(); top != this && top != m_watchedWindow) {
        // When the overlay is shown in another window the filter moves with it. The QPointer is
        // null if the old window is already destroyed. An overlay that is itself the window needs
        // no filter, since moveEvent() serves it.
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = top;
        top->installEventFilter(this);
    }
    start();
}

bool KivoWelcomeOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            checkPointer();
            break;
        default:
            break;
        }
    }
    // The filter only observes; the window still receives its events.
    return QWidget::eventFilter(watched, event);
}

bool KivoWelcomeOverlay::pointerOver() const
{
    if (!isVisible())
        return false;
    return rect().contains(mapFromGlobal(QCursor::pos()));
}

void KivoWelcomeOverlay::checkPointer()
{
    // This can end a hover but never begin one: beginning is left to enterEvent().
    if (m_hovered && !pointerOver())
        setHovered(false);
}

void KivoWelcomeOverlay::start()
{
    // Later shows come through here too and must not replay the entry.
    if (m_started)
        return;
    m_started = true;
    m_reducedMotion = MotionSettings::current().reducedMotion();
    const auto duration = m_reducedMotion ? reducedEntryDuration : entryDuration;
    m_entry->setDuration(duration);
    m_entry->start(0.0);
    // The entry's end is a timer of its own, so the 7 s count from exactly its end.
    m_entryEnd = Scheduler::current().after(duration, this, [this] { onEntryComplete(); });
    apply();
}

void KivoWelcomeOverlay::onEntryComplete()
{
    // Set before apply(), which reads acceptsInput() to open the card to the mouse.
    m_entryComplete = true;
    // The timer may fire before the animation has delivered its last frame, so the end value is
    // set by hand.
    m_entry->stop();
    m_entry->setValue(1.0);
    apply();
    // What the start-up and the entrance's frames left free between live blocks goes back.
    releaseFreedMemory();
    // An enter from before the window was placed may no longer hold.
    if (m_hovered && !pointerOver())
        m_hovered = false;
    restartTimer();
}

void KivoWelcomeOverlay::restartTimer()
{
    // Cancelling comes before the test, so the same call also stops a running timer when the card
    // has just been pinned. The leaving test matters here too: under reduced motion the exit can
    // begin before the entry's end arrives.
    m_timer.cancel();
    if (m_pinned || m_hovered || m_leaving)
        return;
    m_timer = Scheduler::current().after(stayDuration, this, [this] { leave(m_onDismiss); });
}

void KivoWelcomeOverlay::setHovered(bool hovered)
{
    // During the entry only the flag is recorded; onEntryComplete() reads it and decides whether
    // the stay begins to count.
    m_hovered = hovered;
    if (hovered)
        m_timer.cancel();
    else if (m_entryComplete)
        restartTimer();
}

void KivoWelcomeOverlay::togglePin()
{
    // Unpinning with the pointer still on the overlay starts nothing yet, because restartTimer()
    // also looks at the hover; the count begins when the pointer leaves.
    m_pinned = !m_pinned;
    m_card->setPinned(m_pinned);
    restartTimer();
}

void KivoWelcomeOverlay::leave(std::function<void()> action)
{
    // Only the first of the close button, "Ver actividades" and the timer counts.
    if (m_leaving)
        return;
    // Must precede apply(): it makes acceptsInput() false, which closes the card to the mouse for
    // the whole exit.
    m_leaving = true;
    m_timer.cancel();
    m_exit->start(0.0);
    apply();
    // The callback runs last, after the exit has reached exactly 1 and everything is faded out, so
    // the host may react to a finished greeting.
    m_exitEnd = Scheduler::current().after(exitDuration, this, [this, action = std::move(action)] {
        m_exit->stop();
        m_exit->setValue(1.0);
        apply();
        // The timer's context is this overlay: once it is gone, nothing runs.
        if (action)
            action();
    });
}

void KivoWelcomeOverlay::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void KivoWelcomeOverlay::leaveEvent(QEvent *event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void KivoWelcomeOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
    checkPointer();
}

void KivoWelcomeOverlay::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    checkPointer();
}

void KivoWelcomeOverlay::place()
{
    // At least 1, so a very narrow overlay gives no zero or negative scale. The card shrinks to
    // fit but never grows past its natural size.
    const int available = std::max(1, width() - 2 * inset);
    m_card->setScale(std::min<qreal>(1.0, qreal(available) / WelcomeCard::cardWidth));
    m_card->move(inset, inset);
    const int bottom = height() - inset;
    m_portal->move(inset + 8, bottom - 4 - m_portal->height());
    const QSize mascot = m_mascot->sizeHint();
    m_mascot->resize(mascot);
    m_mascot->move(inset + 8, bottom - (m_reducedMotion ? 10 : 12) - mascot.height());
    // Raised in this order, the stack from bottom to top is card, portal, mascot.
    m_portal->raise();
    m_mascot->raise();
}

QRectF KivoWelcomeOverlay::cardRect() const
{
    return QRectF(m_card->geometry());
}

void KivoWelcomeOverlay::apply()
{
    const double t = m_entry->value();
    const double x = m_exit->value();
    m_card->setAttribute(Qt::WA_TransparentForMouseEvents, !acceptsInput());
    if (m_reducedMotion) {
        // One opacity serves both directions. With surface 1 and fade 1 - o, paintSurface() gets 1
        // * (1 - (1 - o)) = o, so the surface fades in step with the text and the mascot.
        const double o = clamp01(t * (1.0 - x));
            MotionLook look;
        look.opacity = o;
        MotionEffect::apply(m_card, look);
        MotionEffect::apply(m_mascot, look);
        // Clears a transform set by an earlier apply(), in case reduced motion was switched on
        // between construction and the first show.
        m_mascot->setMotionTransform(QTransform());
        m_portal->set(0, 0);
        m_surface = 1.0;
        m_fade = 1.0 - o;
        update();
        return;
    }
    // Over 1300 ms the portal opens until 312, the mascot rises from 286 to 962, the surface comes
    // from 884 to 1196 and the card's content from 1014. Over the 460-ms exit the fade ends at 230
    // and the sinking runs from 161 to the end.
    const double portal = part(easing::easeOutBack, t, 0, 0.24);
    // Half a sine wave: the glow goes from 0.55 up to 1 at t = 0.21 and back by 0.34. From then on
    // the portal's values repeat, which lets its picture be kept.
    const double pulse = std::sin(std::numbers::pi * part(easing::linear, t, 0.08, 0.34));
    const double rise = part(easing::easeOutCubic, t, 0.22, 0.74);
    const double riseBack = part(easing::easeOutBack, t, 0.22, 0.74);
    const double surface = part(easing::easeOutCubic, t, 0.68, 0.92);
    const double cardIn = part(easing::easeOut, t, 0.78, 1);
    const double fade = part(easing::easeIn, x, 0, 0.5);
    const double sink = part(easing::easeInBack, x, 0.35, 1);

    // The card's surface is all the overlay paints itself: it is painted again only when its look
    // changes, not on every frame of the portal and the mascot (which repaint their own boxes).
    if (surface != m_surface || fade != m_fade) {
        m_surface = surface;
        m_fade = fade;
        update();
    }
    MotionLook card;
    card.opacity = clamp01((1.0 - fade) * cardIn);
    MotionEffect::apply(m_card, card);
    m_portal->set(portal * (1.0 - sink), 0.55 + 0.45 * pulse);

    MotionLook mascot;
    // Opaque once a third of the rise is done, so the mascot is solid for most of its way up.
    mascot.opacity = clamp01(std::min(1.0, 3.0 * rise) * (1.0 - sink));
    MotionEffect::apply(m_mascot, mascot);
    // About the bottom centre: scaled, turned about the centre, then moved down.
    const double h = m_mascot->height();
    const double scale = (0.25 + 0.75 * riseBack) * (1.0 - 0.7 * sink);
    // Each *= acts after those before it, so the order of these lines sets the pivot. At the start
    // of the rise the mascot is at a quarter of its size, turned by 0.55 radians (about 31.5
    // degrees) and 46 pixels low.
    QTransform t2 = QTransform::fromScale(scale, scale);
    t2 *= QTransform::fromTranslate(0, h / 2);
    t2 *= QTransform().rotateRadians(-0.55 * (1.0 - rise));
    t2 *= QTransform::fromTranslate(0, -h / 2);
    t2 *= QTransform::fromTranslate(0, 46.0 * (1.0 - rise) + 30.0 * sink);
    m_mascot->setMotionTransform(t2);
}

void KivoWelcomeOverlay::paintSurface(QPainter &p, const AppPalette &colors) const
{
    const double opacity = clamp01(m_surface * (1.0 - m_fade));
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    // Scaled about the bottom-left corner as it comes in.
    const double s = m_reducedMotion ? 1.0 : 0.94 + 0.06 * m_surface;
    // Moving the corner to the origin, scaling and moving back leaves that corner in place while
    // the rest grows from 94 % to full size.
    p.translate(card.bottomLeft());
    p.scale(s, s);
    p.translate(-card.bottomLeft());
    p.setOpacity(opacity);
    QColor shadow = colors.primary;
    shadow.setAlphaF(0.35);
    ShadowPainter::paint(p, card, 20, BoxShadow { shadow, QPointF(0, 0), 10 });
    QLinearGradient fill(card.topLeft(), card.bottomRight());
    fill.setColorAt(0, colors.tint);
    fill.setColorAt(1, colors.background);
    QPainterPath shape;
    // Pulled in by half the 1.2-pixel pen, so the outline stays within the card's rectangle.
    shape.addRoundedRect(card.adjusted(0.6, 0.6, -0.6, -0.6), 20, 20);
    p.fillPath(shape, fill);
    p.setPen(QPen(colors.primary, 1.2));
    p.drawPath(shape);
}

void KivoWelcomeOverlay::paintEvent(QPaintEvent *)
{
    // Same product as the opacity in paintSurface(): while it is zero, the shadow and gradient are
    // not computed.
    if (clamp01(m_surface * (1.0 - m_fade)) <= 0)
        return;
    QPainter p(this);
    paintSurface(p, AppPalette::of(this));
}

} // namespace kivo
