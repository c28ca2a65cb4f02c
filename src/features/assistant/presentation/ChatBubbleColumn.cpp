/*
 * Paints a list of chat bubbles in a single widget. append and prepend store each bubble next to a
 * Row with its cleaned text and a height of -1, and layOut later measures the rows still at -1 and
 * rebuilds the positions in m_tops. Once the widget is visible, its height, bubbleRect and
 * paintEvent all rely on layOut, which returns at once while text width and row count are
 * unchanged. m_rows and m_bubbles share their indices and must change together.
 */
#include "features/assistant/presentation/ChatBubbleColumn.h"

#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace kivo {

namespace {

constexpr int padX = 14;
constexpr int padY = 10;
constexpr qreal radius = 16;
constexpr QChar firstStrongIsolate(0x2068);
constexpr QChar popIsolate(0x2069);

bool opensIsolate(QChar c)
{
    return c.unicode() >= 0x2066 && c.unicode() <= 0x2068;
}

// Lays text out in lines of width; the widest line and the height.
std::pair<qreal, qreal> layOutText(QTextLayout &layout, qreal width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(layout.font()).leading();
    qreal height = -leading;
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height += leading;
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return { widest, std::max<qreal>(height, 0) };
}

// The user's bubbles keep the light theme's purple in both themes.
QColor userColor()
{
    return AppPalette::light().primary;
}

} // namespace

ChatBubbleColumn::ChatBubbleColumn(QWidget *parent) : QWidget(parent)
{
    setFont(textStyle(TextStyle::bodySmall));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // m_tops holds at least one entry even without rows, so back() and begin() + 1 are valid.
    m_tops.push_back(0);
}

QString ChatBubbleColumn::shownText(const QString &text)
{
    QString piece = text;
    if (piece.size() > bubbleCap) {
        // A cut right after a high surrogate would leave half a character, so the end moves back
        // by one and drops it whole.
        qsizetype end = bubbleCap;
        if (piece.at(end - 1).isHighSurrogate())
            --end;
        piece = piece.left(end) + QChar(0x2026);
    }
    // Done before the loop, which would otherwise turn the pair into two separators and show an
    // empty line.
    piece.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    QString out;
    out.reserve(piece.size() + 4);
    out += firstStrongIsolate;
    int open = 0;
    for (QChar c : piece) {
        if (opensIsolate(c)) {
            ++open;
        } else if (c == popIsolate) {
            if (open == 0)
                continue; // would close ours
            --open;
        } else if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator) {
            c = QChar::LineSeparator;
        }
        out += c;
    }
    // Closes our own isolate and each one the text left open, perhaps because the cap cut off its
    // end: two still open give three closing marks.
    out += QString(open + 1, popIsolate);
    return out;
}

void ChatBubbleColumn::append(std::vector<ChatBubble> bubbles)
{
    if (bubbles.empty())
        return;
    for (ChatBubble &b : bubbles) {
        // The text is read before the bubble is moved away on the next line.
        m_rows.push_back(Row { shownText(b.text), 0, -1 });
        m_bubbles.push_back(std::move(b));
    }
    changed();
}

void ChatBubbleColumn::prepend(std::vector<ChatBubble> bubbles)
{
    if (bubbles.empty())
        return;
    std::vector<Row> rows;
    rows.reserve(bubbles.size());
    for (const ChatBubble &b : bubbles)
        rows.push_back(Row { shownText(b.text), 0, -1 });
    m_rows.insert(m_rows.begin(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    m_bubbles.insert(
        m_bubbles.begin(), std::make_move_iterator(bubbles.begin()), std::make_move_iterator(bubbles.end()));
    changed();
}

void ChatBubbleColumn::changed()
{
    // Forces new positions in the next layOut, but rows that already have a height are not
    // measured again.
    m_laidCount = -1;
    updateGeometry();
    update();
}

int ChatBubbleColumn::textWidthFor(int width) const
{
    const int outer = width > 0 ? std::min(width, maxBubbleWidth) : maxBubbleWidth;
    // The floor keeps the line width positive: an outer width of 30 leaves 30 - 28 = 2, which
    // becomes 8.
    return std::max(outer - 2 * padX, 8);
}

void ChatBubbleColumn::layOut(int width) const
{
    const int textWidth = textWidthFor(width);
    // Widths above maxBubbleWidth all give the same text width, so resizing in that range measures
    // nothing again.
    if (textWidth != m_laidTextWidth) {
        for (Row &r : m_rows)
            r.height = -1;
        m_laidTextWidth = textWidth;
        m_laidCount = -1;
    }
    if (m_laidCount == int(m_rows.size()))
        return;
    const QFont f = font();
    for (Row &r : m_rows) {
        if (r.height >= 0)
            continue;
        QTextLayout layout(r.shown, f);
        const auto [widest, height] = layOutText(layout, textWidth);
        r.width = std::min(int(std::ceil(widest)), textWidth) + 2 * padX;
        r.height = int(std::ceil(height)) + 2 * padY;
    }
    // Entry i is the top of row i and the last entry is the total height. Heights of 40 and 60
    // give 0, 40 + spacing and 100 + spacing.
    m_tops.assign(1, 0);
    m_tops.reserve(m_rows.size() + 1);
    int y = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (i > 0)
            y += spacing;
        m_tops.back() = y;
        y += m_rows[i].height;
        m_tops.push_back(y);
    }
    m_laidCount = int(m_rows.size());
}

QRect ChatBubbleColumn::bubbleRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    layOut(width());
    const Row &r = m_rows[size_t(index)];
    // The user's bubbles sit against the right edge and the others start at 0.
    const int x = m_bubbles[size_t(index)].isUser ? width() - r.width : 0;
    return QRect(x, m_tops[size_t(index)], r.width, r.height);
}

int ChatBubbleColumn::heightForWidth(int width) const
{
    if (!isVisible())
        return estimatedHeight(width);
    layOut(width);
    return m_tops.back();
}

int ChatBubbleColumn::estimatedHeight(int width) const
{
    // Layouts ask at every width they try while the window is still being put together; the
    // bubbles are laid out for real once shown, at the width they get.
    const QFontMetrics metrics(font());
    // Feeds a count of lines rounded up: 100 characters at 40 per line give (100 + 39) / 40 = 3.
    const int perLine = std::max(1, textWidthFor(width) / std::max(1, metrics.averageCharWidth()));
    int height = 0;
    for (const Row &r : m_rows)
        height += int((r.shown.size() + perLine - 1) / perLine) * metrics.lineSpacing() + 2 * padY + spacing;
    return std::max(0, height - spacing);
}

void ChatBubbleColumn::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The height changes from the estimate to the measured one when the widget becomes visible, so
    // the layout has to ask again.
    updateGeometry();
}

QSize ChatBubbleColumn::sizeHint() const
{
    return QSize(maxBubbleWidth, heightForWidth(width() > 0 ? width() : maxBubbleWidth));
}

QSize ChatBubbleColumn::minimumSizeHint() const
{
    return QSize(0, 0);
}

void ChatBubbleColumn::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
        // Real text widths are at least 8, so -1 makes the next layOut measure every row again
        // even at the same width; changed() alone would keep the old heights.
        m_laidTextWidth = -1;
        changed();
    }
    QWidget::changeEvent(event);
}

void ChatBubbleColumn::paintEvent(QPaintEvent *event)
{
    if (m_rows.empty())
        return;
    layOut(width());
    const AppPalette colors = AppPalette::of(this);
    const QRect dirty = event->rect();
    // The first row whose bottom reaches into the dirty area.
    auto first = std::upper_bound(m_tops.begin() + 1, m_tops.end(), dirty.top());
    // The search starts at the second entry, the top of the following row, so the distance found
    // is the index of the row itself.
    size_t i = size_t(std::distance(m_tops.begin() + 1, first));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont f = font();
    for (; i < m_rows.size() && m_tops[i] <= dirty.bottom(); ++i) {
        const ChatBubble &b = m_bubbles[i];
        const QRectF box = bubbleRect(int(i));
        QPainterPath path;
        path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        p.fillPath(path, b.isUser ? userColor() : colors.surfaceAlt);
        if (b.isError) {
            p.setPen(QPen(colors.warning, 1.5));
            p.drawPath(path);
        }
        QTextLayout layout(m_rows[i].shown, f);
        // The text is broken at the same width as when it was measured, so its lines fit the box.
        layOutText(layout, m_laidTextWidth);
        p.setPen(b.isUser ? QColor(Qt::white) : colors.text);
        layout.draw(&p, box.topLeft() + QPointF(padX, padY));
    }
}

} // namespace kivo
