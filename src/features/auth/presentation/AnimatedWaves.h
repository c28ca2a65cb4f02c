#pragma once

#include "core/motion/TimedAnimation.h"

#include <QWidget>

namespace kivo {

// The phone sign-in backdrop: a violet gradient with three slowly drifting waves (14 s a round);
// they stand still under reduced motion.
class AnimatedWaves : public QWidget
{
    Q_OBJECT
public:
    explicit AnimatedWaves(QWidget *parent = nullptr);

    bool isDrifting() const { return m_drift.isRunning(); }
    // The path of wave i (0 to 2) on a canvas of the given size at drift value v.
    static QPainterPath wave(int i, QSizeF size, double v);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow(bool reduced);

    TimedAnimation m_drift;
};

} // namespace kivo
