/*
 * Draws a filled button with icon and label that can shrink to a round icon in a narrow window.
 * reshape() picks the form from window width and text scale; the constructor, setShrinks and the
 * callback given to the width watcher all call it. The chosen form then decides the size hint, the
 * painting and the tooltip.
 */
#include "core/widgets/AddActionButton.h"

#include "core/theme/AppPalette.h"
#include "core/theme/AppTheme.h"
#include "core/theme/TextScale.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/WindowWidthWatcher.h"

#include <QFontMetricsF>
#include <QPainter>

namespace kivo {

namespace {
constexpr int labelledHeight = 44;
constexpr int iconSide = 40;
QFont labelFont()
{
    return fontOf(14, 600);
}
} // namespace

AddActionButton::AddActionButton(const QString &label, const QString &iconName, QWidget *parent)
    : QAbstractButton(parent), m_iconName(iconName)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab; a click does not move the focus into it, so no ring is left after a click
    // (nor when a dialog it opened gives the focus back).
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    new WindowWidthWatcher(this, [this] { reshape(); });
    reshape();
}

AddActionButton::Shape AddActionButton::shapeFor(double windowWidth, double textScale)
{
    // Larger text counts as a narrower window: a width of 500 at scale 1.5 is about 333, which
    // gives the icon form. A scale of zero or less is taken as 1 and so never divides.
    const double w = windowWidth / (textScale > 0 ? textScale : 1.0);
    return w < 360 ? Shape::iconOnly : Shape::labelled;
}

void AddActionButton::setShrinks(bool shrinks)
{
    m_shrinks = shrinks;
    reshape();
}

void AddActionButton::reshape()
{
    const Shape next = m_shrinks ? shapeFor(WindowWidthWatcher::windowWidth(this), textScaleFactor(this))
                                 : Shape::labelled;
    // Set ahead of the early return, so the tooltip follows the current text even when the shape
    // stays the same.
    setToolTip(next == Shape::iconOnly ? text() : QString());
    if (next == m_shape)
        return;
    m_shape = next;
    // The size hint depends on the shape, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QSize AddActionButton::sizeHint() const
{
    if (m_shape == Shape::iconOnly)
        return { iconSide, iconSide };
    const qreal textWidth = QFontMetricsF(labelFont()).horizontalAdvance(text());
    // Left inset, icon, gap, label width rounded up, right inset: a label 60.3 wide gives 16 + 18
    // + 8 + 61 + 24 = 127.
    return { 16 + 18 + 8 + int(std::ceil(textWidth)) + 24, labelledHeight };
}

void AddActionButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AddActionButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void AddActionButton::paintEvent(QPaintEvent *)
{
    const AppPalette c = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    QColor fill = AppTheme::filledButtonColor();
    QColor ink = Qt::white;
    // Order matters: disabled wins over pressed, and pressed over hovered.
    if (!enabled) {
        fill = c.text;
        fill.setAlphaF(0.12f);
        ink = c.text;
        ink.setAlphaF(0.38f);
    } else if (isDown()) {
        fill = fill.darker(112);
    } else if (m_hovered) {
        fill = fill.lighter(110);
    }
    const QRectF r = QRectF(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    if (m_shape == Shape::iconOnly) {
        p.drawEllipse(r);
        MaterialIcons::paint(p, r, m_iconName, ink, 24);
    } else {
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        MaterialIcons::paint(p, QRectF(16, (r.height() - 18) / 2, 18, 18), m_iconName, ink, 18);
        p.setPen(ink);
        p.setFont(labelFont());
        // The text starts at 42 and ends 20 before the right edge, while sizeHint reserves 24
        // there. A button at its hinted width so has 4 pixels to spare before the label is elided.
        p.drawText(QRectF(16 + 18 + 8, 0, r.width() - 16 - 18 - 8 - 20, r.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(labelFont()).elidedText(text(), Qt::ElideRight, r.width() - 16 - 18 - 8 - 20));
    }
    if (hasFocus() && enabled) {
        p.setPen(QPen(QColor(255, 255, 255, 170), 2));
        p.setBrush(Qt::NoBrush);
        // Inset by 3, so the ring's 2-pixel pen lies wholly inside the fill.
        const QRectF in = r.adjusted(3, 3, -3, -3);
        p.drawRoundedRect(in, in.height() / 2, in.height() / 2);
    }
}

} // namespace kivo
