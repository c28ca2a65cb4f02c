#pragma once

#include <QGraphicsEffect>
#include <QPixmap>
#include <QPointF>
#include <QPointer>

class QWidget;

namespace kivo {

// How a moving widget is drawn: moved by offset, faded, scaled about its centre and cut to the left
// part of its width (a fraction). The identity draws the widget as it is.
struct MotionLook
{
    QPointF offset;
    double opacity = 1.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double visibleFraction = 1.0;

    bool isIdentity() const
    {
        return offset.isNull() && opacity >= 1.0 && scaleX == 1.0 && scaleY == 1.0 && visibleFraction >= 1.0;
    }
    bool operator==(const MotionLook &) const = default;
};

// Draws a widget with a MotionLook. Attach it with MotionEffect::apply, which puts the effect on
// only while the look is not the identity, so a widget at rest costs nothing. While only the look
// changes, the widget is drawn again from the picture rendered last; it is rendered anew once the
// widget or something in it has asked for a repaint. The picture of the first draw is never kept: a
// widget may draw itself otherwise once it finds an effect above it (the home mascot does).
// The room the picture may take around the widget only grows while the effect lives, so that a new
// look repaints that room alone and not the whole parent, as a changed bounding rectangle would; a
// look that only fades and uncovers the widget from the left in place repaints the part shown
// before or now alone.
class MotionEffect : public QGraphicsEffect
{
    Q_OBJECT
public:
    explicit MotionEffect(QObject *parent = nullptr);

    void setLook(const MotionLook &look);
    const MotionLook &look() const { return m_look; }

    // Gives the widget the look: attaches an effect while it moves, removes it once at rest.
    // Leaves an effect the widget got elsewhere alone while at rest.
    static void apply(QWidget *widget, const MotionLook &look);
    // The look the widget is drawn with now (the identity without an effect).
    static MotionLook lookOf(const QWidget *widget);

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    // The largest move and scale of any look so far.
    struct Reach
    {
        double dx = 0;
        double dy = 0;
        double grow = 1.0;
        bool operator==(const Reach &) const = default;
    };

    MotionLook m_look;
    Reach m_reach;
    QPixmap m_picture;
    QPoint m_origin;
    bool m_drawn = false;
};

} // namespace kivo
