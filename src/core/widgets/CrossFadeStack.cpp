/*
 * Shows one keyed view at a time and cross-fades when the key changes. showView adopts the new
 * view, moves the current one to the leaving slot and starts the fade; each tick sets both
 * opacities, and finishFade drops the leaving view. Without a previous view, or with a zero
 * duration, the new view appears at once.
 */
#include "core/widgets/CrossFadeStack.h"

#include "core/motion/AppMotion.h"
#include "core/motion/TimedAnimation.h"

#include <QGraphicsOpacityEffect>

namespace kivo {

CrossFadeStack::CrossFadeStack(QWidget *parent) : QWidget(parent), m_fade(new TimedAnimation(this))
{
    connect(m_fade, &TimedAnimation::valueChanged, this, [this](double t) {
        if (m_current)
            setOpacity(m_current, t);
        if (m_leaving)
            setOpacity(m_leaving, 1.0 - t);
    });
    connect(m_fade, &TimedAnimation::finished, this, &CrossFadeStack::finishFade);
}

void CrossFadeStack::showView(const QString &key, QWidget *view)
{
    view->setParent(this);
    view->setObjectName(key);
    view->setGeometry(rect());
    if (key == m_key && m_current) {
        // Same key: no fade, the new view simply takes the old one's place.
        const bool fading = m_fade->isRunning();
        // A fade under way goes on: the replacement starts at the opacity the old view had
        // reached.
        const double t = m_fade->value();
        delete m_current;
        m_current = view;
        if (fading)
            setOpacity(view, t);
        view->show();
        return;
    }
    // At most two views overlap, so a new key during a fade removes the one still leaving.
    if (m_leaving)
        delete m_leaving;
    m_leaving = m_current;
    m_current = view;
    m_key = key;
    const auto duration = AppMotion::of(std::chrono::milliseconds(durationMs));
    if (!m_leaving || duration.count() == 0) {
        // Stopped first, so that no later tick puts an opacity effect back on the settled view.
        m_fade->stop();
        finishFade();
        view->show();
        return;
    }
    m_leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Made transparent before show(), so the view does not flash at full opacity ahead of the
    // first tick.
    setOpacity(view, 0.0);
    view->show();
    view->raise();
    m_fade->setDuration(duration);
    m_fade->start();
}

bool CrossFadeStack::isFading() const
{
    return m_fade->isRunning();
}

void CrossFadeStack::setOpacity(QWidget *view, double opacity)
{
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(view->graphicsEffect());
    // The effect is made once and reused on later ticks. The view owns it, so setting a null
    // effect in finishFade deletes it.
    if (!effect) {
        effect = new QGraphicsOpacityEffect(view);
        view->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

void CrossFadeStack::finishFade()
{
    if (m_leaving) {
        // Hidden right away, because deleteLater waits for the event loop.
        m_leaving->hide();
        m_leaving->deleteLater();
        m_leaving = nullptr;
    }
    // A settled view paints without an effect (an effect would redraw it through a pixmap).
    if (m_current)
        m_current->setGraphicsEffect(nullptr);
}

void CrossFadeStack::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_current)
        m_current->setGeometry(rect());
    if (m_leaving)
        m_leaving->setGeometry(rect());
}

} // namespace kivo
