/*
 * Draws a checkable chip by hand and works out its size from the same parts: padding, a lead
 * (check mark and dot) and the text. There are two lead widths: leadWidth() is what is drawn now
 * and places the content, while sizeLeadWidth() also counts room held for an absent check mark and
 * feeds the size hints. The sizes 18, 10 and 6 appear both in leadWidth() and in paintEvent(), and
 * have to change together.
 */
#include "core/widgets/FilterChip.h"

#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PlainLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace kivo {

namespace {
constexpr int chipHeight = 32;
constexpr int padding = 12;
constexpr int maxTextWidth = 220;
} // namespace

FilterChip::FilterChip(const QString &text, QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(textStyle(TextStyle::labelLarge));
    setAccessibleName(PlainLabel::capped(text));
    // With the room held the hint is the same checked or not, so a repaint is enough and the
    // neighbours stay put.
    connect(this, &QAbstractButton::toggled, this, [this] {
        if (!m_holdCheckRoom)
            updateGeometry();
        update();
    });
}

void FilterChip::setDot(std::optional<QColor> color)
{
    m_dot = std::move(color);
    updateGeometry();
    update();
}

int FilterChip::leadWidth() const
{
    int w = 0;
    if (isChecked())
        w += 18 + 6;
    if (m_dot)
        w += 10 + 6;
    return w;
}

void FilterChip::setHoldsCheckRoom(bool hold)
{
    if (hold == m_holdCheckRoom)
        return;
    m_holdCheckRoom = hold;
    updateGeometry();
    update();
}

int FilterChip::sizeLeadWidth() const
{
    // With the room held and no dot, unchecked gives 0 + 24 and checked gives 24 + 0.
    return leadWidth() + (m_holdCheckRoom && !isChecked() ? 18 + 6 : 0);
}

QString FilterChip::shownText() const
{
    const QFontMetricsF fm(font());
    // A checked chip 100 wide without a dot leaves 100 - 24 - 24 = 52 for the text. With no width
    // yet the full text limit applies, and the room never falls below 12.
    const qreal room = qMax<qreal>(12, width() > 0 ? width() - 2 * padding - leadWidth() : maxTextWidth);
    return fm.elidedText(PlainLabel::capped(text()), Qt::ElideRight, qMin<qreal>(room, maxTextWidth));
}

QSize FilterChip::sizeHint() const
{
    const QFontMetricsF fm(font());
    const qreal textWidth = qMin<qreal>(fm.horizontalAdvance(PlainLabel::capped(text())), maxTextWidth);
    // Rounded up so that the text is not elided for a fraction of a pixel: 40.3 of text, unchecked
    // and without a dot, gives 41 + 24 = 65.
    return { int(std::ceil(textWidth)) + 2 * padding + sizeLeadWidth(), chipHeight };
}

QSize FilterChip::minimumSizeHint() const
{
    return { 2 * padding + sizeLeadWidth() + 24, chipHeight };
}

void FilterChip::paintEvent(QPaintEvent *)
{
    const AppPalette colors = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so the outline of 1 lies on whole pixels and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 8, 8);
    QColor fill = Qt::transparent;
    if (isChecked()) {
        fill = colors.accent;
        fill.setAlphaF(0.18);
    } else if (m_hovered && isEnabled()) {
        fill = colors.text;
        fill.setAlphaF(0.06);
    }
    p.fillPath(path, fill);
    QColor outline = isChecked() ? colors.accent : colors.border;
    // Focus wins over the checked colour, so it stays visible on a checked chip.
    if (hasFocus())
        outline = colors.primary;
    p.setPen(QPen(outline, 1));
    p.drawPath(path);

    QColor ink = isEnabled() ? colors.text : colors.mutedText;
    // The content stands in the middle when the chip is wider than it (a one-letter chip is held
    // at its least width).
    const QString shown = shownText();
    const qreal content = leadWidth() + QFontMetricsF(font()).horizontalAdvance(shown);
    // Content of 10 in a chip of 48 starts at 19; content that fills the chip starts at the
    // padding.
    qreal x = std::max<qreal>(padding, (width() - content) / 2);
    if (isChecked()) {
        MaterialIcons::paint(p, QRectF(x, (chipHeight - 18) / 2.0, 18, 18), u"check", colors.accent, 18);
        x += 18 + 6;
    }
    if (m_dot) {
        p.setPen(Qt::NoPen);
        p.setBrush(*m_dot);
        p.drawEllipse(QRectF(x, (chipHeight - 10) / 2.0, 10, 10));
        x += 10 + 6;
    }
    p.setPen(ink);
    p.setFont(font());
    p.drawText(QRectF(x, 0, width() - x - padding, chipHeight), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
        shown);
}

void FilterChip::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FilterChip::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace kivo
