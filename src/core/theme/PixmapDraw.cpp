#include "core/theme/PixmapDraw.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>

#include <cmath>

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
    {
        QPainter sp(&scaled);
        sp.setRenderHints(painter.renderHints());
        sp.setTransform(toDevice * QTransform::fromTranslate(-left, -top));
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
