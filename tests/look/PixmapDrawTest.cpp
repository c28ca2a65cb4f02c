// A pixmap drawn scaled and translucent through a picture of its own, against drawPixmap's.
#include "core/theme/PixmapDraw.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <string>

using namespace kivo;

namespace {

// A picture with see-through, half-opaque and antialiased parts, as a moving rail or a shadow has.
QPixmap sampleOf(QSize size)
{
    // A QPixmap starts with undefined contents, so the fill below must come before any blending.
    QPixmap pm(size);
    pm.fill(QColor(250, 248, 255, 153));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Source mode replaces pixels instead of blending. The last column becomes fully opaque, and
    // the transparent fill really cuts a hole; under SourceOver that fill would change nothing.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(size.width() - 1, 0, 1, size.height()), QColor(120, 80, 200));
    p.fillRect(QRect(0, size.height() / 2, size.width() / 3, size.height() / 4), Qt::transparent);
    // Back to blending, so the shape and the glow mix with what lies below them.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(147, 51, 234, 200));
    // The fractional corner puts edges between pixels, which yields partly covered ones. For the
    // 57 x 33 size the shape is 34.2 x 9.9.
    p.drawRoundedRect(QRectF(4.5, 6.25, size.width() * 0.6, size.height() * 0.3), 7, 7);
    QRadialGradient glow(QPointF(size.width() * 0.7, size.height() * 0.7), size.width() * 0.4);
    glow.setColorAt(0, QColor(0, 0, 0, 90));
    glow.setColorAt(1, Qt::transparent);
    p.fillRect(QRect(QPoint(0, 0), size), glow);
    return pm;
}

// Runs the same setup on the same background whichever routine draws, so a difference between two
// results comes from the drawing alone.
QImage drawnOn(QImage::Format format, const std::function<void(QPainter &)> &setup, QPointF at, const QPixmap &pm,
    bool shortcut)
{
    QImage target(QSize(260, 220), format);
    target.fill(QColor(236, 230, 252));
    QPainter p(&target);
    setup(p);
    if (shortcut)
        drawPixmapAt(p, at, pm);
    else
        p.drawPixmap(at, pm);
    // Ended before the image is returned, so no painter is active on it when it is handed over.
    p.end();
    return target;
}

} // namespace

// Every scale (about a centre, as the moving widgets scale, and as the greeting's card grows), opacity,
// sub-pixel place, hint and clip: the very pixels of drawPixmap.
TEST(PixmapDraw, ScaledAndTranslucentMatchesDrawPixmapAtEveryScaleOpacityPlaceAndClip)
{
    const QSize sizes[] = { { 120, 180 }, { 57, 33 } };
    // The rail's growth (columns as they are, rows dropped), the card's and more both ways.
    const std::pair<double, double> scales[] = { { 1, 0.35 }, { 1, 0.3551 }, { 1, 0.4473 }, { 1, 0.5 }, { 1, 0.6127 },
        { 1, 0.8363 }, { 1, 0.9989 }, { 0.94, 0.94 }, { 0.9637, 0.9637 }, { 0.9873, 0.9873 }, { 0.5, 1 }, { 1.2, 1.1 },
        { 1, 1.7 }, { 1, 1 } };
    const double opacities[] = { 0.03, 0.5, 0.71, 0.999, 1.0 };
    const QPointF places[] = { { 0, 0 }, { 10.5, 7.25 }, { 33.37, 2.8 }, { 40.5, 30.5 }, { 2.49999, 19.75001 } };
    const std::pair<const char *, std::function<void(QPainter &)>> states[] = {
        { "plain", [](QPainter &) {} },
        { "antialiased", [](QPainter &p) { p.setRenderHint(QPainter::Antialiasing); } },
        { "clipped", [](QPainter &p) { p.setClipRect(QRectF(20, 15, 90.5, 70)); } },
        { "clipped to a region", [](QPainter &p) { p.setClipRegion(QRegion(0, 0, 100, 220) + QRegion(120, 30, 90, 40)); } },
        { "moved first", [](QPainter &p) { p.translate(7, 3); } },
        { "smooth", [](QPainter &p) { p.setRenderHint(QPainter::SmoothPixmapTransform); } },
    };
    // The loops multiply to 2 x 14 x 5 x 5 x 6 x 2 = 8400 comparisons of two drawings each; a new
    // entry in a table adds to the running time accordingly.
    for (const QSize size : sizes) {
        const QPixmap pm = sampleOf(size);
        for (const auto &[sx, sy] : scales)
            for (const double opacity : opacities)
                for (const QPointF at : places)
                    for (const auto &[name, state] : states)
                        for (const QImage::Format format : { QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied }) {
                            // With so many combinations, a failure is of use only if it names its
                            // own.
                            SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) + " scale "
                                + std::to_string(sx) + "," + std::to_string(sy) + " opacity " + std::to_string(opacity)
                                + " at " + std::to_string(at.x()) + "," + std::to_string(at.y()) + " " + name
                                + (format == QImage::Format_RGB32 ? " rgb" : " argb"));
                            // The structured bindings are captured by copy under their own names,
                            // as C++17 does not allow them to be captured directly.
                            const auto setup = [&, sx = sx, sy = sy, state = state](QPainter &p) {
                                // Applied before the scaling, so clips are set in unscaled target
                                // coordinates.
                                state(p);
                                // Off the pixmap's own middle by (30, 20), so scaling also shifts
                                // it. A 120 x 180 pixmap at (0, 0) has its middle at (60, 90) and
                                // is scaled about (90, 110).
                                const QPointF centre = QRectF(at, QSizeF(size)).center() + QPointF(30, 20);
                                // Moving there, scaling and moving back keeps that point fixed. At
                                // a vertical scale of 0.35 about y = 110, the top edge at 0 lands
                                // on 110 - 0.35 x 110 = 71.5.
                                p.translate(centre);
                                p.scale(sx, sy);
                                p.translate(-centre);
                                p.setOpacity(opacity);
                            };
                            // QImage equality allows no tolerance, so one channel off by one
                            // fails.
                            EXPECT_EQ(drawnOn(format, setup, at, pm, true), drawnOn(format, setup, at, pm, false));
                        }
    }
}
