#pragma once

#include "core/widgets/MotionEffect.h"

#include <QPointer>
#include <QWidget>

#include <chrono>

namespace kivo {

class TimedAnimation;

// Shows one child at a time; a new child comes in while the old one goes, both stacked, each faded
// and slid with its own curve. Durations pass through AppMotion, so under reduced motion the new
// child is there at once. The switcher owns its children and deletes the old one at the end.
class AnimatedSwitcher : public QWidget
{
    Q_OBJECT
public:
    using Curve = double (*)(double);
    enum class Placement {
        fill, // every child covers the switcher
        topLeft, // every child at its size hint at the top left; the switcher takes the larger size
    };
    struct Transition
    {
        std::chrono::milliseconds duration { 280 };
        Curve incoming = nullptr;
        Curve outgoing = nullptr;
        // Where a child slides from, in fractions of its own width and height.
        QPointF slideFrom;
        Placement placement = Placement::fill;
    };

    explicit AnimatedSwitcher(Transition transition, QWidget *parent = nullptr);

    // Takes the child; the one shown so far goes out. A switch that was still running ends at once.
    void switchTo(QWidget *child);
    QWidget *current() const { return m_current; }
    QWidget *outgoing() const { return m_outgoing; }
    bool isSwitching() const;
    // 0 when a switch starts, 1 at rest.
    double progress() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void switched();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void apply(double t);
    void finish();
    void place();
    QSize childSize(QWidget *child) const;

    Transition m_transition;
    QPointer<QWidget> m_current;
    QPointer<QWidget> m_outgoing;
    TimedAnimation *m_progress;
};

} // namespace kivo
