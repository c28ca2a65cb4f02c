/*
 * Paints placeholder blocks whose opacity follows one looping animation. A tick of that animation
 * does no more than ask for a repaint, and paintEvent then takes the opacity from pulse(). Showing
 * the widget and a change of the motion setting both end in readMotionSetting, which decides
 * whether the animation runs. Hiding stops it, so a hidden screen asks for no repaints.
 */
#include "features/companion/presentation/ScreenLoading.h"

#include "core/motion/AppMotion.h"
#include "core/motion/MotionSettings.h"
#include "core/theme/AppPalette.h"

#include <QPainter>

namespace kivo {

namespace {
using namespace std::chrono_literals;
constexpr double low = 0.45;
constexpr int padding = 16;
constexpr int blockHeight = 72;
constexpr int blockGap = 12;
constexpr int blocks = 4;
} // namespace

ScreenLoading::ScreenLoading(QWidget *parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Cargando"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // One run up and back down.
    m_pulse.setDuration(1600ms);
    m_pulse.setLooping(true);
    connect(&m_pulse, &TimedAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&MotionSettings::current(), &MotionSettings::reducedMotionChanged, this,
        &ScreenLoading::readMotionSetting);
}

double ScreenLoading::pulse() const
{
    if (m_still)
        return 1.0;
    const double t = m_pulse.value();
    const double up = t < 0.5 ? t * 2 : 2 - t * 2;
    return low + (1 - low) * up;
}

QSize ScreenLoading::sizeHint() const
{
    // A gap is counted after the last block too: 32 + 4 * 84 = 368 pixels high.
    return { 360, 2 * padding + blocks * (blockHeight + blockGap) };
}

// A change that arrives while the widget is hidden starts nothing; showEvent calls this again and
// catches up. A running animation is left alone so that it does not jump.
void ScreenLoading::readMotionSetting()
{
    m_still = AppMotion::reduced();
    if (m_still)
        m_pulse.stop();
    else if (isVisible() && !m_pulse.isRunning())
        m_pulse.start(m_pulse.value());
    update();
}

void ScreenLoading::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    readMotionSetting();
}

void ScreenLoading::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_pulse.stop();
}

void ScreenLoading::paintEvent(QPaintEvent *)
{
    const AppPalette colors = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(pulse());
    p.setPen(Qt::NoPen);
    p.setBrush(colors.surfaceAlt);
    // Narrower than the two paddings (32 pixels) the width would turn negative, hence the floor at
    // 0.
    const double width = std::max(0, this->width() - 2 * padding);
    for (int i = 0; i < blocks; ++i) {
        const QRectF block(padding, padding + i * (blockHeight + blockGap), width, blockHeight);
        p.drawRoundedRect(block, 14, 14);
    }
}

} // namespace kivo
