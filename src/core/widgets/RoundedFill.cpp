#include "core/widgets/RoundedFill.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace kivo {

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
    const QPixmap &pm = *it;
    const int side = 2 * radius + 2;
    const int m = radius;
    const int x = target.left(), y = target.top(), w = target.width(), h = target.height();
    auto corner = [&](int tx, int ty, int sx, int sy) {
        p.drawPixmap(QRectF(tx, ty, m, m), pm, QRectF(sx * dpr, sy * dpr, m * dpr, m * dpr));
    };
    corner(x, y, 0, 0);
    corner(x + w - m, y, side - m, 0);
    corner(x, y + h - m, 0, side - m);
    corner(x + w - m, y + h - m, side - m, side - m);
    const bool smooth = p.testRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(x + m, y, w - 2 * m, h), color);
    p.fillRect(QRect(x, y + m, m, h - 2 * m), color);
    p.fillRect(QRect(x + w - m, y + m, m, h - 2 * m), color);
    p.setRenderHint(QPainter::Antialiasing, smooth);
}

} // namespace kivo
