/*
 * Breaks a text into at most m_maxLines lines for a given width and paints them one under another.
 * Measuring and painting both go through lay(), which keeps the result for the last width asked
 * for, so the size reported and the lines drawn agree. Whatever changes the line breaks must call
 * forget() first; tone and alignment do not, and only ask for a repaint.
 */
#include "features/companion/presentation/ClampedText.h"

#include "core/theme/AppPalette.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

namespace kivo {

// At least one line is allowed, whatever the caller passes, since layNow() counts up to m_maxLines
// - 1.
ClampedText::ClampedText(const QString &text, int maxLines, QWidget *parent)
    : QWidget(parent), m_text(text), m_maxLines(std::max(1, maxLines))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
}

void ClampedText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    forget();
    setAccessibleName(text);
    // The new text may need another height, so the layout has to ask for the size hints again;
    // update() alone would only repaint in the old space.
    updateGeometry();
    update();
}

void ClampedText::setMaxLines(int lines)
{
    m_maxLines = std::max(1, lines);
    forget();
    updateGeometry();
    update();
}

void ClampedText::setTone(Tone tone)
{
    m_tone = tone;
    update();
}

void ClampedText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void ClampedText::forget()
{
    // Marks the kept lines as stale; the next lay() replaces them.
    m_laidWidth = -1;
}

// The reference points into the cache, so its contents change when a later call asks for another
// width.
const ClampedText::Laid &ClampedText::lay(int width) const
{
    if (width != m_laidWidth) {
        m_laid = layNow(width);
        m_laidWidth = width;
        ++m_layCount;
    }
    return m_laid;
}

ClampedText::Laid ClampedText::layNow(int width) const
{
    Laid laid;
    if (m_text.isEmpty() || width <= 0)
        return laid;
    const QFontMetricsF metrics(font());
    QString flat = m_text;
    // A line break becomes one space, so the length stays the same and the text flows on as a
    // single paragraph.
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (m_maxLines == 1) {
        const QString elided = metrics.elidedText(flat, Qt::ElideRight, width);
        laid.lines << elided;
        laid.cut = elided != flat;
        return laid;
    }
    QTextLayout layout(flat, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width must be set before the line's text range is read, because that is what decides
        // how much text the line takes.
        line.setLineWidth(width);
        // With three lines allowed, this is reached once two are stored: the third takes
        // everything that is left, not just what would fit.
        if (laid.lines.size() == m_maxLines - 1) {
            // The last line allowed takes the rest of the text, elided.
            const QString rest = flat.mid(line.textStart());
            const QString elided = metrics.elidedText(rest, Qt::ElideRight, width);
            laid.cut = elided != rest && metrics.horizontalAdvance(rest) > width;
            laid.lines << (laid.cut ? elided : rest);
            break;
        }
        // Drops the space at the break, which would otherwise push centred or right-aligned text
        // off its place.
        laid.lines << flat.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return laid;
}

int ClampedText::lineCount(int width) const
{
    return int(lay(width).lines.size());
}

bool ClampedText::isCut(int width) const
{
    return lay(width).cut;
}

int ClampedText::heightForWidth(int width) const
{
    // An empty text has no lines but still takes the height of one, so the widget does not
    // collapse.
    const int lines = std::max(1, lineCount(width));
    return int(std::ceil(QFontMetricsF(font()).lineSpacing() * lines));
}

QSize ClampedText::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const int natural = int(std::ceil(metrics.horizontalAdvance(m_text))) + 1;
    // The preferred width stops at 320: a text 500 wide asks for 320 and for the height of its
    // wrapped lines there.
    const int width = std::min(natural, 320);
    return QSize(width, heightForWidth(width));
}

QSize ClampedText::minimumSizeHint() const
{
    return QSize(24, int(std::ceil(QFontMetricsF(font()).lineSpacing())));
}

void ClampedText::paintEvent(QPaintEvent *)
{
    const AppPalette colors = AppPalette::of(this);
    QPainter p(this);
    p.setFont(font());
    p.setPen(m_tone == Tone::muted ? colors.mutedText : colors.text);
    const QFontMetricsF metrics(font());
    const Laid &laid = lay(width());
    double y = 0;
    for (const QString &line : laid.lines) {
        p.drawText(QRectF(0, y, width(), metrics.lineSpacing()),
            int(m_alignment | Qt::AlignVCenter) | Qt::TextSingleLine, line);
        // y stays fractional, so rounding errors do not add up from line to line.
        y += metrics.lineSpacing();
    }
}

void ClampedText::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // On another screen the same font may measure differently.
    if (event->type() == QEvent::ScreenChangeInternal)
        forget();
    if (event->type() == QEvent::FontChange) {
        forget();
        updateGeometry();
        update();
    }
}

} // namespace kivo
