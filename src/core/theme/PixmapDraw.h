#pragma once

#include <QPointF>

class QPainter;
class QPixmap;

namespace kivo {

// Draws a pixmap at `at` as QPainter::drawPixmap does, pixel for pixel. A picture drawn scaled and
// translucent at once takes the toolkit's general path, every pixel through a blend of its own; it
// is drawn scaled at full opacity into a picture of its own at the same sub-pixel place instead
// (the same pixels picked, and copied a row at a time), which is then blended whole with the
// opacity. Anything else (a turn, a
// smooth scale, a clip of many rectangles, another composition mode or pixel ratio) goes to
// drawPixmap as it is.
void drawPixmapAt(QPainter &painter, QPointF at, const QPixmap &pixmap);

} // namespace kivo
