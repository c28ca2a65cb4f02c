#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

class QPainter;
class QPixmap;

namespace kivo {

// The dark island of the floating windows (the sign-in island, the assistant's greeting, notice
// card and panel): a pill of 46 × 40 that grows into a card at the bottom right of its view, with a
// fixed look whatever the theme and a soft glow behind it.
//
// Painting is cheap enough for every frame of a growth: the glow is blurred once per colour and
// corner and then stretched, the content is a picture drawn clipped to the shape.
class IslandFrame
{
public:
    static constexpr QSizeF pillSize { 46, 40 };
    static constexpr qreal pillRadius = 20;
    // The island keeps this far in from the bottom-right corner of its view.
    static constexpr qreal margin = 8;
    static constexpr qreal glowBlur = 7;

    static QColor fillColor() { return QColor::fromRgba(0xFF09090E); }
    static QColor borderColor() { return QColor(255, 255, 255, 23); } // white at 9 %
    static QColor textColor() { return QColor(Qt::white); }
    static QColor secondaryTextColor() { return QColor::fromRgba(0xFFB9B5CC); }

    // The growth from the pill to a card of `card` with corner `cardRadius`; the factor is not
    // clamped, so an overshooting curve swells the island past the card.
    struct Growth
    {
        QSizeF card;
        qreal cardRadius;

        QSizeF sizeAt(qreal factor) const;
        qreal radiusAt(qreal factor) const;
        // The island's rectangle at the bottom right of `view`, `margin` in.
        QRectF rectAt(const QRectF &view, qreal factor) const;
    };

    static QPainterPath shape(const QRectF &rect, qreal radius);

    // The glow of blur 7 in `color` around the rounded rectangle (radius clamped to half the short
    // side), at opacity. Nothing is blurred per frame: a blurred corner piece is kept per colour,
    // corner and pixel ratio and stretched to the size.
    // Under an opaque island the middle, which the island covers, is left out.
    static void paintGlow(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color, qreal opacity,
        bool underOpaqueIsland = false);
    // How far the glow reaches beyond the island on each side.
    static qreal glowExtent();

    // The island itself at opacity: the fill, then the content picture (if any) clipped to the
    // shape with its top left at contentAt and at opacity × contentOpacity, then the border.
    // contentDrawn is where the picture draws anything, in its own coordinates (all of it when
    // empty): content that stays clear of the rounded corners is clipped by a plain rectangle.
    static void paint(QPainter &painter, const QRectF &rect, qreal radius, qreal opacity,
        const QPixmap *content = nullptr, QPointF contentAt = {}, qreal contentOpacity = 1.0,
        const QRect &contentDrawn = {});
    // Where a picture draws anything (its pixels that are not fully clear), in logical pixels.
    static QRect drawnBounds(const QPixmap &picture);

    // Glows blurred for the island so far (tests, benchmarks).
    static int glowBlurCount();
};

} // namespace kivo
