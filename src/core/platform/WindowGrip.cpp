/*
 * Works out frameless window resizing without touching a window: a position gives the edges it
 * grips, and those edges choose both the cursor and the sides of the rectangle that move.
 */
#include "core/platform/WindowGrip.h"

#include <algorithm>

namespace kivo::windowGrip {

Qt::Edges edgesAt(QSize window, QPointF pos)
{
    const qreal x = pos.x(), y = pos.y(), w = window.width(), h = window.height();
    // The far bounds are exclusive: in a window 100 wide, x = 99 is inside and x = 100 grips
    // nothing.
    if (x < 0 || y < 0 || x >= w || y >= h)
        return {};
    Qt::Edges edges;
    if (x < band)
        edges |= Qt::LeftEdge;
    else if (x >= w - band)
        edges |= Qt::RightEdge;
    if (y < band)
        edges |= Qt::TopEdge;
    else if (y >= h - band)
        edges |= Qt::BottomEdge;
    // Near a corner the band takes both edges, so a corner is not a needle to hit.
    if (edges & (Qt::LeftEdge | Qt::RightEdge)) {
        // At (3, 10) the band gives only the left edge, since 10 is past 6, but 10 is below 12, so
        // the top is added.
        if (y < corner)
            edges |= Qt::TopEdge;
        else if (y >= h - corner)
            edges |= Qt::BottomEdge;
    }
    if (edges & (Qt::TopEdge | Qt::BottomEdge)) {
        if (x < corner)
            edges |= Qt::LeftEdge;
        else if (x >= w - corner)
            edges |= Qt::RightEdge;
    }
    return edges;
}

Qt::CursorShape cursorFor(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        const bool falling = edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    if (horizontal)
        return Qt::SizeHorCursor;
    if (vertical)
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

QRect resized(const QRect &start, Qt::Edges edges, QPoint delta, QSize minimum)
{
    QRect r = start;
    // QRect's right() is left + width - 1, hence the ones here. From left 100 and width 300, right
    // is 399; with a minimum width of 200 the left edge stops at 399 + 1 - 200 = 200.
    if (edges & Qt::LeftEdge)
        r.setLeft(std::min(start.left() + delta.x(), start.right() + 1 - minimum.width()));
    if (edges & Qt::RightEdge)
        r.setRight(std::max(start.right() + delta.x(), start.left() + minimum.width() - 1));
    if (edges & Qt::TopEdge)
        r.setTop(std::min(start.top() + delta.y(), start.bottom() + 1 - minimum.height()));
    if (edges & Qt::BottomEdge)
        r.setBottom(std::max(start.bottom() + delta.y(), start.top() + minimum.height() - 1));
    return r;
}

} // namespace kivo::windowGrip
