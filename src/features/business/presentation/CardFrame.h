#pragma once

class QColor;
class QPainter;
class QRect;
class QString;

namespace kivo::ledger {

// Paints a card as an antialiased QPainter::drawRoundedRect of rect, inset half a pixel, with a
// 1-pixel pen of border over fill would, pixel for pixel: the straight parts are plain fills and
// the four corners come from pictures of the path's fill and outline drawn once per colours, radius
// and pixel ratio. The long outline, which Qt strokes pixel by pixel, is then never walked. Where the result could differ (colours
// that are not opaque, a painter that scales or stands off whole pixels, a card too small for its
// corners) it draws the whole path as before.
void paintCardFrame(QPainter &painter, const QRect &rect, const QColor &fill, const QColor &border, int radius);

// Draws text on one line at the right of rect, centred in its height, in the painter's pen and font,
// pixel for pixel as drawText(rect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextExpandTabs |
// Qt::TextForceLeftToRight, text) draws it, but laid out once per text and font where drawText
// shapes it every time (the amounts repeat from row to row). Text it could lay out otherwise
// (tabs, breaks, blanks in front, right-to-left script) goes to drawText.
void paintRightAligned(QPainter &painter, const QRect &rect, const QString &text);

} // namespace kivo::ledger
