#pragma once

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

namespace kivo::test {

// A page painting a gradient of its own, far from every theme colour: what stands on it shows
// whether it lets the page through.
class GradientPage : public QWidget
{
public:
    explicit GradientPage(QWidget *parent = nullptr) : QWidget(parent) { }

    // The page alone, without what stands on it.
    QImage bare()
    {
        QImage image(size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return image;
    }
    // The page with what stands on it.
    QImage shown() { return grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(230, 30, 40));
        g.setColorAt(1, QColor(20, 200, 60));
        p.fillRect(rect(), g);
    }
};

// The points of rect (in the page's coordinates) where the page does not show through, at most a
// few; empty when it shows everywhere there.
inline QList<QPoint> coveredPoints(const QImage &shown, const QImage &bare, const QRect &rect)
{
    QList<QPoint> covered;
    for (int y = rect.top(); y <= rect.bottom() && covered.size() < 4; y += 3)
        for (int x = rect.left(); x <= rect.right() && covered.size() < 4; x += 7)
            if (shown.rect().contains(x, y) && shown.pixel(x, y) != bare.pixel(x, y))
                covered << QPoint(x, y);
    return covered;
}

} // namespace kivo::test
