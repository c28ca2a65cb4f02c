/*
 * Paints a switch by hand and keeps its position apart from the button's own checked state. A
 * click only emits toggleRequested with the opposite of m_on; the picture changes once the owner
 * answers with setOn. Hover, focus and the enabled state alter the colours at paint time.
 */
#include "core/widgets/SettingSwitch.h"

#include "core/theme/AppPalette.h"
#include "core/theme/AppTheme.h"

#include <QPainter>

namespace kivo {

SettingSwitch::SettingSwitch(QWidget *parent) : QAbstractButton(parent)
{
    // Not checkable, so a click flips nothing in the base class and m_on stays the one record of
    // the position.
    setCheckable(false);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(switchSize);
    setAccessibleDescription(QStringLiteral("Desactivado"));
    connect(this, &QAbstractButton::clicked, this, [this] { emit toggleRequested(!m_on); });
}

// Emits no signal, so an owner may call it from its toggleRequested handler without starting a
// loop.
void SettingSwitch::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    setAccessibleDescription(on ? QStringLiteral("Activado") : QStringLiteral("Desactivado"));
    update();
}

void SettingSwitch::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SettingSwitch::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SettingSwitch::paintEvent(QPaintEvent *)
{
    const AppPalette c = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    const bool enabled = isEnabled();
    QColor fill = m_on ? AppTheme::filledButtonColor() : c.surfaceAlt;
    QColor outline = m_on ? fill : c.mutedText;
    QColor thumb = m_on ? QColor(Qt::white) : c.mutedText;
    if (!enabled) {
        fill = m_on ? c.text : c.surfaceAlt;
        fill.setAlphaF(m_on ? 0.12f : 0.6f);
        outline = c.text;
        outline.setAlphaF(0.12f);
        thumb = c.text;
        thumb.setAlphaF(m_on ? 0.5f : 0.3f);
        if (m_on)
            thumb = c.surface;
    } else if (m_hovered || hasFocus()) {
        fill = m_on ? fill.lighter(112) : fill.darker(104);
    }
    // The 2-pixel pen runs along a path 1 pixel inside track, so its outer edge meets track's. On
    // and enabled, the fill stands without an outline.
    p.setPen(m_on && enabled ? Qt::NoPen : QPen(outline, 2));
    p.setBrush(fill);
    p.drawRoundedRect(track.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    // The thumb grows when on, as the common switches do.
    const qreal d = m_on ? track.height() - 8 : track.height() - 14;
    // At the fixed size track is 50×30: on, the thumb is 22 wide and centred at x = 36; off, it is
    // 16 wide and centred at x = 16.
    const qreal cx = m_on ? track.right() - 4 - d / 2 : track.left() + 7 + d / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(thumb);
    p.drawEllipse(QPointF(cx, track.center().y()), d / 2, d / 2);
    if (hasFocus() && enabled) {
        QColor ring = c.primary;
        ring.setAlphaF(0.35f);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
}

} // namespace kivo
