#pragma once

#include <QPointF>
#include <QWidget>

namespace kivo {

class TimedAnimation;

// A staggered entrance: on its first appearance the child fades in from offset to its place over
// 608 ms, the item of index i waiting 0.08·i of that time (index clamped to 0..8). Under reduced
// motion the child is in place at once.
class Reveal : public QWidget
{
    Q_OBJECT
public:
    static constexpr int durationMs = 608;

    Reveal(QWidget *child, int index, QPointF offset = QPointF(0, 14), QWidget *parent = nullptr);

    // The entrance value (0 hidden at offset, 1 in place) at elapsed milliseconds.
    static double valueAt(int index, double elapsedMs);
    double value() const { return m_value; }
    int index() const { return m_index; }
    QWidget *child() const { return m_child; }
    // Where the child is drawn now, relative to its place.
    QPointF currentOffset() const { return m_offset * (1.0 - m_value); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    class Effect;
    void apply(double v);

    QWidget *m_child;
    int m_index;
    QPointF m_offset;
    double m_value = 0.0;
    bool m_started = false;
    TimedAnimation *m_progress;
    Effect *m_effect = nullptr;
};

} // namespace kivo
