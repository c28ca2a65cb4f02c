/*
 * Plays a face's motion by turning the progress of one timed animation into a transform for a
 * child mascot widget. Each value change goes through apply(), which hands over the transform, and
 * then holdLoop(), which puts off frames that would look the same. The first show starts the
 * motion; later shows only resume a loop. Progress 1 is the rest pose, used before the first start
 * and under reduced motion.
 */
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
    connect(&m_motion, &TimedAnimation::valueChanged, this, [this] {
        apply();
        holdLoop();
    });
    connect(&MotionSettings::current(), &MotionSettings::reducedMotionChanged, this, [this] {
        // Before the first show there is nothing to restart: showEvent() calls start(), which
        // reads the setting itself.
        if (m_started)
            start();
    });
    // A loop stops while its window is covered or minimised and goes on where it was after.
    connect(m_mascot, &KivoMascot::onScreenChanged, this, [this](bool onScreen) {
        // The looping flag outlasts stop(), so it marks a paused loop here. A one-shot motion is
        // left to play out.
        if (!m_motion.isLooping())
            return;
        if (!onScreen)
            m_motion.stop();
        else if (isVisible() && !AppMotion::reduced() && !m_motion.isRunning())
            m_motion.start(m_motion.value());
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
    // The mascot takes the size first, because its size hint fixes the actor's size and apply()
    // scales the motion by it.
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

void MascotActor::holdLoop()
{
    if (!m_motion.isRunning() || !m_motion.isLooping())
        return;
    // A slow loop moves the picture by whole pixels only a few times a second (the mascot snaps its
    // frames to them): until the frame where it next would (looked for up to a second ahead) no
    // frame is needed, so none wakes the loop.
    const MascotMotion motion = m_mascot->expression().motion();
    const double size = m_mascot->mascotSize();
    const auto now = m_motion.clockNow();
    // Step k stands for k frame intervals from now, and each is compared with the frame of now. If
    // step 5 is the first to differ, frames are held for 5 intervals; if none does, for 62, and
    // the search then runs again.
    const int steps = m_mascot->firstShowingStep([&](int k) {
        return mascotMotionTransform(motion, m_motion.valueAt(now + k * TimedAnimation::frameInterval), size);
    }, 62);
    m_motion.holdFramesUntil(now + steps * TimedAnimation::frameInterval);
}

void MascotActor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_started) {
        m_started = true;
        start();
    } else if (m_motion.isLooping() && !AppMotion::reduced() && m_mascot->isOnScreen()) {
        // Resumes from the kept progress, not from 0, so the loop doesn't jump. If the window is
        // still covered, onScreenChanged resumes it later.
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
