/*
 * Draws two indeterminate loading indicators, a turning arc and a bar that crosses a track, plus
 * the arc painter the circular one uses. Each widget owns a looping animation that starts when it
 * is shown, unless motion is reduced, and stops when it is hidden. Every animation step only
 * requests a repaint; the paint event works out the shape from the animation's current value.
 */
#include "core/widgets/ProgressIndicators.h"

#include "core/motion/AppMotion.h"
#include "core/motion/TimedAnimation.h"
#include "core/theme/AppPalette.h"

#include <QPainter>

#include <cmath>

namespace kivo {

void paintProgressArc(
    QPainter &painter, const QRectF &rect, const QColor &color, qreal stroke, double startTurns, double spanTurns)
{
    // Saved and restored so that the caller's pen, brush and render hints survive the call.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen straddles its path, so the box gives up half a stroke on each side to keep the arc
    // inside rect. A 36-wide rect with stroke 4 gets a 32-wide box.
    const qreal side = std::min(rect.width(), rect.height()) - stroke;
    const QRectF box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. Taking
    // the start from 90 puts turn 0 at the top, and the negative span runs clockwise: a span of
    // 0.25 becomes -1440.
    painter.drawArc(box, int(std::lround((90 - startTurns * 360) * 16)), int(std::lround(-spanTurns * 360 * 16)));
    painter.restore();
}

CircularProgress::CircularProgress(QWidget *parent) : QWidget(parent), m_spin(new TimedAnimation(this))
{
    setObjectName(QStringLiteral("circularProgress"));
    setAccessibleName(QStringLiteral("Cargando"));
    m_spin->setDuration(std::chrono::milliseconds(1000));
    m_spin->setLooping(true);
    // update() is overloaded, so qOverload<> picks the version without arguments.
    connect(m_spin, &TimedAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

bool CircularProgress::isSpinning() const
{
    return m_spin->isRunning();
}

void CircularProgress::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const double t = m_spin->value();
    // The arc breathes between a quarter and three quarters of a turn while it turns.
    const double span = 0.25 + 0.5 * (0.5 - 0.5 * std::cos(t * 2 * M_PI));
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    paintProgressArc(p, box, AppPalette::of(this).primary, 4, t, span);
}

void CircularProgress::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!AppMotion::reduced())
        m_spin->start(m_spin->value());
}

void CircularProgress::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_spin->stop();
}

LinearProgress::LinearProgress(QWidget *parent) : QWidget(parent), m_run(new TimedAnimation(this))
{
    setObjectName(QStringLiteral("linearProgress"));
    setAccessibleName(QStringLiteral("Cargando"));
    // The corner radius of 2 used in painting is half this height, which gives the track round
    // ends.
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_run->setDuration(std::chrono::milliseconds(1400));
    m_run->setLooping(true);
    connect(m_run, &TimedAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void LinearProgress::paintEvent(QPaintEvent *)
{
    const AppPalette colors = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor track = colors.primary;
    track.setAlphaF(0.2);
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(QRectF(rect()), 2, 2);
    const double t = m_run->value();
    const qreal w = width();
    // A bar a third of the width that runs across and out.
    const qreal left = (t * 1.4 - 0.4) * w;
    // Clips the bar to the widget at both ends. With w = 300, t = 0 gives left -120 and a right
    // end at -20, so the width is negative and nothing is drawn; t = 0.5 gives a bar from 90 to
    // 190; at t = 1 it has left on the right.
    QRectF bar(std::max<qreal>(0, left), 0, std::min<qreal>(w, left + w / 3) - std::max<qreal>(0, left), height());
    // With motion reduced the bar stands at the left whatever the wave value, which could
    // otherwise leave it out of sight.
    if (AppMotion::reduced())
        bar = QRectF(0, 0, w / 3, height());
    if (bar.width() > 0) {
        p.setBrush(colors.primary);
        p.drawRoundedRect(bar, 2, 2);
    }
}

void LinearProgress::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!AppMotion::reduced())
        m_run->start(m_run->value());
}

void LinearProgress::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_run->stop();
}

} // namespace kivo
