/*
 * Paints a clickable tile with an icon, a label and an optional subtitle, and animates its
 * highlight and its height. The pointer entering or leaving drives one light value that sets the
 * glow and the border colour together. A new width applies at once while the height glides to the
 * one that belongs to it. The label's font and line breaks are fitted to the width in
 * labelLayout(), which caches them for painting and for the accessors.
 */
#include "core/widgets/QuickAccessTile.h"

#include "core/motion/AppMotion.h"
#include "core/motion/TimedAnimation.h"
#include "core/theme/AppGlow.h"
#include "core/theme/AppPalette.h"
#include "core/theme/GlowCaster.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/RoundedFill.h"
#include "core/widgets/TextPaint.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kivo {

namespace {
constexpr auto changeDuration = std::chrono::milliseconds(150);
constexpr qreal radius = 14;
QFont labelFont()
{
    return textStyle(TextStyle::bodySmall, 600);
}
QFont subtitleFont()
{
    return textStyle(TextStyle::labelSmall);
}
} // namespace

QuickAccessTile::QuickAccessTile(
    const QString &iconName, const QString &label, qreal width, const QString &subtitle, QWidget *parent)
    : QAbstractButton(parent)
    , m_iconName(iconName)
    , m_subtitle(subtitle)
    , m_width(width)
    , m_light(new AnimatedValue(0, this))
    , m_height(new AnimatedValue(heightFor(width), this))
    , m_glow(new GlowCaster(this, AppGlow::soft(0.7), radius))
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The light starts at 0 and reports only changes, so the glow has to be put out by hand to
    // match it.
    m_glow->setStrength(0);
    setFixedSize(int(std::ceil(width)), heightFor(width));
    connect(m_light, &AnimatedValue::valueChanged, this, [this](double v) {
        m_glow->setStrength(v);
        update();
    });
    // The widget has a fixed size, so each step of the height animation sets it anew. The width is
    // read from m_width at every step, so one changed midway is respected.
    connect(m_height, &AnimatedValue::valueChanged, this,
        [this](double h) { setFixedSize(int(std::ceil(m_width)), int(std::lround(h))); });
}

void QuickAccessTile::setTileWidth(qreal width)
{
    m_width = width;
    setFixedWidth(int(std::ceil(width)));
    // Going from 92 to 93 wide moves the target height from 84 to 100; between widths on the same
    // side of that limit the target stays the same.
    m_height->animateTo(heightFor(width), AppMotion::of(changeDuration));
}

double QuickAccessTile::highlight() const
{
    return m_light->value();
}

QSize QuickAccessTile::sizeHint() const
{
    return { int(std::ceil(m_width)), int(std::lround(m_height->value())) };
}

void QuickAccessTile::enterEvent(QEnterEvent *event)
{
    // The flag flips at once, while highlight() needs the length of the animation to follow.
    m_hovered = true;
    m_light->animateTo(1, AppMotion::of(changeDuration));
    QAbstractButton::enterEvent(event);
}

void QuickAccessTile::leaveEvent(QEvent *event)
{
    m_hovered = false;
    m_light->animateTo(0, AppMotion::of(changeDuration));
    QAbstractButton::leaveEvent(event);
}

const QuickAccessTile::LabelLayout &QuickAccessTile::labelLayout() const
{
    // Measured once per width and text: the paint, the layout and the tests all ask for it.
    const QFont base = labelFont();
    // The key includes the theme's font, so a change of font measures again just as a new width or
    // text does. The stored width starts at -1, which no widget has, so the first call always
    // measures.
    if (m_label.width == width() && m_label.text == text() && m_label.base == base)
        return m_label;
    // A word wider than the tile would be broken inside it ("herramien…"): the label shrinks a
    // little first, so that its longest word stands whole.
    constexpr int leastPixels = 10;
    // The 8 is the padding of 4 on each side that paintEvent() also uses; the two must agree or
    // the lines would be fitted to a different width than they are drawn in.
    const qreal room = width() - 8;
    const QStringList words = text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QFont f = base;
    auto fits = [&](const QFont &font) {
        const QFontMetricsF fm(font);
        return std::all_of(words.begin(), words.end(), [&](const QString &w) { return fm.horizontalAdvance(w) <= room; });
    };
    // Shrinks a pixel at a time until every word fits or 10 is reached, so a very long word may
    // still be too wide. A font sized in points reports a pixel size of -1 and is left as it is.
    while (!fits(f) && f.pixelSize() > leastPixels)
        f.setPixelSize(f.pixelSize() - 1);
    // Stores the unshrunk font as the key beside the fitted one; comparing with the fitted font
    // would miss the cache whenever the label had shrunk.
    m_label = { width(), text(), base, f, wrapLines(text(), f, room, 2) };
    return m_label;
}

QFont QuickAccessTile::shownLabelFont() const
{
    return labelLayout().font;
}

QStringList QuickAccessTile::labelLines() const
{
    return labelLayout().lines;
}

void QuickAccessTile::paintEvent(QPaintEvent *)
{
    const AppPalette c = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double light = m_light->value();
    paintOutlinedBox(p, rect(), isDown() ? lerpColor(c.surface, c.surfaceAlt, 0.6) : c.surface,
        lerpColor(c.border, c.accent, light), int(radius));
    if (hasFocus()) {
        QColor ring = c.primary;
        ring.setAlphaF(0.5f);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        // The ring lies 1.5 further in than box, and its radius is smaller by the same amount, so
        // its corners stay parallel to the outline.
        p.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), radius - 1.5, radius - 1.5);
    }

    // Column centred vertically inside padding 4 left and right, 8 top and bottom.
    const QRectF inner = QRectF(rect()).adjusted(4, 8, -4, -8);
    const LabelLayout &label = labelLayout();
    const QFont &lf = label.font;
    const QFont sf = subtitleFont();
    const QFontMetricsF lfm(lf);
    const QFontMetricsF sfm(sf);
    // A copy, so dropping a line below leaves the cached layout untouched.
    QStringList lines = label.lines;
    const bool withSubtitle = !m_subtitle.isEmpty();
    // Shrinks rather than overflowing: the second line goes first when the tile is short.
    qreal contentHeight = 28 + 4 + lfm.height() * lines.size() + (withSubtitle ? sfm.height() : 0);
    // An 84-high tile has 68 inside, of which the icon and its gap take 32, leaving 36 for text.
    // Two label lines of 16 fit alone, but with a subtitle of 14 they need 46, so the label is
    // wrapped again to one line.
    if (contentHeight > inner.height() && lines.size() > 1) {
        lines = wrapLines(text(), lf, inner.width(), 1);
        contentHeight = 28 + 4 + lfm.height() + (withSubtitle ? sfm.height() : 0);
    }
    // Clamped at 0 so that content still too tall starts at the top padding and runs over at the
    // bottom only.
    qreal y = inner.top() + std::max<qreal>(0, (inner.height() - contentHeight) / 2);
    MaterialIcons::paint(p, QRectF(inner.center().x() - 14, y, 28, 28), m_iconName, c.accent, 28);
    y += 28 + 4;
    p.setPen(c.text);
    paintLines(
        p, QRectF(inner.left(), y, inner.width(), lfm.height() * lines.size()), lines, lf, Qt::AlignHCenter);
    // Moves on by the lines really drawn, so the subtitle sits right under a label of one line or
    // two.
    y += lfm.height() * lines.size();
    if (withSubtitle) {
        p.setPen(c.mutedText);
        p.setFont(sf);
        p.drawText(QRectF(inner.left(), y, inner.width(), sfm.height()), Qt::AlignHCenter | Qt::AlignVCenter,
            sfm.elidedText(m_subtitle, Qt::ElideRight, inner.width()));
    }
}

} // namespace kivo
