#include "features/business/presentation/CardFrame.h"

#include "core/widgets/RoundedFill.h"
#include "core/widgets/TextPaint.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QHash>
#include <QTextLayout>

#include <cmath>
#include <map>
#include <memory>
#include <tuple>

namespace kivo::ledger {

namespace {

void strokeRounded(QPainter &p, const QRect &rect, const QColor &fill, const QColor &border, int radius)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// The fill and the outline of a small box, each alone on a clear picture. Drawn over a pixel, a
// picture's pixel blends as the path's own coverage of it would: with the fill and the outline
// apart, the corners come out as the path draws them, over whatever lies under the card.
struct Pieces
{
    QImage fill, outline;
};

const Pieces &piecesFor(const QColor &fill, const QColor &border, int radius, qreal dpr, int side)
{
    using Key = std::tuple<QRgb, QRgb, int, qreal>;
    static std::map<Key, Pieces> cache;
    const Key key { fill.rgba(), border.rgba(), radius, dpr };
    if (const auto it = cache.find(key); it != cache.end())
        return it->second;
    if (cache.size() >= 64) // colours in passing (a hover's blend) would pile up
        cache.clear();
    const auto draw = [&](const QPen &pen, const QBrush &brush) {
        QImage image(QSize(side, side) * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter q(&image);
        q.setRenderHint(QPainter::Antialiasing);
        q.setPen(pen);
        q.setBrush(brush);
        q.drawRoundedRect(QRectF(0.5, 0.5, side - 1, side - 1), radius, radius);
        q.end();
        return image;
    };
    return cache.emplace(key, Pieces { draw(Qt::NoPen, fill), draw(QPen(border, 1), Qt::NoBrush) }).first->second;
}

// Text that drawText lays out as one plain line: no tabs, breaks or blanks in front, left to right.
bool plainLine(const QString &text)
{
    if (text.isEmpty() || text.front().isSpace() || text.isRightToLeft())
        return false;
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x9c || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return true;
}

} // namespace

void paintRightAligned(QPainter &p, const QRect &rect, const QString &text)
{
    constexpr int flags = Qt::AlignRight | Qt::AlignVCenter | Qt::TextExpandTabs | Qt::TextForceLeftToRight;
    if (!plainLine(text)) {
        p.drawText(rect, flags, text);
        return;
    }
    struct Laid
    {
        QFont font;
        std::shared_ptr<QTextLayout> layout;
    };
    static QHash<QString, Laid> lines; // bounded; cleared when full
    auto it = lines.find(text);
    if (it == lines.end() || it->font != p.font()) {
        // Each keeps its glyphs: a layout frees them once laid out, and shapes the text again at
        // every draw.
        if (lines.size() >= 512)
            lines.clear();
        auto layout = std::make_shared<QTextLayout>(text, p.font());
        layout->setCacheEnabled(true);
        layOutAsDrawnLine(*layout, Qt::LeftToRight);
        it = lines.insert(text, { p.font(), std::move(layout) });
    }
    const QTextLayout &layout = *it->layout;
    if (layout.lineCount() != 1) {
        p.drawText(rect, flags, text);
        return;
    }
    const QTextLine line = layout.lineAt(0);
    const qreal height = line.ascent() + line.descent();
    const qreal top = rect.y() + (rect.height() - height) / 2;
    const QRectF bounds(rect.x() + rect.width() - line.naturalTextWidth(), top, line.naturalTextWidth(), height);
    const bool cut = !QRectF(rect).contains(bounds);
    if (cut) {
        p.save();
        p.setClipRect(rect, Qt::IntersectClip);
    }
    line.draw(&p, QPointF(rect.x() + rect.width() - line.horizontalAdvance(), top));
    if (cut)
        p.restore();
}

void paintCardFrame(QPainter &p, const QRect &rect, const QColor &fill, const QColor &border, int radius)
{
    // A corner's square holds its arc and the pixel where the arc meets the straight edge.
    const int m = radius + 1;
    // The box whose corner stands in for the card's: its own far edges lie outside the square.
    const int side = 2 * m + 2;
    if (fill.alpha() != 255 || border.alpha() != 255 || radius <= 0 || rect.width() < side
        || rect.height() < side || !onWholeDevicePixels(p)) {
        p.save();
        strokeRounded(p, rect, fill, border, radius);
        p.restore();
        return;
    }
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const Pieces &pieces = piecesFor(fill, border, radius, dpr, side);
    const int x = rect.left(), y = rect.top(), w = rect.width(), h = rect.height();
    // Each corner's square from the box's: its fill, then its outline over it, as the path draws them.
    const QPoint at[] = { { x, y }, { x + w - m, y }, { x, y + h - m }, { x + w - m, y + h - m } };
    const QPoint from[] = { { 0, 0 }, { side - m, 0 }, { 0, side - m }, { side - m, side - m } };
    for (const QImage *piece : { &pieces.fill, &pieces.outline })
        for (int i = 0; i < 4; ++i)
            p.drawImage(QRectF(at[i], QSizeF(m, m)), *piece,
                QRectF(QPointF(from[i]) * dpr, QSizeF(m, m) * dpr));
    // Between the corners a 1-pixel pen centred on the edge covers its pixels whole, and the fill
    // covers every pixel inside it.
    const bool smooth = p.testRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(x + m, y + 1, w - 2 * m, h - 2), fill);
    p.fillRect(QRect(x + 1, y + m, m - 1, h - 2 * m), fill);
    p.fillRect(QRect(x + w - m, y + m, m - 1, h - 2 * m), fill);
    p.fillRect(QRect(x + m, y, w - 2 * m, 1), border);
    p.fillRect(QRect(x + m, y + h - 1, w - 2 * m, 1), border);
    p.fillRect(QRect(x, y + m, 1, h - 2 * m), border);
    p.fillRect(QRect(x + w - 1, y + m, 1, h - 2 * m), border);
    p.setRenderHint(QPainter::Antialiasing, smooth);
}

} // namespace kivo::ledger
