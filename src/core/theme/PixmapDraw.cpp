#include "core/theme/PixmapDraw.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QVarLengthArray>
#include <QtMath>

#include <cmath>
#include <cstring>

namespace kivo {

namespace {

// Under a clip of many rectangles the toolkit picks the pixels of a scaled picture otherwise.
bool clippedToARectangle(QPainter &painter)
{
    if (painter.paintEngine()->systemClip().rectCount() > 1)
        return false;
    return !painter.hasClipping() || painter.clipRegion().rectCount() <= 1;
}

bool scaledAndTranslucent(QPainter &painter, const QPixmap &pixmap)
{
    const QPaintDevice *device = painter.device();
    return painter.opacity() < 1.0 && painter.opacity() > 0.0 && device && device->devicePixelRatio() == 1
        && pixmap.devicePixelRatio() == 1 && painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster
        && painter.compositionMode() == QPainter::CompositionMode_SourceOver
        && !painter.testRenderHint(QPainter::SmoothPixmapTransform) && !painter.viewTransformEnabled()
        && painter.deviceTransform().type() == QTransform::TxScale && clippedToARectangle(painter);
}

// What a painter with `toPicture`, a move and a scale up or down only, draws of `source` at `at` into
// the fully transparent `picture`, both premultiplied ARGB at one pixel ratio: the toolkit picks
// for each pixel of the landing the source pixel under it and blends it onto transparent pixels,
// which leaves it as it is. So the same pixels are picked here and copied, a row at a time where
// the scale leaves a row's columns alone. Returns false where it cannot say it draws the same.
bool scaleOntoTransparent(QImage &picture, const QTransform &toPicture, QPointF at, const QImage &source)
{
    if (source.format() != QImage::Format_ARGB32_Premultiplied || picture.format() != QImage::Format_ARGB32_Premultiplied
        || source.bytesPerLine() != qsizetype(source.width()) * 4 || toPicture.type() != QTransform::TxScale
        || toPicture.m11() <= 0 || toPicture.m22() <= 0)
        return false;
    const QRectF target(toPicture.map(at), toPicture.map(at + QPointF(source.width(), source.height())));
    if (target.width() <= 0 || target.height() <= 0 || target.width() > 0x7fff || target.height() > 0x7fff)
        return false;
    const qreal sx = source.width() / target.width();
    const qreal sy = source.height() / target.height();
    const int ix = int(0x00010000 * sx);
    const int iy = int(0x00010000 * sy);
    const QRect landing = target.toRect().intersected(picture.rect());
    if (landing.isEmpty())
        return true;
    int w = landing.width();
    int h = landing.height();
    quint32 basex = quint32(qCeil((landing.left() + qreal(0.5) - target.left()) * sx * 65536) - 1);
    quint32 srcy = quint32(qCeil((landing.top() + qreal(0.5) - target.top()) * sy * 65536) - 1);
    const int srcw = source.width();
    if (int(basex >> 16) >= srcw || int(srcy >> 16) >= source.height())
        return false;
    // Rounding may reach one pixel past the source's last row or column: that one is left out.
    const int yend = int((srcy + quint32(iy) * quint32(h - 1)) >> 16);
    if (yend >= source.height())
        --h;
    const int xend = int((basex + quint32(ix) * quint32(w - 1)) >> 16);
    if (xend >= srcw)
        --w;
    if (w <= 0 || h <= 0)
        return true;
    const uchar *bits = source.constBits();
    const qsizetype sbpl = source.bytesPerLine();
    const bool columnsAsTheyAre = ix == 0x00010000;
    // The columns picked are the same for every row.
    QVarLengthArray<int, 1024> columns;
    if (!columnsAsTheyAre) {
        columns.resize(w);
        quint32 srcx = basex;
        for (int x = 0; x < w; ++x, srcx += quint32(ix))
            columns[x] = int(srcx >> 16);
    }
    const quint32 *lastRow = nullptr;
    quint32 *lastDst = nullptr;
    for (int y = 0; y < h; ++y, srcy += quint32(iy)) {
        const auto *src = reinterpret_cast<const quint32 *>(bits + qsizetype(srcy >> 16) * sbpl);
        auto *dst = reinterpret_cast<quint32 *>(picture.scanLine(landing.top() + y)) + landing.left();
        if (src == lastRow) {
            std::memcpy(dst, lastDst, size_t(w) * sizeof(quint32));
        } else if (columnsAsTheyAre) {
            std::memcpy(dst, src + (basex >> 16), size_t(w) * sizeof(quint32));
        } else {
            for (int x = 0; x < w; ++x)
                dst[x] = src[columns[x]];
        }
        lastRow = src;
        lastDst = dst;
    }
    return true;
}

} // namespace

void drawPixmapAt(QPainter &painter, QPointF at, const QPixmap &pixmap)
{
    if (pixmap.isNull() || !scaledAndTranslucent(painter, pixmap)) {
        painter.drawPixmap(at, pixmap);
        return;
    }
    const QTransform toDevice = painter.deviceTransform();
    const QRectF landing = toDevice.mapRect(QRectF(at, QSizeF(pixmap.size())));
    // Whole device pixels around it, a pixel to spare; the picture keeps its sub-pixel place inside.
    const int left = int(std::floor(landing.left())) - 1;
    const int top = int(std::floor(landing.top())) - 1;
    const QSize size(int(std::ceil(landing.right())) + 1 - left, int(std::ceil(landing.bottom())) + 1 - top);
    if (size.width() <= 0 || size.height() <= 0 || qint64(size.width()) * size.height() > (qint64(1) << 24)) {
        painter.drawPixmap(at, pixmap);
        return;
    }
    QImage scaled(size, QImage::Format_ARGB32_Premultiplied);
    scaled.fill(Qt::transparent);
    const QTransform toPicture = toDevice * QTransform::fromTranslate(-left, -top);
    if (!scaleOntoTransparent(scaled, toPicture, at, pixmap.toImage())) {
        QPainter sp(&scaled);
        sp.setRenderHints(painter.renderHints());
        sp.setTransform(toPicture);
        sp.drawPixmap(at, pixmap);
    }
    painter.save();
    painter.resetTransform();
    // What is left is the redirection to the backing store, a move by whole pixels.
    const QTransform rest = painter.deviceTransform();
    if (rest.type() > QTransform::TxTranslate) {
        painter.restore();
        painter.drawPixmap(at, pixmap);
        return;
    }
    painter.drawImage(QPointF(left - rest.dx(), top - rest.dy()), scaled);
    painter.restore();
}

} // namespace kivo
