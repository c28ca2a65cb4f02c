#pragma once

#include <QWidget>

class QPainter;

namespace kivo {

class TimedAnimation;

// Draws a circular progress arc (a spinner at phase 0..1, or a growing arc while pulling) centred
// in rect with the given stroke width.
void paintProgressArc(QPainter &painter, const QRectF &rect, const QColor &color, qreal stroke,
    double startTurns, double spanTurns);

// The indeterminate circular spinner of a first load, 40 across, turning once a second (still
// under reduced motion).
class CircularProgress : public QWidget
{
    Q_OBJECT
public:
    explicit CircularProgress(QWidget *parent = nullptr);
    QSize sizeHint() const override { return { 40, 40 }; }
    bool isSpinning() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    TimedAnimation *m_spin;
};

// The indeterminate linear progress bar of a loading part of a form: 4 high, as wide as it is put.
class LinearProgress : public QWidget
{
    Q_OBJECT
public:
    explicit LinearProgress(QWidget *parent = nullptr);
    QSize sizeHint() const override { return { 160, 4 }; }
    QSize minimumSizeHint() const override { return { 16, 4 }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    TimedAnimation *m_run;
};

} // namespace kivo
