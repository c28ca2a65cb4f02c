#pragma once

#include <QFont>
#include <QString>
#include <QStringView>

#include <memory>

class QColor;
class QPainter;
class QRect;
class QTextLayout;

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

// A line of text laid out once, then drawn as QPainter::drawText(rect, Qt::AlignCenter, text)
// draws it, pixel for pixel, wherever the painter's font and direction are the ones it was laid out
// in: the tags repeat a handful of labels on every row, and drawText shapes them every time.
class CentredLine
{
public:
    CentredLine(const QString &text, const QFont &font, Qt::LayoutDirection direction);
    ~CentredLine();
    CentredLine(CentredLine &&) noexcept;
    CentredLine &operator=(CentredLine &&) noexcept;

    // Whether the line serves a painter of this font and direction.
    bool serves(const QPainter &painter) const;
    // Draws it centred in rect, in the painter's pen, cut at rect where it is wider or taller.
    void draw(QPainter &painter, const QRect &rect) const;
    // The same in a rectangle whose edges may lie inside pixels, as drawText(QRectF, …) centres.
    void draw(QPainter &painter, const QRectF &rect) const;
    // The line's advance as QFontMetrics::horizontalAdvance gives it for the text: a row that both
    // places its pieces by the text's width and draws it shapes it once.
    int advance() const;
    // Draws it as drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text) draws it, in a painter of
    // left-to-right direction (another one takes drawText).
    void drawLeft(QPainter &painter, const QRect &rect) const;

private:
    QFont m_font;
    Qt::LayoutDirection m_direction;
    std::unique_ptr<QTextLayout> m_layout;
};

} // namespace kivo
