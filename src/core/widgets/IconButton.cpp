/*
 * Paints a round button by hand from the state QAbstractButton keeps (enabled, down, focus) and a
 * hover flag set by the enter and leave handlers. The setters store a value and schedule a
 * repaint. The paint handler then draws background, focus ring and icon in that order, with the
 * icon's colour coming from shownIconColor().
 */
#include "core/widgets/IconButton.h"

#include "core/theme/AppPalette.h"
#include "core/theme/AppTheme.h"
#include "core/widgets/MaterialIcons.h"

#include <QPainter>

namespace kivo {

IconButton::IconButton(const QString &iconName, QWidget *parent)
    : QAbstractButton(parent), m_iconName(iconName)
{
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the button, but a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(40, 40);
}

void IconButton::setIconName(const QString &name)
{
    m_iconName = name;
    update();
}

void IconButton::setKind(Kind kind)
{
    m_kind = kind;
    update();
}

void IconButton::setIconPixelSize(int px)
{
    m_iconSize = px;
    update();
}

void IconButton::setIconColor(std::optional<QColor> color)
{
    m_color = color;
    update();
}

void IconButton::setColorWhileDisabled(bool keep)
{
    m_colorWhileDisabled = keep;
    update();
}

QColor IconButton::shownIconColor() const
{
    const AppPalette c = AppPalette::of(this);
    const bool enabled = isEnabled();
    QColor color;
    // The filled kind is decided first, so neither setIconColor() nor setColorWhileDisabled()
    // changes its look.
    if (m_kind == Kind::filled) {
        color = enabled ? QColor(Qt::white) : c.text;
        if (!enabled)
            color.setAlphaF(0.38f);
    } else if (!enabled && !m_colorWhileDisabled) {
        color = c.text;
        color.setAlphaF(0.38f);
    } else {
        color = m_color.value_or(c.mutedText);
    }
    return color;
}

void IconButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void IconButton::paintEvent(QPaintEvent *)
{
    const AppPalette c = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool enabled = isEnabled();
    const QColor iconColor = shownIconColor();
    if (m_kind == Kind::filled) {
        QColor fill = enabled ? AppTheme::filledButtonColor() : c.text;
        // Disabled wins over down, and down over hover: a pressed button under the pointer goes
        // darker, not lighter.
        if (!enabled)
            fill.setAlphaF(0.12f);
        else if (isDown())
            fill = fill.darker(112);
        else if (m_hovered)
            fill = fill.lighter(112);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(r);
    } else {
        if (enabled && (m_hovered || isDown())) {
            // The layer is a faint wash of the icon's own colour, so it follows setIconColor().
            QColor layer = iconColor;
            layer.setAlphaF(isDown() ? 0.14f : 0.08f);
            p.setPen(Qt::NoPen);
            p.setBrush(layer);
            p.drawEllipse(r);
        }
    }
    if (hasFocus() && enabled) {
        QColor ring = c.primary;
        ring.setAlphaF(0.6f);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        // A 2-pixel pen reaches 1 pixel to each side of its path; the extra inset of 1 keeps the
        // ring inside the circle.
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
    }
    MaterialIcons::paint(p, rect(), m_iconName, iconColor, m_iconSize);
}

} // namespace kivo
