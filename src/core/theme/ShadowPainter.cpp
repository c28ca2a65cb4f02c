#include "core/theme/ShadowPainter.h"

#include "core/theme/PixmapDraw.h"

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

// One horizontal or vertical box blur pass over an 8-bit alpha image, on its raw lines.
void boxBlur(QImage &img, int radius, bool horizontal)
{
    if (radius <= 0)
        return;
    const int w = img.width();
    const int h = img.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    uchar *bits = img.bits();
    const qsizetype stride = img.bytesPerLine();
    const qsizetype step = horizontal ? 1 : stride;
    std::vector<int> line(length);
    const int window = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        uchar *first = horizontal ? bits + l * stride : bits + l;
        for (int i = 0; i < length; ++i)
            line[i] = first[i * step];
        int sum = 0;
        for (int i = 0; i <= radius && i < length; ++i)
            sum += line[i];
        for (int i = 0; i < length; ++i) {
            first[i * step] = uchar((sum + window / 2) / window);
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

int blurTotal = 0;

int padFor(const BoxShadow &shadow)
{
    return int(std::ceil(3 * sigmaFor(shadow.blurRadius)));
}

QPixmap blur(QSizeF size, qreal radius, const BoxShadow &shadow, qreal dpr)
{
    const double sigma = sigmaFor(shadow.blurRadius);
    const int pad = padFor(shadow);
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
    ++blurTotal;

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
    return pm;
}

// A blurred shadow and the shape it was made for.
struct Blurred
{
    QPixmap pixmap;
    QSizeF size;
    qreal radius = 0;
};

// Shadows are cached by size, corner, blur and colour, but only once a key is asked for a second
// time: a growing shape asks for a new key every frame, and those are drawn by stretching the last
// shadow of the same blur and colour instead of blurring afresh.
class ShadowCache
{
public:
    // Draws the shadow of a shape of `size` at `at` (the shape's top left, offset included).
    void draw(QPainter &painter, QPointF at, QSizeF size, qreal radius, const BoxShadow &shadow, qreal dpr)
    {
        const double sigma = sigmaFor(shadow.blurRadius);
        const QString style = QStringLiteral("%1/%2/%3").arg(sigma).arg(shadow.color.rgba()).arg(dpr);
        const QString key = QStringLiteral("%1x%2/%3/")
                                .arg(qRound(size.width() * dpr))
                                .arg(qRound(size.height() * dpr))
                                .arg(radius)
            + style;
        const int pad = padFor(shadow);
        const QPointF origin = at - QPointF(pad, pad);
        if (const QPixmap *hit = m_kept.object(key)) {
            drawPixmapAt(painter, origin, *hit);
            return;
        }
        if (!m_seen.contains(key)) {
            m_seen.insert(key, new bool(true));
            const Blurred *last = m_lastOfStyle.object(style);
            if (last && stretch(painter, *last, origin, size, radius, pad, dpr))
                return;
            const QPixmap pm = blur(size, radius, shadow, dpr);
            m_lastOfStyle.insert(style, new Blurred { pm, size, radius });
            m_fresh.insert(key, new QPixmap(pm));
            drawPixmapAt(painter, origin, pm);
            return;
        }
        // Asked for again: this one stays.
        QPixmap pm;
        if (const QPixmap *fresh = m_fresh.object(key))
            pm = *fresh;
        else
            pm = blur(size, radius, shadow, dpr);
        m_fresh.remove(key);
        m_lastOfStyle.insert(style, new Blurred { pm, size, radius });
        m_kept.insert(key, new QPixmap(pm));
        drawPixmapAt(painter, origin, pm);
    }

    void clear()
    {
        m_kept.clear();
        m_fresh.clear();
        m_seen.clear();
        m_lastOfStyle.clear();
        blurTotal = 0;
    }

    int kept() const { return int(m_kept.size()); }
    int blurs() const { return blurTotal; }

private:
    // Nine pieces: the corners as they are, the edges and the middle stretched to the new size.
    // False when a shadow is too small for its corners (a new blur is due then).
    static bool stretch(
        QPainter &painter, const Blurred &from, QPointF origin, QSizeF size, qreal radius, int pad, qreal dpr)
    {
        const QSizeF target = size + QSizeF(2 * pad, 2 * pad);
        const QSizeF source = from.size + QSizeF(2 * pad, 2 * pad);
        // The blur reaches a pad out of the shape and a pad into it, beyond the rounded corner.
        const qreal corner = 2 * pad + std::max(radius, from.radius);
        if (2 * corner >= std::min({ target.width(), target.height(), source.width(), source.height() }))
            return false;
        const qreal sx[] = { 0, corner, source.width() - corner, source.width() };
        const qreal sy[] = { 0, corner, source.height() - corner, source.height() };
        const qreal tx[] = { 0, corner, target.width() - corner, target.width() };
        const qreal ty[] = { 0, corner, target.height() - corner, target.height() };
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const QRectF s(sx[i] * dpr, sy[j] * dpr, (sx[i + 1] - sx[i]) * dpr, (sy[j + 1] - sy[j]) * dpr);
                const QRectF t(origin.x() + tx[i], origin.y() + ty[j], tx[i + 1] - tx[i], ty[j + 1] - ty[j]);
                painter.drawPixmap(t, from.pixmap, s);
            }
        return true;
    }

    QCache<QString, QPixmap> m_kept { 96 };
    QCache<QString, QPixmap> m_fresh { 8 };
    QCache<QString, bool> m_seen { 512 };
    QCache<QString, Blurred> m_lastOfStyle { 16 };
};

ShadowCache &cache()
{
    static ShadowCache c;
    return c;
}

} // namespace

int ShadowPainter::blurCount()
{
    return cache().blurs();
}

int ShadowPainter::keptCount()
{
    return cache().kept();
}

void ShadowPainter::clearCache()
{
    cache().clear();
}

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
    const qreal old = painter.opacity();
    painter.setOpacity(old * opacity);
    cache().draw(painter, shape.topLeft() + shadow.offset, shape.size(), radius, shadow, dpr);
    painter.setOpacity(old);
}

void ShadowPainter::paint(QPainter &painter, const QRectF &shape, qreal cornerRadius,
    const QList<BoxShadow> &shadows, qreal opacity)
{
    for (const auto &s : shadows)
        paint(painter, shape, cornerRadius, s, opacity);
}

} // namespace kivo
