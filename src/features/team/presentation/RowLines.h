#pragma once

#include <QStringView>

class QColor;
class QPainter;
class QRect;
class QRectF;

namespace kivo {

// Paints the divider from (x0, row + 0.5) to (x1, row + 0.5) as an antialiased QPainter::drawLine
// with a 1-pixel pen of colour and square caps would, pixel for pixel: the pixels it covers whole
// as a fill, and only its two half-covered ends through the line, clipped to them. Qt draws a long
// antialiased line pixel by pixel. Where the result could differ (a colour that is not opaque, a
// painter that scales or stands off whole pixels) it draws the line as before.
void paintDividerLine(QPainter &painter, int x0, int x1, int row, const QColor &color);

// Paints a tag's outline as an antialiased QPainter::drawRoundedRect of rect, inset half a pixel,
// with a 1-pixel pen of colour and no fill would, pixel for pixel: the top and bottom edges as fills
// and only the two sides, with their corners, through the path of a box no wider than the corners.
// Not from a picture: the stroke blends some pixels twice, which over a clear picture rounds
// otherwise. Where the result could differ (a painter that scales or stands off whole pixels, a tag
// too small for its corners) it draws the whole path as before.
void paintTagOutline(QPainter &painter, const QRect &rect, const QColor &color, int radius);

// Paints a disc as an antialiased QPainter::drawEllipse(rect) with no pen and a brush of colour
// would, pixel for pixel: from a picture of it drawn once per size, colour, place within the pixel
// and pixel ratio (every row's avatar is the same disc). A painter that scales or stands off whole
// pixels, or a large disc, takes the ellipse.
void paintDisc(QPainter &painter, const QRectF &rect, const QColor &color);

// Paints an icon as MaterialIcons::paint(painter, rect, name, color, pixelSize) does, pixel for
// pixel, from its glyph laid out once per icon, size and direction: a list paints the same icon
// on every row, and drawText shapes it every time.
void paintIcon(QPainter &painter, const QRectF &rect, QStringView name, const QColor &color, qreal pixelSize);

} // namespace kivo
