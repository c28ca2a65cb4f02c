/*
 * Measures, cuts, wraps and paints text in two ways. Plain functions work from strings: wrapping
 * yields the lines, whose count gives the height and which are then painted at the same line step,
 * so font and width must agree between those calls. A drawn line instead keeps a finished text
 * layout and paints its glyphs again, falling back to the painter's own text drawing whenever the
 * text, font, direction or flags differ from what the layout can reproduce.
 */
#include "core/widgets/TextPaint.h"

#include "core/widgets/ShapedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace kivo {

int lineHeightOf(const QFont &font)
{
    return std::max(QFontMetrics(font).height(), int(std::ceil(QFontMetricsF(font).height())));
}

void paintElidedLine(QPainter &painter, const QRectF &box, const QString &text, const QFont &font,
    Qt::Alignment horizontal)
{
    const qreal height = lineHeightOf(font);
    painter.setFont(font);
    // In a box shorter than the line the offset is negative: a line of 18 in a box of 12 starts 3
    // above it, and TextDontClip lets it show.
    painter.drawText(QRectF(box.left(), box.top() + (box.height() - height) / 2, box.width(), height),
        int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine | Qt::TextDontClip,
        QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width()));
}

void layOutAsDrawnLine(QTextLayout &layout, Qt::LayoutDirection direction)
{
    QTextOption option = layout.textOption();
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Wide enough that width does not break the line; a second one comes only from a break in
        // the text.
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
}

namespace {

bool isolationMark(QChar c)
{
    return c.unicode() >= 0x2066 && c.unicode() <= 0x2069;
}

} // namespace

QString elidedToWidth(const QString &text, const QFont &font, int width)
{
    // The marks are removed only from the copy that is tested; the caller gets text back with
    // them. A text without marks is not copied at all. One made of marks alone goes on to
    // elidedText.
    if (std::any_of(text.cbegin(), text.cend(), isolationMark)) {
        QString bare = text;
        bare.removeIf(isolationMark);
        if (!bare.isEmpty() && plainlyFits(bare, font, width))
            return text;
    } else if (plainlyFits(text, font, width)) {
        return text;
    }
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
}

QStringList wrapLines(const QString &text, const QFont &font, qreal width, int maxLines)
{
    QStringList lines;
    if (text.isEmpty() || maxLines <= 0 || width <= 0)
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QPair<int, int>> spans;
    // Every line is laid out, also past maxLines, because the number of spans tells below whether
    // text is cut.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        spans.append({ line.textStart(), line.textLength() });
    }
    layout.endLayout();
    const QFontMetricsF fm(font);
    for (int i = 0; i < spans.size() && i < maxLines; ++i) {
        const bool last = i == maxLines - 1 && spans.size() > maxLines;
        // Takes all the remaining text, not just this line's span, so that elidedText has
        // something to cut. With maxLines 3, five spans elide the third line, while exactly three
        // leave it whole.
        if (last)
            lines << fm.elidedText(text.mid(spans[i].first).simplified(), Qt::ElideRight, width);
        else
            lines << text.mid(spans[i].first, spans[i].second).trimmed();
    }
    return lines;
}

qreal wrappedHeight(const QString &text, const QFont &font, qreal width, int maxLines)
{
    // The same unrounded line height that paintLines steps by; text that gives no lines has height
    // 0.
    return QFontMetricsF(font).height() * wrapLines(text, font, width, maxLines).size();
}

void paintLines(QPainter &painter, const QRectF &rect, const QStringList &lines, const QFont &font,
    Qt::Alignment horizontal)
{
    const QFontMetricsF fm(font);
    painter.setFont(font);
    qreal y = rect.top();
    for (const QString &line : lines) {
        painter.drawText(QRectF(rect.left(), y, rect.width(), fm.height()),
            int(horizontal | Qt::AlignVCenter) | Qt::TextDontClip, line);
        y += fm.height();
    }
}

// Defined here because the header only declares QTextLayout, and destroying the unique_ptr needs
// the whole type.
DrawnLine::DrawnLine() = default;
DrawnLine::~DrawnLine() = default;
DrawnLine::DrawnLine(DrawnLine &&) noexcept = default;
DrawnLine &DrawnLine::operator=(DrawnLine &&) noexcept = default;

DrawnLine::DrawnLine(const QString &text, const QFont &font, Qt::LayoutDirection direction)
    : m_text(text), m_font(font), m_direction(direction)
{
    // drawText expands tabs and breaks at line breaks: such a text is left to it.
    const bool plain = std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator;
    });
    // Without a layout, draw goes through drawText and advance through the font metrics.
    if (!plain || text.isEmpty())
        return;
    m_layout = std::make_unique<QTextLayout>(text, font);
    // Its glyphs kept past the layout: else each draw shapes the text again.
    m_layout->setCacheEnabled(true);
    layOutAsDrawnLine(*m_layout, direction);
    if (m_layout->lineCount() != 1)
        m_layout.reset();
}

bool DrawnLine::serves(const QPainter &painter) const
{
    return m_layout && painter.layoutDirection() == m_direction && painter.font() == m_font;
}

int DrawnLine::advance() const
{
    // Rounded to whole pixels as the integer metrics are: 40.6 gives 41.
    return m_layout ? qRound(m_layout->lineAt(0).horizontalAdvance()) : QFontMetrics(m_font).horizontalAdvance(m_text);
}

void DrawnLine::draw(QPainter &p, const QRectF &rect, int flags) const
{
    const bool centred = flags & Qt::AlignHCenter;
    const int horizontal = centred ? Qt::AlignHCenter : Qt::AlignLeft;
    // Compared exactly once TextSingleLine is masked out, so an extra flag such as word wrap, or
    // another alignment such as right or top, goes to drawText.
    const bool kept = (flags & ~int(Qt::TextSingleLine)) == (horizontal | Qt::AlignVCenter);
    // Left in a right-to-left painter is its right: drawText's own way there.
    if (!kept || !serves(p) || (!centred && m_direction == Qt::RightToLeft)) {
        p.drawText(rect, flags, m_text);
        return;
    }
    drawLaidOutLine(p, m_layout->lineAt(0), rect, centred);
}

void drawLaidOutLine(QPainter &p, const QTextLine &line, const QRectF &rect, bool centred)
{
    // As drawText places a line: its box of ascent and descent centred down the rect, its natural
    // width across it; the glyphs from the line's advance.
    const qreal height = line.ascent() + line.descent();
    const qreal width = line.naturalTextWidth();
    const qreal top = rect.y() + (rect.height() - height) / 2;
    // The box is centred by natural width, the glyphs below by advance. In a rect 100 wide at 0, a
    // natural width of 60 and an advance of 64 put the box at 20 and the glyphs at 18.
    const QRectF bounds(rect.x() + (centred ? (rect.width() - width) / 2 : 0), top, width, height);
    const bool cut = !rect.contains(bounds);
    if (cut) {
        p.save();
        // Intersecting keeps a clip the caller has already set; save and restore are spent only on
        // a line that overflows.
        p.setClipRect(rect, Qt::IntersectClip);
    }
    line.draw(&p, QPointF(rect.x() + (centred ? (rect.width() - line.horizontalAdvance()) / 2 : 0), top));
    if (cut)
        p.restore();
}

} // namespace kivo
