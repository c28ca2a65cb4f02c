#pragma once

#include "core/motion/TimedAnimation.h"

#include <QWidget>

namespace kivo {

// Holds one child at its own size and swings it sideways when shaken: 8·sin(6πv)·(1 − v) logical
// pixels over 420 ms, three swings that die away.
class ShakeBox : public QWidget
{
    Q_OBJECT
public:
    explicit ShakeBox(QWidget *child, QWidget *parent = nullptr);

    // Does nothing under reduced motion.
    void shake();
    double offset() const;
    bool isShaking() const { return m_shake.isRunning(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QWidget *m_child;
    TimedAnimation m_shake;
};

} // namespace kivo
