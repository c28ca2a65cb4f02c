#pragma once

#include "core/motion/TimedAnimation.h"

#include <QWidget>

namespace kivo {

// What a screen shows during its very first load: four placeholder blocks as wide as the space,
// pulsing between 0.45 and full opacity (800 ms each way). Blocks that do not fit are cut off.
// Under reduced motion they stand still and fully opaque.
class ScreenLoading : public QWidget
{
    Q_OBJECT
public:
    explicit ScreenLoading(QWidget *parent = nullptr);

    // The blocks' opacity now.
    double pulse() const;
    bool isPulsing() const { return m_pulse.isRunning(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return { 64, 32 }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void readMotionSetting();

    TimedAnimation m_pulse;
    bool m_still = false;
};

} // namespace kivo
