// The island's frame painter: its pieces meet without seams, at any size the growth passes
// through, and its glow is blurred once per colour and corner, never per frame.

#include "core/theme/IslandFrame.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdlib>

using namespace kivo;

namespace {

QImage canvas()
{
    QImage image(460, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The largest difference of one channel between two pictures.
int largestDifference(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            worst = std::max({ worst, std::abs(qRed(la[x]) - qRed(lb[x])), std::abs(qGreen(la[x]) - qGreen(lb[x])),
                std::abs(qBlue(la[x]) - qBlue(lb[x])), std::abs(qAlpha(la[x]) - qAlpha(lb[x])) });
        }
    }
    return worst;
}

TEST(IslandFrameTest, TheFrameFromPiecesLooksLikeTheShapeDrawnWhole)
{
    const IslandFrame::Growth growth { QSizeF(396, 96), 32 };
    for (double s : { 0.3, 0.55, 0.8, 0.97, 1.0, 1.008 }) {
        SCOPED_TRACE(s);
        const QRectF r = growth.rectAt(QRectF(0, 0, 440, 132), s);
        QImage pieces = canvas();
        {
            QPainter p(&pieces);
            IslandFrame::paint(p, r, growth.radiusAt(s), 1.0);
        }
        QImage whole = canvas();
        {
            QPainter p(&whole);
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF snapped(QPointF(qRound(r.left()), qRound(r.top())), QPointF(qRound(r.right()), qRound(r.bottom())));
            const QRectF inner = snapped.adjusted(0.5, 0.5, -0.5, -0.5);
            const qreal radius = std::lround(growth.radiusAt(s)) - 0.5;
            QPainterPath path;
            path.addRoundedRect(inner, radius, radius);
            p.fillPath(path, IslandFrame::fillColor());
            p.setPen(QPen(IslandFrame::borderColor(), 1));
            p.drawPath(path);
        }
        EXPECT_LE(largestDifference(pieces, whole), 4);
        // The middle is the island's fill, the border runs along the edges.
        const QPoint middle = r.center().toPoint();
        EXPECT_EQ(QColor(pieces.pixel(middle)), IslandFrame::fillColor());
    }
}

TEST(IslandFrameTest, TheGlowIsBlurredOncePerColourAndCorner)
{
    const IslandFrame::Growth growth { QSizeF(396, 96), 32 };
    QImage image = canvas();
    QPainter p(&image);
    const int before = IslandFrame::glowBlurCount();
    // A card that grows frame by frame past its size, in a colour no other test uses.
    const QColor colour(0x12, 0x34, 0x56);
    for (int frame = 0; frame <= 60; ++frame) {
        const double s = 0.9 + frame * 0.002;
        IslandFrame::paintGlow(p, growth.rectAt(QRectF(0, 0, 440, 132), s), 32, colour, 0.28);
    }
    EXPECT_EQ(IslandFrame::glowBlurCount() - before, 1);
    IslandFrame::paintGlow(p, growth.rectAt(QRectF(0, 0, 440, 132), 1), 30, colour, 0.28);
    EXPECT_EQ(IslandFrame::glowBlurCount() - before, 2);
}

} // namespace
