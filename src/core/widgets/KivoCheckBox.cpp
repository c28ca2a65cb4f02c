/*
 * Replaces the look of QCheckBox while leaving its checked state and signals to the base class.
 * The size hints, the click area and the painting share the three constants below, so a change to
 * one of them moves box, ring and text together.
 */
#include "core/widgets/KivoCheckBox.h"

#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/MaterialIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace kivo {

namespace {
constexpr int boxSize = 18;
constexpr int gap = 10;
constexpr int ring = 4; // the focus ring's gap and width around the box
} // namespace

KivoCheckBox::KivoCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setFont(textStyle(TextStyle::bodyMedium));
    // Reached with Tab; a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    // Makes Qt repaint as the pointer enters and leaves, which the hover colour in paintEvent()
    // relies on.
    setAttribute(Qt::WA_Hover);
}

QSize KivoCheckBox::sizeHint() const
{
    const QFontMetrics fm(font());
    // The 2 spare pixels keep rounding from eliding the text at this width; the height leaves room
    // for the ring above and below the box.
    return { ring + boxSize + gap + fm.horizontalAdvance(text()) + 2, std::max(boxSize + 2 * ring, fm.height()) };
}

QSize KivoCheckBox::minimumSizeHint() const
{
    // Room for about six average characters; paintEvent() elides a longer text.
    return { ring + boxSize + gap + fontMetrics().averageCharWidth() * 6, sizeHint().height() };
}

bool KivoCheckBox::hitButton(const QPoint &pos) const
{
    // The base class would go by the style's own box and label places, which paintEvent() does not
    // use.
    return rect().contains(pos);
}

void KivoCheckBox::paintEvent(QPaintEvent *)
{
    const AppPalette c = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(ring + 0.5, (height() - boxSize) / 2.0 + 0.5, boxSize - 1, boxSize - 1);
    const bool on = isChecked();
    QColor edge = on ? c.primary : (underMouse() ? c.text : c.mutedText);
    if (!isEnabled())
        edge.setAlphaF(0.38f);
    if (on) {
        QPainterPath path;
        path.addRoundedRect(box, 5, 5);
        p.fillPath(path, edge);
        MaterialIcons::paint(p, box, u"check", Qt::white, 16);
    } else {
        p.setPen(QPen(edge, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    }
    if (hasFocus()) {
        p.setPen(QPen(c.primary, 2));
        p.setBrush(Qt::NoBrush);
        // The box spans 4.5 to 21.5 across, so this path starts at 1.5 and its 2-pixel pen at 0.5:
        // the ring stays within the margin of 4.
        p.drawRoundedRect(box.adjusted(-3, -3, 3, 3), 8, 8);
    }
    QColor textColor = c.text;
    if (!isEnabled())
        textColor.setAlphaF(0.38f);
    p.setPen(textColor);
    p.setFont(font());
    const QRectF label(ring + boxSize + gap, 0, width() - ring - boxSize - gap, height());
    p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(font()).elidedText(text(), Qt::ElideRight, int(label.width())));
}

} // namespace kivo
