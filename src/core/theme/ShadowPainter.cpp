#include "core/theme/ShadowPainter.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <vector>

namespace kivo {

namespace {

// The blur's standard deviation for a blur radius, as the design tools define it.
double sigmaFor(qreal blurRadius)
{
    return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0.0;
}

// One horizontal or vertical box blur pass over an 8-bit alpha image.
void boxBlur(QImage &img, int radius, bool horizontal)
{
    if (radius <= 0)
        return;
    const int w = img.width();
    const int h = img.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    std::vector<int> line(length);
    const int window = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> uchar & { return horizontal ? img.scanLine(l)[i] : img.scanLine(i)[l]; };
        for (int i = 0; i < length; ++i)
            line[i] = at(i);
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < length) ? line[i] : 0;
        for (int i = 0; i < length; ++i) {
            at(i) = uchar((sum + window / 2) / window);
            const int out = i - radius;
            const int in = i + radius + 1;
            sum += (in < length ? line[in] : 0) - (out >= 0 ? line[out] : 0);
        }
    }
}

// Three box passes approximate a gaussian of the given sigma.
void gaussianBlur(QImage &img, double sigma)
{
    if (sigma <= 0)
        return;
    const int radius = std::max(1, int(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(img, radius, true);
        boxBlur(img, radius, false);
    }
}

QPixmap shadowPixmap(QSizeF size, qreal radius, const BoxShadow &shadow, qreal dpr)
{
    const double sigma = sigmaFor(shadow.blurRadius);
    const int pad = int(std::ceil(3 * sigma));
    const QString key = QStringLiteral("%1x%2/%3/%4/%5/%6")
                            .arg(qRound(size.width() * dpr))
                            .arg(qRound(size.height() * dpr))
                            .arg(radius)
                            .arg(sigma)
                            .arg(shadow.color.rgba())
                            .arg(dpr);
    static QCache<QString, QPixmap> cache(96);
    if (QPixmap *hit = cache.object(key))
        return *hit;

    const QSize px(
        (int(std::ceil(size.width())) + 2 * pad) * dpr, (int(std::ceil(size.height())) + 2 * pad) * dpr);
    QImage alpha(px, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter p(&alpha);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(QPointF(pad, pad), size), radius, radius);
    }
    gaussianBlur(alpha, sigma * dpr);

    QImage coloured(px, QImage::Format_ARGB32_Premultiplied);
    coloured.fill(Qt::transparent);
    {
        QPainter p(&coloured);
        p.drawImage(0, 0, alpha);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(coloured.rect(), shadow.color);
    }
    QPixmap pm = QPixmap::fromImage(coloured);
    pm.setDevicePixelRatio(dpr);
    cache.insert(key, new QPixmap(pm));
    return pm;
}

} // namespace

qreal ShadowPainter::extent(const BoxShadow &shadow)
{
    return std::ceil(3 * sigmaFor(shadow.blurRadius))
        + std::max(std::abs(shadow.offset.x()), std::abs(shadow.offset.y()));
}

qreal ShadowPainter::extent(const QList<BoxShadow> &shadows)
{
    qreal e = 0;
    for (const auto &s : shadows)
        e = std::max(e, extent(s));
    return e;
}

void ShadowPainter::paint(
    QPainter &painter, const QRectF &shape, qreal cornerRadius, const BoxShadow &shadow, qreal opacity)
{
    if (shape.isEmpty() || shadow.color.alpha() == 0 || opacity <= 0)
        return;
    const qreal radius = std::min({ cornerRadius, shape.width() / 2, shape.height() / 2 });
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pm = shadowPixmap(shape.size(), radius, shadow, dpr);
    const int pad = int(std::ceil(3 * sigmaFor(shadow.blurRadius)));
    const qreal old = painter.opacity();
    painter.setOpacity(old * opacity);
    painter.drawPixmap(shape.topLeft() + shadow.offset - QPointF(pad, pad), pm);
    painter.setOpacity(old);
}

void ShadowPainter::paint(QPainter &painter, const QRectF &shape, qreal cornerRadius,
    const QList<BoxShadow> &shadows, qreal opacity)
{
    for (const auto &s : shadows)
        paint(painter, shape, cornerRadius, s, opacity);
}

} // namespace kivo
