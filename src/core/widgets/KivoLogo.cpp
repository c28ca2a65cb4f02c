/*
 * Shows a mark and two words side by side, painted through a shared pixmap cache. The geometry
 * methods measure with the same font that paintLogo() draws with, so the size hint, the reported
 * rectangles and the picture agree. The paint handler looks for a finished picture first and calls
 * paintLogo() only when the cache has none.
 */
#include "core/widgets/KivoLogo.h"

#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/KivoLogoMark.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

#include <cmath>

namespace kivo {

namespace {
// The trailing space belongs to the measured advance and so sets the distance between the words.
const QString first = QStringLiteral("KIVO ");
const QString second = QStringLiteral("BOT");
} // namespace

KivoLogo::KivoLogo(int size, int fontSize, QWidget *parent)
    : QWidget(parent), m_size(size), m_fontSize(fontSize)
{
    setAccessibleName(QStringLiteral("KIVO BOT"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont KivoLogo::wordsFont() const
{
    return fontOf(m_fontSize, 800);
}

QRectF KivoLogo::markRect() const
{
    return QRectF(0, (height() - m_size) / 2.0, m_size, m_size);
}

QRectF KivoLogo::wordsRect() const
{
    const QFontMetricsF fm(wordsFont());
    const qreal w = fm.horizontalAdvance(first + second);
    // With a mark of 40 the gap is 10 and the words start at x = 50.
    return QRectF(m_size + gap(), (height() - fm.height()) / 2.0, w, fm.height());
}

QSize KivoLogo::sizeHint() const
{
    const QFontMetricsF fm(wordsFont());
    const qreal w = m_size + gap() + fm.horizontalAdvance(first + second);
    // Rounded up, so that a fraction of a pixel never cuts off the last letter.
    return { int(std::ceil(w)), int(std::ceil(std::max<qreal>(m_size, fm.height()))) };
}

void KivoLogo::paintEvent(QPaintEvent *)
{
    // The logo is the same picture wherever it stands: drawn once per size, colours and pixel
    // ratio (its heart's strokes and words cost far more than a blit).
    const AppPalette c = AppPalette::of(this);
    const qreal dpr = devicePixelRatioF();
    const QFont f = wordsFont();
    // The key has to name everything the picture depends on. If paintLogo() comes to use another
    // colour or setting, add it here, or a stale picture will be shown.
    const QString key = QStringLiteral("kivo-logo/%1x%2/%3/%4/%5/%6/%7")
                            .arg(width())
                            .arg(height())
                            .arg(m_size)
                            .arg(f.key())
                            .arg(c.text.rgba(), 0, 16)
                            .arg(c.accent.rgba(), 0, 16)
                            .arg(dpr);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        // Sized in device pixels: 100×40 at a ratio of 1.5 makes 150×60. Setting the ratio lets
        // paintLogo() keep drawing in widget coordinates.
        picture = QPixmap(size() * dpr);
        picture.setDevicePixelRatio(dpr);
        // A new pixmap's content is undefined until it is filled.
        picture.fill(Qt::transparent);
        QPainter q(&picture);
        paintLogo(q, c);
        // Painting has to end before the pixmap is shared with the cache.
        q.end();
        QPixmapCache::insert(key, picture);
    }
    QPainter(this).drawPixmap(0, 0, picture);
}

void KivoLogo::paintLogo(QPainter &p, const AppPalette &c) const
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    KivoLogoMark::paint(p, markRect());
    const QFont f = wordsFont();
    const QFontMetricsF fm(f);
    const QRectF words = wordsRect();
    p.setFont(f);
    p.setPen(c.text);
    p.drawText(words, Qt::AlignLeft | Qt::AlignVCenter, first);
    p.setPen(c.accent);
    p.drawText(
        words.adjusted(fm.horizontalAdvance(first), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, second);
}

} // namespace kivo
