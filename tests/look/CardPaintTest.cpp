// Cards drawn from cached pieces look like the antialiased paths they stand for, and a line cut to
// a width without laying it out is the line the font's own eliding gives.
#include "PixelCount.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/RoundedFill.h"
#include "core/widgets/TextPaint.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace kivo;

namespace {

// The first three are drawn in a rectangle of whole pixels; placed keeps its fractional position
// and size, and has no border.
enum class Shape { box, pill, filled, placed };

struct Look
{
    const char *name;
    QColor fill;
    QColor border;
};

// With a translucent colour, a pixel covered twice where two pieces meet would come out denser
// than the path's, and a gap would show the canvas. A border of alpha 0 stands for no border at
// all.
const Look looks[] = {
    { "light", QColor(0xFF, 0xFF, 0xFF), QColor(0xE2, 0xD8, 0xF5) },
    { "dark", QColor(0x1E, 0x19, 0x33), QColor(0x31, 0x29, 0x4B) },
    { "translucent", QColor(255, 255, 255, 150), QColor(10, 20, 30, 90) },
    { "translucent fill", QColor(200, 40, 60, 120), QColor(0x7A, 0x4F, 0xE0) },
    { "no border", QColor(0xC8, 0x28, 0x28), QColor(Qt::transparent) },
};

// The shape drawn on a coloured canvas, by the pieces or by the path.
QImage drawn(Shape shape, const QRectF &placed, const Look &look, int radius, qreal dpr, const QTransform &transform,
    bool byPath)
{
    // Exact for box, pill and filled, whose callers pass whole coordinates. A placed shape is
    // drawn from the unrounded rectangle instead.
    const QRect rect = placed.toRect();
    const QRectF reach = transform.mapRect(placed);
    // Leaves 6 units beyond the transformed shape, so ink spilled past its right or bottom edge is
    // compared too. A 24x24 shape at (3, 2), scaled by 1.25 at ratio 2, reaches 33.75 by 32.5,
    // which gives a canvas of 80x77 device pixels.
    QImage canvas((QSizeF(reach.right() + 6, reach.bottom() + 6) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so that both ways of drawing work in logical units and the
    // ratio does the rest.
    canvas.setDevicePixelRatio(dpr);
    // An opaque canvas turns a wrong coverage or alpha into a wrong colour, which the comparison
    // of channels can see.
    canvas.fill(QColor(0x30, 0x60, 0x90));
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(transform);
    if (!byPath) {
        if (shape == Shape::box)
            paintOutlinedBox(p, rect, look.fill, look.border, radius);
        else if (shape == Shape::pill)
            paintOutlinedPill(p, rect, look.fill, look.border);
        else if (shape == Shape::filled)
            fillRounded(p, rect, look.fill, radius);
        else
            fillRoundedShape(p, placed, look.fill, radius);
        return canvas;
    }
    if (shape == Shape::placed) {
        p.setPen(Qt::NoPen);
        p.setBrush(look.fill);
        p.drawRoundedRect(placed, radius, radius);
        return canvas;
    }
    if (shape == Shape::filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(look.fill);
        p.drawRoundedRect(QRectF(rect), radius, radius);
        return canvas;
    }
    // The inset below takes one pixel off the height, so a pill's radius is half of what is left:
    // 14.5 for a height of 30.
    const qreal r = shape == Shape::pill ? (rect.height() - 1) / 2.0 : radius;
    // With no pen the fill still follows the inset rectangle, so it ends half a pixel inside rect
    // on each side. The pieces have to match that soft edge as well.
    p.setPen(look.border.alpha() ? QPen(look.border, 1) : QPen(Qt::NoPen));
    p.setBrush(look.fill);
    // A pen of width 1 is centred on its path. Moving the path in by half a pixel puts the whole
    // border inside rect, on its outermost pixels.
    p.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    return canvas;
}

struct Difference
{
    int worst = 0; // in levels of a channel
    // In device pixels, not logical ones; it stays at (0, 0) when the images are equal.
    QPoint at;
};

// Walks a's size and reads both images as rows of 32-bit pixels, so b must be at least as large
// and of the same kind of format. A pixel counts by its worst channel, not by the sum: red 4 apart
// and green 7 apart give 7. Of several equally bad pixels the first one is kept.
Difference differenceOf(const QImage &a, const QImage &b)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int worst = std::max({ std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x])) });
            if (worst > d.worst)
                d = { worst, QPoint(x, y) };
        }
    }
    return d;
}

// A pixel of a corner's antialiased edge may round a few levels apart: the pieces are drawn onto a
// transparent pixmap first, the path onto the canvas.
constexpr int tolerance = 3;

TEST(CardPieces, MatchThePathAtEverySizeRadiusScaleAndColour)
{
    const QSize sizes[] = { { 24, 24 }, { 31, 30 }, { 40, 40 }, { 120, 56 }, { 300, 72 } };
    // 14 and 18 are more than half of the smallest side, 24. drawRoundedRect limits a radius to
    // half the side, so the pieces have to limit it too.
    const int radii[] = { 4, 12, 14, 18 };
    const qreal ratios[] = { 1, 2, 1.5 };
    // Combined with the ratios, these put edges inside device pixels. The shift of (0.5, 0.25) is
    // (1, 0.5) device pixels at ratio 2, and the scale at ratio 1.5 makes one unit 1.875 device
    // pixels.
    const std::pair<const char *, QTransform> transforms[] = {
        { "none", QTransform() },
        { "half a pixel off", QTransform::fromTranslate(0.5, 0.25) },
        { "scaled", QTransform::fromScale(1.25, 1.25) },
    };
    for (const Shape shape : { Shape::box, Shape::pill, Shape::filled }) {
        for (const QSize size : sizes) {
            for (const int radius : radii) {
                if (shape == Shape::pill && radius != radii[0])
                    continue; // a pill's ends are as round as it is high
                for (const qreal dpr : ratios) {
                    for (const auto &[how, transform] : transforms) {
                        for (const Look &look : looks) {
                            // Starting at (3, 2) leaves canvas above and to the left, so ink
                            // spilled on those sides is compared as well.
                            const QRect rect(QPoint(3, 2), size);
                            SCOPED_TRACE(std::string(shape == Shape::box ? "box" : shape == Shape::pill ? "pill" : "fill")
                                + " " + std::to_string(size.width()) + "x" + std::to_string(size.height()) + " radius "
                                + std::to_string(radius) + " ratio " + std::to_string(dpr) + " transform " + how + " look "
                                + look.name);
                            // The same arguments go to both calls but for the last, so the two
                            // canvases have the same size and differ only in how the shape was
                            // drawn.
                            const Difference d = differenceOf(drawn(shape, rect, look, radius, dpr, transform, false),
                                drawn(shape, rect, look, radius, dpr, transform, true));
                            // One pixel is enough to fail: the worst one in the image is judged,
                            // not an average.
                            EXPECT_LE(d.worst, tolerance) << "at device pixel " << d.at.x() << "," << d.at.y();
                        }
                    }
                }
            }
        }
    }
}

// A small shape drawn whole from its picture, its edges inside pixels (a badge half a pixel down).
TEST(CardPieces, AShapeAnywhereInAPixelMatchesThePath)
{
    // A width of 17.5 means that, at ratio 1 and unscaled, the left and right edges cannot both
    // fall on a pixel boundary.
    const std::pair<QSizeF, int> shapes[] = { { { 40, 40 }, 12 }, { { 24, 24 }, 8 }, { { 90, 30 }, 10 }, { { 17.5, 18 }, 4 },
        { { 120, 56 }, 14 } };
    // Each offset is tried on both axes. At ratio 2 an offset of 0.5 is a whole device pixel
    // again, while 0.25 is half of one.
    const qreal offsets[] = { 0, 0.25, 0.5, 0.75 };
    for (const auto &[size, radius] : shapes) {
        for (const qreal dx : offsets) {
            for (const qreal dy : offsets) {
                for (const qreal dpr : { 1.0, 2.0, 1.5 }) {
                    for (const QTransform &transform : { QTransform(), QTransform::fromScale(1.25, 1.25) }) {
                        for (const Look &look : looks) {
                            const QRectF rect(QPointF(3 + dx, 2 + dy), size);
                            SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) + " at "
                                + std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " ratio " + std::to_string(dpr)
                                + (transform.isIdentity() ? "" : " scaled") + " look " + look.name);
                            const Difference d = differenceOf(drawn(Shape::placed, rect, look, radius, dpr, transform, false),
                                drawn(Shape::placed, rect, look, radius, dpr, transform, true));
                            EXPECT_LE(d.worst, tolerance) << "at device pixel " << d.at.x() << "," << d.at.y();
                        }
                    }
                }
            }
        }
    }
}

TEST(ElidedToWidth, GivesWhatTheFontsElidingGives)
{
    const QString plain = QStringLiteral("Informe de ventas de marzo (12)");
    // The texts cover what breaks a simple sum of letter widths or a cut at any index: isolating
    // marks around all or part of a line, letters that join, an emoji of two code units, kerned
    // capitals, outer blanks, a line break and no text at all.
    const QString texts[] = {
        plain,
        PlainLabel::isolate(plain),
        QStringLiteral("Notas de la reunión con el equipo de ventas y los proveedores de harina (3)"),
        PlainLabel::isolate(QStringLiteral("Notas de la reunión con el equipo de ventas y los proveedores de harina")),
        QStringLiteral("Creado por KIVO · ") + PlainLabel::isolate(QStringLiteral("PDF")) + QStringLiteral(" · 5,4 KB"),
        PlainLabel::isolate(QStringLiteral("مرحبا بالعالم")),
        QStringLiteral("Vale 👍 AVATAR Toffee WAVY"),
        QStringLiteral(" con blancos "),
        QStringLiteral("Dos\nlíneas"),
        QString(),
        PlainLabel::isolate(QString()),
    };
    for (const QFont &font : { textStyle(TextStyle::titleSmall), textStyle(TextStyle::bodySmall) }) {
        const QFontMetrics metrics(font);
        for (const QString &text : texts) {
            const int natural = metrics.horizontalAdvance(text);
            // Most widths sit close to the natural one, where a pixel decides whether the text is
            // cut. A natural width of 200 also gives 217, a little roomier than needed. For the
            // empty string natural is 0, so natural - 1 tries a negative width.
            for (const int width : { 0, 12, natural / 2, natural - 1, natural, natural + 1, natural * 107 / 100 + 3, 2000 }) {
                SCOPED_TRACE(text.toStdString() + " at " + std::to_string(width));
                EXPECT_EQ(elidedToWidth(text, font, width), metrics.elidedText(text, Qt::ElideRight, width));
            }
        }
    }
}

// A line laid out once and drawn again is, pixel for pixel, what drawText paints in the same
// rectangle: a row's title and detail line at its left, an icon's glyph centred, in rectangles of
// whole and fractional pixels, wider and narrower than the line (cut at the edge), lower than the
// line, left to right and right to left, antialiased or not; a painter of another font and a line
// drawText would break or lay out otherwise are drawn through drawText.
TEST(DrawnLine, DrawsAsDrawText)
{
    const QString title = PlainLabel::isolate(QStringLiteral("Informe de ventas de marzo (12)"));
    const QString detail = QStringLiteral("Creado por KIVO · ") + PlainLabel::isolate(QStringLiteral("PDF")) + QStringLiteral(" · 5,4 KB");
    const QString arabic = PlainLabel::isolate(QStringLiteral("مرحبا بالعالم"));
    const char32_t pdf = MaterialIcons::codepoint(u"picture_as_pdf");
    // Takes one code unit or two, as the code point needs; a cast to QChar would hold just the
    // first kind.
    const QString icon = QString::fromUcs4(&pdf, 1);
    const struct
    {
        const char *name;
        QFont font;
        QString text;
        Qt::Alignment horizontal;
        QRectF rect; // its width is added to the line's own advance
        Qt::LayoutDirection direction;
        int extra = 0; // more flags
        bool laidOut = true; // false: a text drawText breaks or spaces otherwise, left to it
    } cases[] = {
        { "a title", textStyle(TextStyle::titleSmall), title, Qt::AlignLeft, { 72, 40, 8, 20 }, Qt::LeftToRight },
        { "a detail line", textStyle(TextStyle::bodySmall), detail, Qt::AlignLeft, { 72, 61, 0, 17 }, Qt::LeftToRight },
        { "an odd room", textStyle(TextStyle::bodySmall), detail, Qt::AlignLeft, { 10.5, 5.25, 3, 15 }, Qt::LeftToRight },
        { "cut to a narrow row", textStyle(TextStyle::titleSmall), title, Qt::AlignLeft, { 10, 5, -40, 20 }, Qt::LeftToRight },
        { "lower than the line", textStyle(TextStyle::titleSmall), title, Qt::AlignLeft, { 10, 5, 4, 9 }, Qt::LeftToRight },
        { "right-to-left text", textStyle(TextStyle::titleSmall), arabic, Qt::AlignLeft, { 10, 5, 6, 20 }, Qt::LeftToRight },
        { "a right-to-left painter", textStyle(TextStyle::titleSmall), title, Qt::AlignLeft, { 10, 5, 30, 20 }, Qt::RightToLeft },
        { "an icon", MaterialIcons::font(22), icon, Qt::AlignHCenter, { 60.5, 30.5, 22 - 22, 22 }, Qt::LeftToRight },
        { "a small icon", MaterialIcons::font(18), icon, Qt::AlignHCenter, { 11, 7.25, 18 - 18, 18 }, Qt::LeftToRight },
        { "an icon right to left", MaterialIcons::font(22), icon, Qt::AlignHCenter, { 20, 9, 0, 22 }, Qt::RightToLeft },
        { "a centred title", textStyle(TextStyle::titleSmall), title, Qt::AlignHCenter, { 13, 5, 17, 21 }, Qt::LeftToRight },
        { "a single line", textStyle(TextStyle::bodyLarge, 500), title, Qt::AlignLeft, { 16, 10, -3, 24 }, Qt::LeftToRight, Qt::TextSingleLine },
        { "a line break, single", textStyle(TextStyle::bodyMedium), QStringLiteral("Dos\nlíneas"), Qt::AlignLeft, { 16, 10, 5, 40 }, Qt::LeftToRight, Qt::TextSingleLine, false },
        { "a line break", textStyle(TextStyle::bodyMedium), QStringLiteral("Dos\nlíneas"), Qt::AlignLeft, { 16, 10, 5, 40 }, Qt::LeftToRight, 0, false },
        { "a tab", textStyle(TextStyle::bodyMedium), QStringLiteral("Con\ttabulador"), Qt::AlignLeft, { 16, 10, 5, 20 }, Qt::LeftToRight, 0, false },
        { "justified", textStyle(TextStyle::bodyMedium), title, Qt::AlignJustify, { 16, 10, 5, 20 }, Qt::LeftToRight },
    };
    for (const auto &c : cases) {
        // The painter's font and the antialiasing are varied one at a time against the plain pass;
        // both together are not tried.
        for (const auto &[sameFont, antialiased] : { std::pair { true, true }, { true, false }, { false, true } }) {
            SCOPED_TRACE(std::string(c.name) + (sameFont ? "" : ", another font") + (antialiased ? "" : ", aliased"));
            const QFontMetricsF metrics(c.font);
            QRectF rect = c.rect;
            // The case gives the room beyond the text, not a full width, so it means the same with
            // whatever font is in use. A line of 200 with -40 gets 160 and is cut. The floor of 1
            // keeps the rectangle from being empty.
            rect.setWidth(std::max(1.0, metrics.horizontalAdvance(c.text) + c.rect.width()));
            // In the other-font pass both painters hold this font, so the expected image is
            // drawText in the painter's font and not in the line's. It has to differ from each
            // case's own font, or serves could rightly say true.
            const QFont painted = sameFont ? c.font : textStyle(TextStyle::bodyLarge);
            // The margins at the right and below catch text that runs out of the rectangle.
            QImage background(QSize(int(rect.right()) + 60, int(rect.bottom()) + 20), QImage::Format_RGB32);
            // Neighbouring pixels differ, (1, 0) being 37, 0, 11 and (0, 1) being 0, 53, 11, so
            // text blended over anything but the real background shows up.
            for (int y = 0; y < background.height(); ++y)
                for (int x = 0; x < background.width(); ++x)
                    background.setPixel(x, y, qRgb((x * 37) & 255, (y * 53) & 255, ((x + y) * 11) & 255));
            QImage expected = background, actual = background;
            // Gives both images the same painter state, so only the paint call can make them
            // differ. The painter ends with the lambda, before the pixels are compared.
            const auto painting = [&](QImage &image, auto paint) {
                QPainter p(&image);
                p.setRenderHint(QPainter::Antialiasing, antialiased);
                p.setLayoutDirection(c.direction);
                p.setPen(QColor(0x7E, 0x22, 0xCE));
                p.setFont(painted);
                paint(p);
            };
            painting(expected, [&](QPainter &p) { p.drawText(rect, int(c.horizontal | Qt::AlignVCenter) | c.extra, c.text); });
            // Built before any painter exists, from the text, font and direction alone; the
            // painters are then given that same direction.
            const DrawnLine line(c.text, c.font, c.direction);
            painting(actual, [&](QPainter &p) {
                // serves sees the painter but neither the rectangle nor the flags, so the
                // justified case expects true as well. Where it says false, draw must still paint
                // what drawText does.
                EXPECT_EQ(line.serves(p), sameFont && c.laidOut);
                line.draw(p, rect, int(c.horizontal | Qt::AlignVCenter) | c.extra);
            });
            // No tolerance here, unlike the cards: one differing pixel fails the case.
            EXPECT_EQ(kivo::test::differingPixels(actual, expected), 0);
        }
    }
}

} // namespace
