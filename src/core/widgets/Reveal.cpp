#include "core/widgets/Reveal.h"

#include "core/motion/AppMotion.h"
#include "core/motion/Easing.h"
#include "core/motion/TimedAnimation.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

#include <algorithm>

namespace kivo {

namespace {
int clampIndex(int index)
{
    return std::clamp(index, 0, 8);
}
} // namespace

Reveal::Reveal(QWidget *child, int index, QPointF offset, QWidget *parent)
    : QWidget(parent)
    , m_holder(new QWidget(this))
    , m_child(child)
    , m_index(clampIndex(index))
    , m_offset(offset)
    , m_progress(new TimedAnimation(this))
{
    auto *layout = new QVBoxLayout(m_holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    setSizePolicy(child->sizePolicy());
    m_fade = new QGraphicsOpacityEffect(m_holder);
    m_fade->setOpacity(0.0);
    m_holder->setGraphicsEffect(m_fade);
    connect(m_progress, &TimedAnimation::valueChanged, this,
        [this](double t) { apply(valueAt(m_index, t * durationMs)); });
}

double Reveal::valueAt(int index, double elapsedMs)
{
    const double t = elapsedMs / durationMs;
    return easing::easeOutCubic(easing::interval(t, 0.08 * clampIndex(index), 1.0));
}

void Reveal::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    const auto duration = AppMotion::of(std::chrono::milliseconds(durationMs));
    if (duration.count() == 0) {
        apply(1.0);
        return;
    }
    m_progress->setDuration(duration);
    m_progress->start();
}

void Reveal::apply(double v)
{
    m_value = v;
    if (v >= 1.0 && m_fade) {
        // Done: no effect left to cost anything (and the child may bring its own).
        m_holder->setGraphicsEffect(nullptr);
        m_fade = nullptr;
    } else if (m_fade) {
        m_fade->setOpacity(v);
    }
    place();
}

void Reveal::place()
{
    const QPointF d = currentOffset();
    m_holder->setGeometry(rect().translated(qRound(d.x()), qRound(d.y())));
}

void Reveal::resizeEvent(QResizeEvent *)
{
    place();
}

QSize Reveal::sizeHint() const
{
    return m_holder->layout()->sizeHint();
}

QSize Reveal::minimumSizeHint() const
{
    return m_holder->layout()->minimumSize();
}

bool Reveal::hasHeightForWidth() const
{
    return m_holder->layout()->hasHeightForWidth();
}

int Reveal::heightForWidth(int width) const
{
    return m_holder->layout()->heightForWidth(width);
}

} // namespace kivo
