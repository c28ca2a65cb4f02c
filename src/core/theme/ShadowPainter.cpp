#include "core/theme/ShadowPainter.h"

#include "core/theme/PixmapDraw.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <QPaintEngine>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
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

QImage blur(QSizeF size, qreal radius, const BoxShadow &shadow, qreal dpr)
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
    return coloured;
}

// Where a run of equal columns (or rows) lies around the middle of a picture: the first and the
// last of it.
template <typename Equal>
std::pair<int, int> equalRun(int count, Equal equal)
{
    const int middle = count / 2;
    int first = middle, last = middle;
    while (first > 0 && equal(first - 1, middle))
        --first;
    while (last + 1 < count && equal(last + 1, middle))
        ++last;
    return { first, last };
}

// A blurred shadow and the shape it was made for. Past its corners a shadow's columns are all
// alike, and so are its rows past them: of each run only a few are kept (most of a card's shadow),
// and the picture is drawn in nine pieces, the runs by repeating what is kept of them as it is, the
// same pixels as the whole one and the same plain blits.
struct Shadow
{
    // How much of a run is kept: at least this much, and a third of a long run, so that a run
    // takes at most three blits (each costs about what a few thousand pixels do).
    static constexpr int runKept = 32;
    static int keptOf(int run) { return std::min(run, std::max(runKept, (run + 2) / 3)); }

    QPixmap kept; // the picture with each run of equal middle columns and rows cut to runKept
    QSize whole; // the whole picture's size, device pixels
    int left = 0, top = 0; // the columns and rows before the runs
    int right = 0, bottom = 0; // those after them
    int runW = 1, runH = 1; // the runs' lengths in the whole picture
    qreal dpr = 1;
    QSizeF size;
    qreal radius = 0;
    mutable QPixmap assembled; // the whole picture, while a draw that cannot take pieces needs it

    int keptW() const { return keptOf(runW); }
    int keptH() const { return keptOf(runH); }

    static std::shared_ptr<Shadow> of(const QImage &picture, QSizeF size, qreal radius, qreal dpr)
    {
        auto s = std::make_shared<Shadow>();
        const int w = picture.width();
        const int h = picture.height();
        const auto column = [&](int a, int b) {
            for (int y = 0; y < h; ++y) {
                const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
                if (line[a] != line[b])
                    return false;
            }
            return true;
        };
        const auto row = [&](int a, int b) {
            return std::memcmp(picture.constScanLine(a), picture.constScanLine(b), size_t(w) * 4) == 0;
        };
        const auto [firstColumn, lastColumn] = equalRun(w, column);
        const auto [firstRow, lastRow] = equalRun(h, row);
        s->whole = picture.size();
        s->left = firstColumn;
        s->runW = lastColumn - firstColumn + 1;
        s->right = w - 1 - lastColumn;
        s->top = firstRow;
        s->runH = lastRow - firstRow + 1;
        s->bottom = h - 1 - lastRow;
        const int kw = s->left + s->keptW(), kh = s->top + s->keptH();
        QImage kept(kw + s->right, kh + s->bottom, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < kept.height(); ++y) {
            const int from = y < kh ? y : y - kh + h - s->bottom;
            const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(from));
            auto *to = reinterpret_cast<QRgb *>(kept.scanLine(y));
            std::memcpy(to, line, size_t(kw) * 4);
            std::memcpy(to + kw, line + w - s->right, size_t(s->right) * 4);
        }
        s->kept = QPixmap::fromImage(kept);
        s->kept.setDevicePixelRatio(dpr);
        s->dpr = dpr;
        s->size = size;
        s->radius = radius;
        return s;
    }

    // The whole picture, made again from the kept one.
    const QPixmap &picture() const
    {
        if (!assembled.isNull())
            return assembled;
        const QImage from = kept.toImage();
        QImage to(whole, QImage::Format_ARGB32_Premultiplied);
        const int kw = left + keptW(), kh = top + keptH();
        for (int y = 0; y < whole.height(); ++y) {
            const int ky = y < top ? y : y < top + runH ? top : y - (top + runH) + kh;
            const auto *line = reinterpret_cast<const QRgb *>(from.constScanLine(ky));
            auto *out = reinterpret_cast<QRgb *>(to.scanLine(y));
            std::memcpy(out, line, size_t(left) * 4);
            std::fill(out + left, out + left + runW, line[left]);
            std::memcpy(out + left + runW, line + kw, size_t(right) * 4);
        }
        assembled = QPixmap::fromImage(to);
        assembled.setDevicePixelRatio(dpr);
        return assembled;
    }

    // Draws the picture with its top left at `at`: in pieces where they land on whole device
    // pixels unscaled, else whole.
    void draw(QPainter &painter, QPointF at) const
    {
        const QTransform toDevice = painter.deviceTransform();
        const QPointF landing = toDevice.map(at);
        const QPaintDevice *device = painter.device();
        const bool pieces = dpr == 1 && device && device->devicePixelRatio() == 1 && painter.paintEngine()
            && painter.paintEngine()->type() == QPaintEngine::Raster && toDevice.type() <= QTransform::TxTranslate
            && painter.compositionMode() == QPainter::CompositionMode_SourceOver
            && landing.x() == std::round(landing.x()) && landing.y() == std::round(landing.y());
        if (!pieces) {
            drawPixmapAt(painter, at, picture());
            return;
        }
        assembled = QPixmap();
        // Every piece is a plain blit of kept pixels onto whole pixels; a run repeats its kept part.
        const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
        const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.setRenderHint(QPainter::Antialiasing, false);
        struct Band
        {
            int at, length, from, kept;
        };
        const Band across[] = { { 0, left, 0, left }, { left, runW, left, keptW() },
            { left + runW, right, left + keptW(), right } };
        const Band down[] = { { 0, top, 0, top }, { top, runH, top, keptH() },
            { top + runH, bottom, top + keptH(), bottom } };
        // Only the pieces in the part painted: a repaint of a small patch blits one or two.
        QRect painted = painter.paintEngine()->systemClip().boundingRect();
        if (painter.hasClipping())
            painted = painted.isEmpty() ? toDevice.mapRect(painter.clipBoundingRect()).toAlignedRect()
                                        : painted & toDevice.mapRect(painter.clipBoundingRect()).toAlignedRect();
        const QPoint origin = landing.toPoint();
        const auto inSight = [&](int x, int y, int w, int h) {
            return painted.isEmpty() ? !painter.hasClipping() : painted.intersects(QRect(origin.x() + x, origin.y() + y, w, h));
        };
        for (const Band &row : down) {
            for (int y = 0; y < row.length; y += row.kept) {
                const int h = std::min(row.kept, row.length - y);
                if (!inSight(0, row.at + y, whole.width(), h))
                    continue;
                for (const Band &column : across) {
                    for (int x = 0; x < column.length; x += column.kept) {
                        const int w = std::min(column.kept, column.length - x);
                        if (inSight(column.at + x, row.at + y, w, h))
                            painter.drawPixmap(QRectF(at.x() + column.at + x, at.y() + row.at + y, w, h), kept,
                                QRectF(column.from, row.from, w, h));
                    }
                }
            }
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        painter.setRenderHint(QPainter::Antialiasing, antialiased);
    }
};

using ShadowRef = std::shared_ptr<Shadow>;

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
        if (const ShadowRef *hit = m_kept.object(key)) {
            (*hit)->draw(painter, origin);
            return;
        }
        if (!m_seen.contains(key)) {
            m_seen.insert(key, new bool(true));
            const ShadowRef *last = m_lastOfStyle.object(style);
            if (last && stretch(painter, **last, origin, size, radius, pad, dpr))
                return;
            const ShadowRef made = Shadow::of(blur(size, radius, shadow, dpr), size, radius, dpr);
            lastOfStyle(style, made);
            m_fresh.insert(key, new ShadowRef(made));
            made->draw(painter, origin);
            return;
        }
        // Asked for again: this one stays.
        ShadowRef made;
        if (const ShadowRef *fresh = m_fresh.object(key))
            made = *fresh;
        else
            made = Shadow::of(blur(size, radius, shadow, dpr), size, radius, dpr);
        m_fresh.remove(key);
        lastOfStyle(style, made);
        m_kept.insert(key, new ShadowRef(made));
        made->draw(painter, origin);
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
    qsizetype bytes() const
    {
        std::set<const Shadow *> held;
        for (const QCache<QString, ShadowRef> *c : { &m_kept, &m_fresh, &m_lastOfStyle })
            for (const QString &key : c->keys())
                held.insert(c->object(key)->get());
        qsizetype total = 0;
        const auto bytesOf = [](const QPixmap &p) { return qsizetype(p.width()) * p.height() * p.depth() / 8; };
        for (const Shadow *s : held)
            total += bytesOf(s->kept) + bytesOf(s->assembled);
        return total;
    }
    int blurs() const { return blurTotal; }

private:
    // The shadow the next new size of a style is stretched from; the whole picture the one before
    // was made again for its stretches goes with it.
    void lastOfStyle(const QString &style, const ShadowRef &shadow)
    {
        if (const ShadowRef *before = m_lastOfStyle.object(style); before && *before != shadow)
            (*before)->assembled = QPixmap();
        m_lastOfStyle.insert(style, new ShadowRef(shadow));
    }

    // Nine pieces: the corners as they are, the edges and the middle stretched to the new size.
    // False when a shadow is too small for its corners (a new blur is due then).
    static bool stretch(
        QPainter &painter, const Shadow &from, QPointF origin, QSizeF size, qreal radius, int pad, qreal dpr)
    {
        const QSizeF target = size + QSizeF(2 * pad, 2 * pad);
        const QSizeF source = from.size + QSizeF(2 * pad, 2 * pad);
        // The blur reaches a pad out of the shape and a pad into it, beyond the rounded corner.
        const qreal corner = 2 * pad + std::max(radius, from.radius);
        if (2 * corner >= std::min({ target.width(), target.height(), source.width(), source.height() }))
            return false;
        const QPixmap &picture = from.picture();
        const qreal sx[] = { 0, corner, source.width() - corner, source.width() };
        const qreal sy[] = { 0, corner, source.height() - corner, source.height() };
        const qreal tx[] = { 0, corner, target.width() - corner, target.width() };
        const qreal ty[] = { 0, corner, target.height() - corner, target.height() };
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const QRectF s(sx[i] * dpr, sy[j] * dpr, (sx[i + 1] - sx[i]) * dpr, (sy[j + 1] - sy[j]) * dpr);
                const QRectF t(origin.x() + tx[i], origin.y() + ty[j], tx[i + 1] - tx[i], ty[j + 1] - ty[j]);
                painter.drawPixmap(t, picture, s);
            }
        return true;
    }

    QCache<QString, ShadowRef> m_kept { 96 };
    QCache<QString, ShadowRef> m_fresh { 8 };
    QCache<QString, bool> m_seen { 512 };
    QCache<QString, ShadowRef> m_lastOfStyle { 16 };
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

qsizetype ShadowPainter::keptBytes()
{
    return cache().bytes();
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

namespace {

// A shadow of `shape` drawn by `draw(corner radius, pixel ratio)` at the painter's opacity times
// `opacity`; nothing for an empty shape, a clear colour or no opacity.
template <typename Draw>
void paintShadow(QPainter &painter, const QRectF &shape, qreal cornerRadius, const BoxShadow &shadow, qreal opacity,
    Draw draw)
{
    if (shape.isEmpty() || shadow.color.alpha() == 0 || opacity <= 0)
        return;
    const qreal radius = std::min({ cornerRadius, shape.width() / 2, shape.height() / 2 });
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const qreal old = painter.opacity();
    painter.setOpacity(old * opacity);
    draw(radius, dpr);
    painter.setOpacity(old);
}

} // namespace

void ShadowPainter::paint(
    QPainter &painter, const QRectF &shape, qreal cornerRadius, const BoxShadow &shadow, qreal opacity)
{
    paintShadow(painter, shape, cornerRadius, shadow, opacity, [&](qreal radius, qreal dpr) {
        cache().draw(painter, shape.topLeft() + shadow.offset, shape.size(), radius, shadow, dpr);
    });
}

void ShadowPainter::paintWhole(
    QPainter &painter, const QRectF &shape, qreal cornerRadius, const BoxShadow &shadow, qreal opacity)
{
    paintShadow(painter, shape, cornerRadius, shadow, opacity, [&](qreal radius, qreal dpr) {
        QPixmap whole = QPixmap::fromImage(blur(shape.size(), radius, shadow, dpr));
        whole.setDevicePixelRatio(dpr);
        const int pad = padFor(shadow);
        drawPixmapAt(painter, shape.topLeft() + shadow.offset - QPointF(pad, pad), whole);
    });
}

void ShadowPainter::paint(QPainter &painter, const QRectF &shape, qreal cornerRadius,
    const QList<BoxShadow> &shadows, qreal opacity)
{
    for (const auto &s : shadows)
        paint(painter, shape, cornerRadius, s, opacity);
}

} // namespace kivo
