/*
 * Breaks items into lines by their size hints and places them line by line. Measuring and placing
 * both go through arrange(): heightForWidth() runs it without touching the items and setGeometry()
 * runs it to move them, so the height asked for matches the lines laid out. Empty items, such as
 * hidden widgets, take no room or spacing.
 */
#include "core/widgets/FlowLayout.h"

#include <QWidget>

namespace kivo {

FlowLayout::FlowLayout(QWidget *parent, int spacing, int lineSpacing)
    : QLayout(parent), m_spacing(spacing), m_lineSpacing(lineSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items, though not their widgets; takeAt() returns null once the list is
    // empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const
{
    // The height of 0 does no harm, as arrange() reads only the top, left and width.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize s;
    // The largest single item rather than a sum, since each can have a line to itself.
    for (auto *item : m_items)
        s = s.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    int w = 0;
    int h = 0;
    for (auto *item : m_items) {
        if (item->isEmpty())
            continue;
        // The hint is for one unbroken line: widths 60 and 80 with spacing 8 give 148.
        w += item->sizeHint().width() + (w ? m_spacing : 0);
        h = std::max(h, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return { w + m.left() + m.right(), h + m.top() + m.bottom() };
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    struct Line
    {
        QList<QLayoutItem *> items;
        int width = 0;
        int height = 0;
    };
    QList<Line> lines;
    Line current;
    for (auto *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        const int needed = current.items.isEmpty() ? s.width() : current.width + m_spacing + s.width();
        // In 200 with spacing 8, items of 90, 90 and 40 reach 188, then 236, so the third wraps.
        // An item wider than the area still gets a line, without an empty one before it.
        if (!current.items.isEmpty() && needed > area.width()) {
            lines.append(current);
            current = Line();
        }
        current.width = current.items.isEmpty() ? s.width() : current.width + m_spacing + s.width();
        current.height = std::max(current.height, s.height());
        current.items.append(item);
    }
    if (!current.items.isEmpty())
        lines.append(current);
    // Measuring sets this too, so lineCount() tells of the latest width tried.
    m_lines = int(lines.size());

    int y = area.top();
    for (int i = 0; i < lines.size(); ++i) {
        const Line &line = lines[i];
        if (apply) {
            // QRect::right() is one less than the true edge, hence the 1. A line too wide for the
            // area starts at its left.
            int x = m_end ? area.right() + 1 - std::min(line.width, area.width()) : area.left();
            for (auto *item : line.items) {
                const QSize s = item->sizeHint();
                const int w = std::min(s.width(), area.width());
                item->setGeometry(QRect(x, y + (line.height - s.height()) / 2, w, s.height()));
                x += w + m_spacing;
            }
        }
        y += line.height + (i + 1 < lines.size() ? m_lineSpacing : 0);
    }
    return y - area.top() + m.top() + m.bottom();
}

} // namespace kivo
