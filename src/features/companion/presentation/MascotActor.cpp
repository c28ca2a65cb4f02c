#include "features/companion/presentation/MascotActor.h"

#include "core/motion/AppMotion.h"
#include "core/motion/MotionSettings.h"
#include "features/companion/presentation/KivoMascot.h"
#include "features/companion/presentation/MascotMotionTransform.h"

namespace kivo {

namespace {
using namespace std::chrono_literals;
constexpr auto oneShotTime = 900ms;
constexpr auto loopTime = 2400ms;
} // namespace

MascotActor::MascotActor(MascotExpression expression, double size, QWidget *parent)
    : QWidget(parent), m_mascot(new KivoMascot(size, expression, 0, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(m_mascot->sizeHint());
    m_motion.setDuration(oneShotTime);
    m_motion.setValue(1.0);
    connect(&m_motion, &TimedAnimation::valueChanged, this, &MascotActor::apply);
    connect(&MotionSettings::current(), &MotionSettings::reducedMotionChanged, this, [this] {
        if (m_started)
            start();
    });
}

QSize MascotActor::sizeHint() const
{
    return m_mascot->sizeHint();
}

MascotExpression MascotActor::expression() const
{
    return m_mascot->expression();
}

double MascotActor::mascotSize() const
{
    return m_mascot->mascotSize();
}

void MascotActor::setExpression(MascotExpression expression)
{
    if (expression == m_mascot->expression())
        return;
    m_mascot->setExpression(expression);
    if (m_started && isVisible())
        start();
    else
        apply();
}

void MascotActor::setMascotSize(double size)
{
    m_mascot->setMascotSize(size);
    setFixedSize(m_mascot->sizeHint());
    apply();
}

void MascotActor::start()
{
    m_motion.stop();
    if (AppMotion::reduced()) {
        m_motion.setValue(1.0);
        apply();
        return;
    }
    if (loops(m_mascot->expression().motion())) {
        m_motion.setDuration(loopTime);
        m_motion.setLooping(true);
    } else {
        m_motion.setDuration(oneShotTime);
        m_motion.setLooping(false);
    }
    m_motion.start(0.0);
}

void MascotActor::apply()
{
    m_mascot->setMotionTransform(
        mascotMotionTransform(m_mascot->expression().motion(), m_motion.value(), m_mascot->mascotSize()));
}

void MascotActor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_started) {
        m_started = true;
        start();
    } else if (m_motion.isLooping() && !AppMotion::reduced()) {
        m_motion.start(m_motion.value());
    }
}

void MascotActor::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_motion.isLooping())
        m_motion.stop();
}

} // namespace kivo
