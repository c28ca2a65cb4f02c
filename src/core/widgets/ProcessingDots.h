#pragma once

#include <QWidget>

namespace kivo {

class TimedAnimation;

// Three dots that brighten and fade in turn (1.1 s a round), under a validation stage. Under reduced
// motion they stand still.
class ProcessingDots : public QWidget
{
    Q_OBJECT
public:
    static constexpr int periodMs = 1100;

    explicit ProcessingDots(const QString &label, QWidget *parent = nullptr);

    // Opacity of dot i (0..2) at wave value t (0..1).
    static double dotOpacity(int i, double t);
    double waveValue() const;
    bool isAnimating() const;

    QSize sizeHint() const override { return { 3 * 14, 8 }; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void follow();
    TimedAnimation *m_wave;
};

} // namespace kivo
