#include "core/widgets/RoundedFill.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

#include <cmath>
#include <map>
#include <tuple>

namespace kivo {

namespace {

// The four m × m corners of a box of side × side logical pixels, drawn at target's corners.
void drawCorners(QPainter &p, const QPixmap &pm, int side, int m, qreal dpr, const QRect &target)
{
    const int x = target.left(), y = target.top(), w = target.width(), h = target.height();
    auto corner = [&](int tx, int ty, int sx, int sy) {
        p.drawPixmap(QRectF(tx, ty, m, m), pm, QRectF(sx * dpr, sy * dpr, m * dpr, m * dpr));
    };
    corner(x, y, 0, 0);
    corner(x + w - m, y, side - m, 0);
    corner(x, y + h - m, 0, side - m);
    corner(x + w - m, y + h - m, side - m, side - m);
}

} // namespace

// A rounded box (fill and a 1-pixel outline) rendered once per colours, radius and pixel ratio,
// then drawn in nine pieces: antialiased round corners cost far more to draw than pixmaps.
void paintOutlinedBox(QPainter &p, const QRect &target, const QColor &fill, const QColor &border, int radius)
{
    struct Key
    {
        QRgb fill, border;
        int radius;
        qreal dpr;
        bool operator<(const Key &o) const
        {
            return std::tie(fill, border, radius, dpr) < std::tie(o.fill, o.border, o.radius, o.dpr);
        }
    };
    static std::map<Key, QPixmap> cache;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const Key key { fill.rgba(), border.rgba(), radius, dpr };
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() > 256) // colours in passing (a change's blend) would pile up
            cache.clear();
        const int side = 2 * radius + 4;
        QPixmap pm(QSize(side, side) * dpr);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter q(&pm);
        q.setRenderHint(QPainter::Antialiasing);
        q.setPen(border.alpha() ? QPen(border, 1) : QPen(Qt::NoPen));
        q.setBrush(fill);
        q.drawRoundedRect(QRectF(0.5, 0.5, side - 1, side - 1), radius, radius);
        q.end();
        it = cache.emplace(key, std::move(pm)).first;
    }
    const int m = radius + 1;
    if (target.width() < 2 * m + 1 || target.height() < 2 * m + 1) {
        p.save();
        p.setPen(border.alpha() ? QPen(border, 1) : QPen(Qt::NoPen));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(target).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        p.restore();
        return;
    }
    // The four corners from the pixmap, the straight parts as plain rectangles.
    const int side = 2 * radius + 4;
    const int x = target.left(), y = target.top(), w = target.width(), h = target.height();
    drawCorners(p, it->second, side, m, dpr, target);
    const bool outlined = border.alpha() > 0;
    const int b = outlined ? 1 : 0;
    // On whole pixels an antialiased fill covers the same pixels as a plain one, at many times the cost.
    const QTransform &t = p.transform();
    const bool whole = t.type() <= QTransform::TxTranslate && t.dx() == std::round(t.dx()) && t.dy() == std::round(t.dy());
    const bool smooth = p.testRenderHint(QPainter::Antialiasing);
    if (whole)
        p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(x + m, y + b, w - 2 * m, h - 2 * b), fill);
    p.fillRect(QRect(x + b, y + m, m - b, h - 2 * m), fill);
    p.fillRect(QRect(x + w - m, y + m, m - b, h - 2 * m), fill);
    if (outlined) {
        p.fillRect(QRect(x + m, y, w - 2 * m, 1), border);
        p.fillRect(QRect(x + m, y + h - 1, w - 2 * m, 1), border);
        p.fillRect(QRect(x, y + m, 1, h - 2 * m), border);
        p.fillRect(QRect(x + w - 1, y + m, 1, h - 2 * m), border);
    }
    p.setRenderHint(QPainter::Antialiasing, smooth);
}

void paintOutlinedPill(QPainter &p, const QRect &target, const QColor &fill, const QColor &border)
{
    const int h = target.height();
    const qreal radius = (h - 1) / 2.0;
    const QTransform &t = p.transform();
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const bool whole = t.type() <= QTransform::TxTranslate && t.dx() == std::round(t.dx()) && t.dy() == std::round(t.dy());
    const int cap = h / 2 + 1;
    auto outline = [&](QPainter &q, const QRectF &r) {
        q.setRenderHint(QPainter::Antialiasing);
        q.setPen(border.alpha() ? QPen(border, 1) : QPen(Qt::NoPen));
        q.setBrush(fill);
        q.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    };
    if (!whole || h < 2 || target.width() < 2 * cap + 1) {
        p.save();
        outline(p, QRectF(target));
        p.restore();
        return;
    }
    struct Key
    {
        QRgb fill, border;
        int height;
        qreal dpr;
        bool operator<(const Key &o) const
        {
            return std::tie(fill, border, height, dpr) < std::tie(o.fill, o.border, o.height, o.dpr);
        }
    };
    static std::map<Key, QPixmap> cache;
    const Key key { fill.rgba(), border.rgba(), h, dpr };
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() > 256)
            cache.clear();
        // Both ends with a pixel of straight part between them.
        const int side = 2 * cap + 1;
        QPixmap pm(QSize(side, h) * dpr);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter q(&pm);
        outline(q, QRectF(0, 0, side, h));
        q.end();
        it = cache.emplace(key, std::move(pm)).first;
    }
    const int x = target.left(), y = target.top(), w = target.width();
    const int side = 2 * cap + 1;
    p.drawPixmap(QRectF(x, y, cap, h), it->second, QRectF(0, 0, cap * dpr, h * dpr));
    p.drawPixmap(QRectF(x + w - cap, y, cap, h), it->second, QRectF((side - cap) * dpr, 0, cap * dpr, h * dpr));
    const bool smooth = p.testRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::Antialiasing, false);
    const bool outlined = border.alpha() > 0;
    const int b = outlined ? 1 : 0;
    p.fillRect(QRect(x + cap, y + b, w - 2 * cap, h - 2 * b), fill);
    if (outlined) {
        p.fillRect(QRect(x + cap, y, w - 2 * cap, 1), border);
        p.fillRect(QRect(x + cap, y + h - 1, w - 2 * cap, 1), border);
    }
    p.setRenderHint(QPainter::Antialiasing, smooth);
}

void fillRounded(QPainter &p, const QRect &target, const QColor &color, int radius)
{
    const QTransform &t = p.transform();
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const bool whole = t.type() <= QTransform::TxTranslate && t.dx() == std::round(t.dx()) && t.dy() == std::round(t.dy())
        && dpr == std::round(dpr);
    if (!whole || radius <= 0 || target.width() < 2 * radius + 2 || target.height() < 2 * radius + 2) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(target), radius, radius);
        p.restore();
        return;
    }
    static QHash<QString, QPixmap> corners;
    const QString key = QString::number(color.rgba(), 16) + QLatin1Char('/') + QString::number(radius) + QLatin1Char('/')
        + QString::number(dpr);
    auto it = corners.constFind(key);
    if (it == corners.cend()) {
        if (corners.size() > 64)
            corners.clear();
        const int side = 2 * radius + 2;
        QPixmap pm(QSize(side, side) * dpr);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter q(&pm);
        q.setRenderHint(QPainter::Antialiasing);
        q.setPen(Qt::NoPen);
        q.setBrush(color);
        q.drawRoundedRect(QRectF(0, 0, side, side), radius, radius);
        q.end();
        it = corners.insert(key, pm);
    }
    const int m = radius;
    const int x = target.left(), y = target.top(), w = target.width(), h = target.height();
    drawCorners(p, *it, 2 * radius + 2, m, dpr, target);
    const bool smooth = p.testRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(x + m, y, w - 2 * m, h), color);
    p.fillRect(QRect(x, y + m, m, h - 2 * m), color);
    p.fillRect(QRect(x + w - m, y + m, m, h - 2 * m), color);
    p.setRenderHint(QPainter::Antialiasing, smooth);
}

} // namespace kivo
