/*
 * Draws an on/off switch whose state belongs to its user. A click only emits toggleRequested()
 * with the opposite value; the look changes when setOn() is called in answer. The static paint()
 * takes its whole state as arguments, so it can also draw a switch where there is no widget.
 */
#include "core/widgets/KivoSwitch.h"

#include "core/theme/AppPalette.h"

#include <QPainter>

namespace kivo {

KivoSwitch::KivoSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // m_on stays as it is here, so a request that is not granted needs no undoing.
    connect(this, &QAbstractButton::clicked, this, [this] { emit toggleRequested(!m_on); });
}

void KivoSwitch::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    update();
}

void KivoSwitch::paint(QPainter &p, const QRectF &rect, bool on, bool enabled, bool hovered, const AppPalette &colors)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Only the left edge and vertical centre of rect count; the track's size is fixed by
    // switchSize.
    const QRectF track(rect.left(), rect.center().y() - switchSize.height() / 2.0, switchSize.width(), switchSize.height());
    QColor fill = on ? colors.primary : colors.surfaceAlt;
    QColor edge = on ? colors.primary : colors.mutedText;
    QColor thumb = on ? QColor(Qt::white) : colors.mutedText;
    if (!enabled) {
        // Multiplies the alpha instead of setting it, so a colour that is already translucent
        // stays proportionally fainter.
        for (QColor *c : { &fill, &edge, &thumb })
            c->setAlphaF(c->alphaF() * 0.38);
    } else if (hovered) {
        fill = fill.lighter(on ? 110 : 104);
    }
    p.setPen(QPen(edge, 2));
    p.setBrush(fill);
    p.drawRoundedRect(track.adjusted(1, 1, -1, -1), track.height() / 2 - 1, track.height() / 2 - 1);
    const qreal d = on ? 24 : 16;
    // The centre lies 16 from the track's end in both states: the 24-wide thumb leaves a margin of
    // 4, the 16-wide one a margin of 8.
    const qreal cx = on ? track.right() - 4 - 12 : track.left() + 4 + 12;
    p.setPen(Qt::NoPen);
    p.setBrush(thumb);
    p.drawEllipse(QPointF(cx, track.center().y()), d / 2, d / 2);
    p.restore();
}

void KivoSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF r(QPointF(0, (height() - switchSize.height()) / 2.0), QSizeF(switchSize));
    paint(p, r, m_on, isEnabled(), m_hovered, AppPalette::of(this));
    if (hasFocus()) {
        p.setRenderHint(QPainter::Antialiasing);
        QColor ring = AppPalette::of(this).primary;
        ring.setAlphaF(0.5);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(-2, -2, 2, 2), 18, 18);
    }
}

void KivoSwitch::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void KivoSwitch::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace kivo
