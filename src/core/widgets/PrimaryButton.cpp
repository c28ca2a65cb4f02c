#include "core/widgets/PrimaryButton.h"

#include "core/motion/AppMotion.h"
#include "core/motion/Easing.h"
#include "core/motion/MotionSettings.h"
#include "core/motion/TimedAnimation.h"
#include "core/theme/AppGlow.h"
#include "core/theme/AppPalette.h"
#include "core/theme/GlowCaster.h"
#include "core/theme/GlowEffect.h"
#include "core/theme/TextStyles.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kivo {

namespace {
constexpr int pillHeight = 48;
constexpr int buttonSidePadding = 24;
constexpr int spinnerSize = 16;
constexpr int spinnerGap = 8;
constexpr qreal liftedScale = 1.02;
constexpr auto liftDuration = std::chrono::milliseconds(150);

QFont labelFont()
{
    return fontOf(15, 600);
}

// The room the lift takes at each end of a button this wide: the pill stands that far inside the
// button's own bounds, so lifted it still fits them and its round ends are never cut by a parent
// that ends where the button does (a dialog's action bar, a card's column).
int liftRoom(int width)
{
    return int(std::ceil(width * (liftedScale - 1) / 2)) + 1;
}
} // namespace

// Scales its widget to 1.02 while hovered and enabled, over 150 ms (at once under reduced motion).
// The hover survives a disabled spell, so a button that finishes under a resting pointer lifts again.
class HoverLift : public QObject
{
public:
    HoverLift(GlowEffect *effect, GlowCaster *glow, QObject *parent)
        : QObject(parent), m_effect(effect), m_scale(1.0, this)
    {
        connect(&m_scale, &AnimatedValue::valueChanged, this, [this, glow](double s) {
            m_effect->setScale(s);
            glow->setScale(s);
        });
    }
    void setHovered(bool hovered)
    {
        m_hovered = hovered;
        retarget();
    }
    void setEnabled(bool enabled)
    {
        m_enabled = enabled;
        retarget();
    }
    bool hovered() const { return m_hovered; }
    qreal scale() const { return m_scale.value(); }

private:
    void retarget()
    {
        m_scale.animateTo(m_hovered && m_enabled ? liftedScale : 1.0, AppMotion::of(liftDuration));
    }
    GlowEffect *m_effect;
    AnimatedValue m_scale;
    bool m_hovered = false;
    bool m_enabled = true;
};

PrimaryButton::PrimaryButton(const QString &label, QWidget *parent)
    : QAbstractButton(parent)
    , m_liftEffect(new GlowEffect(this))
    , m_glow(new GlowCaster(this, AppGlow::soft(0.8), 999))
    , m_lift(new HoverLift(m_liftEffect, m_glow, this))
    , m_spin(new TimedAnimation(this))
    , m_ripple(new TimedAnimation(this))
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab; a click does not move the focus into it (no ring left after a click).
    setFocusPolicy(Qt::TabFocus);
    m_liftEffect->setCornerRadius(pillHeight / 2.0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(pillHeight);
    setGraphicsEffect(m_liftEffect);
    m_spin->setDuration(std::chrono::milliseconds(1000));
    m_spin->setLooping(true);
    connect(m_spin, &TimedAnimation::valueChanged, this, [this] { update(); });
    m_ripple->setDuration(std::chrono::milliseconds(450));
    connect(m_ripple, &TimedAnimation::valueChanged, this, [this] { update(); });
    connect(
        &MotionSettings::current(), &MotionSettings::reducedMotionChanged, this, [this] { updateSpinner(); });
}

PrimaryButton::~PrimaryButton() = default;

void PrimaryButton::setLabel(const QString &label)
{
    setText(label);
    setAccessibleName(label);
    updateGeometry();
    update();
}

void PrimaryButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    setEnabled(!busy);
    setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    m_glow->setStrength(busy ? 0.0 : 1.0);
    m_lift->setEnabled(!busy);
    if (busy) {
        m_ripple->stop();
        m_rippleHeld = false;
    }
    updateSpinner();
    updateGeometry();
    update();
}

void PrimaryButton::updateSpinner()
{
    if (m_busy && isVisible() && !AppMotion::reduced()) {
        if (!m_spin->isRunning())
            m_spin->start(m_spin->value());
    } else {
        m_spin->stop();
    }
}

qreal PrimaryButton::liftScale() const
{
    return m_lift->scale();
}

bool PrimaryButton::isHovered() const
{
    return m_lift->hovered();
}

qreal PrimaryButton::glowStrength() const
{
    return m_busy ? 0.0 : 0.8 * m_glow->strength();
}

qreal PrimaryButton::contentWidth() const
{
    return QFontMetricsF(labelFont()).horizontalAdvance(text()) + (m_busy ? spinnerSize + spinnerGap : 0);
}

QString PrimaryButton::shownLabel() const
{
    const qreal room
        = width() - 2 * liftRoom(width()) - 2 * buttonSidePadding - (m_busy ? spinnerSize + spinnerGap : 0);
    return QFontMetricsF(labelFont()).elidedText(text(), Qt::ElideRight, std::max<qreal>(0, room));
}

namespace {
// The button's width for a pill this wide, its lift's room at both ends included.
int withLiftRoom(int pillWidth)
{
    int width = pillWidth;
    while (width - 2 * liftRoom(width) < pillWidth)
        ++width;
    return width;
}
} // namespace

QSize PrimaryButton::sizeHint() const
{
    return { withLiftRoom(int(std::ceil(contentWidth())) + 2 * buttonSidePadding), pillHeight };
}

QSize PrimaryButton::minimumSizeHint() const
{
    return { withLiftRoom(2 * buttonSidePadding + (m_busy ? spinnerSize + spinnerGap : 0) + 16), pillHeight };
}

QRectF PrimaryButton::pillRect() const
{
    const int room = liftRoom(width());
    return QRectF(rect()).adjusted(room, 0, -room, 0);
}

void PrimaryButton::enterEvent(QEnterEvent *event)
{
    m_lift->setHovered(true);
    QAbstractButton::enterEvent(event);
}

void PrimaryButton::leaveEvent(QEvent *event)
{
    m_lift->setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void PrimaryButton::mousePressEvent(QMouseEvent *event)
{
    if (!m_busy && event->button() == Qt::LeftButton) {
        m_ripplePoint = event->position();
        m_rippleHeld = true;
        m_ripple->setDuration(AppMotion::of(std::chrono::milliseconds(450)));
        m_ripple->start();
    }
    QAbstractButton::mousePressEvent(event);
}

void PrimaryButton::mouseReleaseEvent(QMouseEvent *event)
{
    m_rippleHeld = false;
    update();
    QAbstractButton::mouseReleaseEvent(event);
}

void PrimaryButton::showEvent(QShowEvent *event)
{
    updateSpinner();
    QAbstractButton::showEvent(event);
}

void PrimaryButton::hideEvent(QHideEvent *event)
{
    m_spin->stop();
    QAbstractButton::hideEvent(event);
}

void PrimaryButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = pillRect();
    const qreal r = pill.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(pill, r, r);

    QLinearGradient fill(pill.topLeft(), pill.topRight());
    fill.setColorAt(0.0, QColor::fromRgba(0xFF7E22CE));
    fill.setColorAt(0.6, QColor::fromRgba(0xFF9333EA));
    fill.setColorAt(1.0, QColor::fromRgba(0xFFA855F7));
    p.fillPath(shape, fill);

    // Hover and press layers and the ripple, clipped to the pill.
    p.save();
    p.setClipPath(shape);
    if (!m_busy && isDown())
        p.fillPath(shape, QColor(255, 255, 255, 36));
    else if (!m_busy && m_lift->hovered())
        p.fillPath(shape, QColor(255, 255, 255, 18));
    const double rt = m_ripple->value();
    if (!m_busy && (m_ripple->isRunning() || m_rippleHeld) && rt > 0) {
        const qreal reach
            = std::hypot(std::max(m_ripplePoint.x(), pill.width() - m_ripplePoint.x()), pill.height());
        const qreal radius = reach * easing::easeOutCubic(rt);
        const double fade = m_rippleHeld ? 1.0 : 1.0 - rt;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, int(50 * fade)));
        p.drawEllipse(m_ripplePoint, radius, radius);
    }
    p.restore();

    // Content: [spinner, gap] label, centred and as narrow as it is.
    const QFont font = labelFont();
    const QFontMetricsF fm(font);
    const QString shown = shownLabel();
    const qreal labelWidth = fm.horizontalAdvance(shown);
    const qreal total = labelWidth + (m_busy ? spinnerSize + spinnerGap : 0);
    qreal x = pill.center().x() - total / 2;
    if (m_busy) {
        const QRectF spinner(
            x + 1, pill.center().y() - spinnerSize / 2.0 + 1, spinnerSize - 2, spinnerSize - 2);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        const double t = m_spin->value();
        const int start = int(-360 * 16 * t) + 90 * 16;
        const int span = int((90 + 180 * (0.5 + 0.5 * std::sin(2 * M_PI * t))) * 16);
        p.drawArc(spinner, start, span);
        x += spinnerSize + spinnerGap;
    }
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(x, pill.top(), labelWidth + 1, pill.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);

}

void PrimaryButton::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter press it like Space does; a held key presses it once.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!event->isAutoRepeat() && !m_busy && isEnabled())
            click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PrimaryButton::focusInEvent(QFocusEvent *event)
{
    // The theme's ring, around the pill: drawn by the lift, past the button's own edges.
    m_liftEffect->setRing(AppPalette::of(this).primary);
    QAbstractButton::focusInEvent(event);
}

void PrimaryButton::focusOutEvent(QFocusEvent *event)
{
    m_liftEffect->setRing(QColor());
    QAbstractButton::focusOutEvent(event);
}

} // namespace kivo
