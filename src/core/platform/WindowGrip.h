#pragma once

#include <QPointF>
#include <QRect>
#include <QSize>

namespace kivo::windowGrip {

// The band inside each edge of a resizable frameless window that resizes it, and how far from a
// corner the band takes both of its edges (logical pixels).
constexpr int band = 6;
constexpr int corner = 12;

// The edges a press at pos (window coordinates) drags in a window of the given size; none
// inside the band's inner bound.
Qt::Edges edgesAt(QSize window, QPointF pos);
// The resize cursor shown over those edges (the arrow over none).
Qt::CursorShape cursorFor(Qt::Edges edges);
// start with the dragged edges moved by delta, never smaller than minimum: the opposite edges stay.
QRect resized(const QRect &start, Qt::Edges edges, QPoint delta, QSize minimum);

} // namespace kivo::windowGrip
