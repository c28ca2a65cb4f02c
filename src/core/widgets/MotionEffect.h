#pragma once

#include <QGraphicsEffect>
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
// only while the look is not the identity, so a widget at rest costs nothing.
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
    MotionLook m_look;
};

} // namespace kivo
