#pragma once

#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringView>

#include <functional>

class QColor;
class QPainter;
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

// Pieces a list repeats on every row (a tag, an avatar, an icon) painted from the pixels they left
// the first time over the same plain ground: where every pixel under the piece is one opaque
// colour, what drawing leaves there depends on that colour alone, so it is kept per piece and
// ground and copied. Kept over that ground itself, not over a clear picture, it is pixel for pixel
// what drawing paints. Elsewhere (a ground of several colours, a painter that scales, stands off
// whole pixels, is translucent or composes otherwise, a device that is no image) it draws directly.
class GroundPatches
{
public:
    // What a piece is beside its size, its ground and the painter's state: its kind, its text and
    // its colours.
    struct Name
    {
        int kind = 0;
        QString text;
        QRgb first = 0, second = 0;
        bool operator==(const Name &) const = default;
    };
    // Paints what draw paints within rect (in the painter's coordinates; draw paints nothing
    // outside it), in the painter's render hints, direction, font, pen and brush; name holds
    // everything else draw depends on.
    void paint(QPainter &painter, const QRect &rect, const Name &name, const std::function<void(QPainter &)> &draw);
    void clear() { m_kept.clear(); }

private:
    struct Key
    {
        Name name;
        QSize size;
        QRgb ground;
        int format, hints, direction, dpi;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed)
    {
        return qHashMulti(seed, key.name.kind, key.name.text, key.name.first, key.name.second, key.size.width(),
            key.size.height(), key.ground);
    }
    QHash<Key, QImage> m_kept;
};

} // namespace kivo
