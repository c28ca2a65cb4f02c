#pragma once

#include <QColor>
#include <QRect>
#include <QRectF>

class QPainter;

namespace kivo {

// The painter draws on whole device pixels: no scale, no rotation, no fractional offset, and a
// whole pixel ratio. Only then do pieces drawn once line up with the pixels they stand for.
bool onWholeDevicePixels(const QPainter &painter);

// Fills rect with rounded corners as QPainter::drawRoundedRect(rect, radius, radius) with no pen and
// antialiasing would, from corners drawn once per colour, radius and pixel ratio and plain fills for
// the straight parts: a page of rounded boxes is then mostly blits. Falls back to the path where the
// painter is scaled or off whole pixels.
void fillRounded(QPainter &painter, const QRect &rect, const QColor &color, int radius);
// Fills rect, whose edges may lie inside pixels, as fillRounded does but for a small shape a list
// repeats on every row (a badge): the whole shape is drawn once per colour, size, radius, place
// within the pixel and pixel ratio. Larger shapes and scaled painters take the path.
void fillRoundedShape(QPainter &painter, const QRectF &rect, const QColor &color, qreal radius);
// A card: rect filled and outlined by a 1-pixel border (none where border is transparent) with
// rounded corners, the border's centre half a pixel inside rect, the same way.
void paintOutlinedBox(QPainter &painter, const QRect &rect, const QColor &fill, const QColor &border, int radius);
// The same for a pill: ends as round as rect is high, as drawRoundedRect with half the outline's
// height for radius would draw them.
void paintOutlinedPill(QPainter &painter, const QRect &rect, const QColor &fill, const QColor &border);

} // namespace kivo
