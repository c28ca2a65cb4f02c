#pragma once

#include "core/motion/TimedAnimation.h"
#include "features/companion/domain/MascotExpression.h"

#include <QWidget>

namespace kivo {

class KivoMascot;

// The mascot playing the motion of its face: one-shot motions (900 ms) when it is first shown and
// whenever its face changes, then rest; looping ones (pulse, breathe: 2400 ms) for as long as it is
// shown. Under reduced motion it stands still.
class MascotActor : public QWidget
{
    Q_OBJECT
public:
    explicit MascotActor(
        MascotExpression expression = MascotExpression::happy, double size = 120, QWidget *parent = nullptr);

    void setExpression(MascotExpression expression);
    MascotExpression expression() const;
    void setMascotSize(double size);
    double mascotSize() const;

    KivoMascot *mascot() const { return m_mascot; }
    // The motion's progress: 1 is the rest pose of every motion (tests).
    double motionValue() const { return m_motion.value(); }
    bool isMoving() const { return m_motion.isRunning(); }
    bool isLooping() const { return m_motion.isLooping(); }
    std::chrono::milliseconds motionDuration() const { return m_motion.duration(); }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void start();
    void apply();
    void holdLoop();

    KivoMascot *m_mascot;
    TimedAnimation m_motion;
    bool m_started = false;
};

} // namespace kivo
