#pragma once

class QColor;
class QPainter;
class QRect;

namespace kivo {

// Paints the divider from (x0, row + 0.5) to (x1, row + 0.5) as an antialiased QPainter::drawLine
// with a 1-pixel pen of colour and square caps would, pixel for pixel: the pixels it covers whole
// as a fill, and only its two half-covered ends through the line, clipped to them. Qt draws a long
// antialiased line pixel by pixel. Where the result could differ (a colour that is not opaque, a
// painter that scales or stands off whole pixels) it draws the line as before.
void paintDividerLine(QPainter &painter, int x0, int x1, int row, const QColor &color);

// Paints a tag's outline as an antialiased QPainter::drawRoundedRect of rect, inset half a pixel,
// with a 1-pixel pen of colour and no fill would, pixel for pixel: the straight edges as fills and
// only the corners through the path, each clipped to its square. Where the result could differ (a
// painter that scales or stands off whole pixels, a tag too small for its corners) it draws the
// whole path as before.
void paintTagOutline(QPainter &painter, const QRect &rect, const QColor &color, int radius);

} // namespace kivo
