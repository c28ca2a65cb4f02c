#pragma once

#include "core/theme/AppGlow.h"

#include <QRectF>

class QPainter;

namespace kivo {

// Paints box shadows of rounded rectangles. The blurred pictures are cached by size, corner, blur
// and colour once a shape is drawn twice at the same size, so a widget that repaints pays only for
// a blit; a shape that changes size every frame (an entrance) stretches the last shadow of its blur
// and colour instead of blurring each frame, and leaves nothing in the cache. Of a kept shadow only
// its corners and a few columns and rows of its edges are kept: the rest of a card's shadow repeats them.
class ShadowPainter
{
public:
    // Paints shadow under the rounded rectangle shape (corner radius clamped to half the short side).
    static void paint(QPainter &painter, const QRectF &shape, qreal cornerRadius, const BoxShadow &shadow,
        qreal opacity = 1.0);
    static void paint(QPainter &painter, const QRectF &shape, qreal cornerRadius,
        const QList<BoxShadow> &shadows, qreal opacity = 1.0);
    // How far a shadow reaches beyond its shape on each side.
    static qreal extent(const BoxShadow &shadow);
    static qreal extent(const QList<BoxShadow> &shadows);

    // Blurs made and shadows kept so far, and a fresh start (tests, benchmarks).
    static int blurCount();
    static int keptCount();
    // Bytes of the pictures the cache holds (each shadow counted once).
    static qsizetype keptBytes();
    static void clearCache();
    // Paints the shadow as one whole picture, blurred afresh and kept nowhere: what paint draws,
    // pixel for pixel (tests).
    static void paintWhole(QPainter &painter, const QRectF &shape, qreal cornerRadius, const BoxShadow &shadow,
        qreal opacity = 1.0);
};

} // namespace kivo
