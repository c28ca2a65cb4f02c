#include "core/theme/AppGlow.h"
#include "core/theme/ShadowPainter.h"
#include "PixelCount.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <functional>

#include <gtest/gtest.h>

using namespace kivo;

namespace shadowpieces {

struct Shape
{
    const char *name;
    QRectF rect;
    qreal radius;
    BoxShadow shadow;
};

// The shadows the window opens with, and shapes where little or nothing repeats.
const Shape shapes[] = {
    { "tile", QRectF(60, 50, 260, 120), 22, AppGlow::soft(0.7).front() },
    { "pill", QRectF(40, 70, 420, 56), 999, AppGlow::soft(0.6).front() },
    { "stat card", QRectF(30, 30, 200, 96), 18, BoxShadow { QColor(147, 51, 234, 77), QPointF(0, 1.5), 3.6 } },
    { "greeting", QRectF(24, 24, 380, 150), 20, BoxShadow { QColor(0, 0, 0, 60), QPointF(0, 0), 10 } },
    { "tiny", QRectF(100, 100, 12, 9), 4, AppGlow::soft(2).front() },
    { "fractional", QRectF(50.5, 40.25, 201.5, 99.75), 16, BoxShadow { QColor(0, 0, 0, 90), QPointF(0, 4), 14 } },
};

struct Look
{
    const char *name;
    QImage::Format format;
    QColor under;
    qreal opacity;
    bool twoRectClip;
    QTransform transform;
};

const Look looks[] = {
    { "opaque", QImage::Format_RGB32, QColor(248, 245, 255), 1.0, false, {} },
    { "clear", QImage::Format_ARGB32_Premultiplied, Qt::transparent, 1.0, false, {} },
    { "faded", QImage::Format_ARGB32_Premultiplied, QColor(30, 20, 60, 200), 0.55, false, {} },
    { "clipped", QImage::Format_RGB32, QColor(16, 13, 28), 0.8, true, {} },
    { "moved", QImage::Format_RGB32, QColor(255, 255, 255), 1.0, false, QTransform::fromTranslate(3, 7) },
    { "half-pixel", QImage::Format_RGB32, QColor(255, 255, 255), 1.0, false, QTransform::fromTranslate(0.5, 0) },
    { "scaled", QImage::Format_RGB32, QColor(255, 255, 255), 0.7, false, QTransform::fromScale(1.25, 0.9) },
};

QImage drawn(const Look &look, const std::function<void(QPainter &)> &draw)
{
    QImage img(520, 300, look.format);
    img.fill(look.under);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (look.twoRectClip)
        p.setClipRegion(QRegion(0, 0, 200, 300) + QRegion(240, 60, 280, 120));
    p.setTransform(look.transform);
    draw(p);
    return img;
}

// A kept shadow is drawn from its corners and a few columns and rows of its edges: the same pixels as
// its whole picture drawn as it is, at its first draw and once kept, in every look.
TEST(ShadowPiecesTest, AKeptShadowDrawsThePixelsOfItsWholePicture)
{
    for (const Shape &shape : shapes) {
        for (const Look &look : looks) {
            SCOPED_TRACE(std::string(shape.name) + ", " + look.name);
            ShadowPainter::clearCache();
            const QImage whole = drawn(look, [&](QPainter &p) {
                ShadowPainter::paintWhole(p, shape.rect, shape.radius, shape.shadow, look.opacity);
            });
            for (const char *when : { "first", "kept", "kept again" }) {
                const QImage pieces = drawn(look, [&](QPainter &p) {
                    ShadowPainter::paint(p, shape.rect, shape.radius, shape.shadow, look.opacity);
                });
                EXPECT_EQ(test::differingPixels(pieces, whole), 0) << when;
            }
            EXPECT_EQ(ShadowPainter::keptCount(), 1);
        }
    }
}

// Most of a card's shadow repeats its edges: what the cache holds of a kept one is a small part of
// the whole picture.
TEST(ShadowPiecesTest, AKeptCardShadowHoldsLittleOfItsWholePicture)
{
    ShadowPainter::clearCache();
    QImage img(520, 300, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    const Shape &card = shapes[3];
    ShadowPainter::paint(p, card.rect, card.radius, card.shadow);
    ShadowPainter::paint(p, card.rect, card.radius, card.shadow);
    ASSERT_EQ(ShadowPainter::keptCount(), 1);
    // Blur 10 reaches 19 pixels out: the whole picture is 418 x 188.
    const qsizetype whole = qsizetype(418) * 188 * 4;
    EXPECT_LT(ShadowPainter::keptBytes(), whole / 2);
    EXPECT_GT(ShadowPainter::keptBytes(), 0);
}

} // namespace shadowpieces

#include <QCoreApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace shadowpieces {

// A card's shadow on a page, moved within its window.
class ShadowedPage : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(248, 245, 255));
        ShadowPainter::paint(p, QRectF(50, 40, 300, 110), 22, AppGlow::soft(0.7).front());
    }
};

// A repaint of a patch blits only the pieces in it: the window then shows what a whole repaint
// shows, wherever the patch falls.
TEST(ShadowPiecesTest, APatchRepaintedShowsWhatAWholeRepaintShows)
{
    ShadowPainter::clearCache();
    QWidget window;
    window.resize(460, 260);
    auto *page = new ShadowedPage(&window);
    page->setGeometry(17, 11, 420, 230);
    window.show();
    const auto shown = [&] {
        QCoreApplication::processEvents();
        return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    page->repaint();
    page->repaint();
    const QImage whole = shown();
    for (const QRect patch : { QRect(0, 0, 30, 30), QRect(120, 20, 40, 200), QRect(300, 120, 100, 60),
             QRect(60, 60, 240, 60) }) {
        SCOPED_TRACE(patch.x());
        // The page fills the patch before its shadow: a piece left out would show as a hole.
        page->repaint(patch);
        EXPECT_EQ(test::differingPixels(shown(), whole), 0);
    }
}

} // namespace shadowpieces
