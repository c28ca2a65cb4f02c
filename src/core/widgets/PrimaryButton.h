#pragma once

#include <QAbstractButton>

namespace kivo {

class GlowCaster;
class GlowEffect;
class HoverLift;
class TimedAnimation;

// The gradient pill of a form's main action: 48 high, white label, soft glow and a small lift under
// the pointer while enabled; while busy a spinner stands before the label and taps are ignored.
class PrimaryButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit PrimaryButton(const QString &label, QWidget *parent = nullptr);
    ~PrimaryButton() override;

    void setLabel(const QString &label);
    QString label() const { return text(); }
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    // The lift's current scale (1 at rest, 1.02 lifted).
    qreal liftScale() const;
    bool isHovered() const;
    // The glow's strength now (0.8 while enabled, 0 while busy).
    qreal glowStrength() const;
    // The label as drawn in the current width (cut with an ellipsis when it does not fit).
    QString shownLabel() const;

    // Where the pill stands at rest: inside the bounds, with room at both ends for the lift.
    QRectF pillRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateSpinner();
    qreal contentWidth() const;

    bool m_busy = false;
    GlowEffect *m_liftEffect;
    GlowCaster *m_glow;
    HoverLift *m_lift;
    TimedAnimation *m_spin;
    TimedAnimation *m_ripple;
    QPointF m_ripplePoint;
    bool m_rippleHeld = false;
};

} // namespace kivo
