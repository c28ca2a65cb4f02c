/*
 * Carries one entrance value from the shell down to the widgets that stage themselves by it.
 * provideFor() hangs the entrance on a widget as a property, and of() finds it by walking up the
 * parents. Each EntranceStage looks its source up when its child is shown or reparented, then
 * turns every reported value into an opacity and an offset for the child's MotionEffect. A stage
 * therefore needs no reference to the shell, only a place below it.
 */
#include "features/shell/presentation/DesktopEntrance.h"

#include "core/motion/Easing.h"
#include "core/motion/TimedAnimation.h"
#include "core/widgets/MotionEffect.h"

#include <QEvent>

namespace kivo {

namespace {
constexpr const char *entranceProperty = "kivoDesktopEntrance";
} // namespace

DesktopEntrance::DesktopEntrance(QObject *parent) : QObject(parent), m_animation(new TimedAnimation(this))
{
    // Set before the connection below, so a new entrance stands finished without announcing it,
    // and content shown before run() is in place.
    m_animation->setValue(1.0);
    connect(m_animation, &TimedAnimation::valueChanged, this, &DesktopEntrance::valueChanged);
}

double DesktopEntrance::value() const
{
    return m_animation->value();
}

bool DesktopEntrance::isRunning() const
{
    return m_animation->isRunning();
}

void DesktopEntrance::setValue(double v)
{
    m_animation->setValue(v);
}

void DesktopEntrance::run(std::chrono::milliseconds duration)
{
    m_animation->setDuration(duration);
    m_animation->start(0.0);
}

void DesktopEntrance::provideFor(QWidget *widget)
{
    // The property holds a plain pointer, so the entrance has to live as long as widgets below
    // look it up.
    widget->setProperty(entranceProperty, QVariant::fromValue(static_cast<QObject *>(this)));
}

DesktopEntrance *DesktopEntrance::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (auto *e = qobject_cast<DesktopEntrance *>(w->property(entranceProperty).value<QObject *>()))
            return e;
    // Shared by all widgets without an entrance and kept for the whole process; nothing may run it
    // or set its value.
    static DesktopEntrance *const settled = new DesktopEntrance();
    return settled;
}

EntranceStage::EntranceStage(double begin, double end, QPointF offset, QWidget *child)
    : QObject(child), m_begin(begin), m_end(end), m_offset(offset), m_child(child)
{
    child->installEventFilter(this);
}

double EntranceStage::opacityAt(double entrance) const
{
    return easing::easeOutCubic(easing::interval(entrance, m_begin, m_end));
}

QPointF EntranceStage::offsetAt(double entrance) const
{
    // The rest of the way is what opacity still lacks: at opacity 0.75 a quarter of the offset
    // remains.
    return m_offset * (1.0 - opacityAt(entrance));
}

bool EntranceStage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_child && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange))
        follow();
    return QObject::eventFilter(watched, event);
}

void EntranceStage::follow()
{
    DesktopEntrance *source = DesktopEntrance::of(m_child);
    if (source != m_source) {
        // Without this the former entrance would go on moving the child after a reparent.
        disconnect(m_connection);
        m_source = source;
        m_connection = connect(source, &DesktopEntrance::valueChanged, this, [this](double v) { apply(v); });
    }
    // The signal only brings later changes, so the present value is applied by hand, even when the
    // source is the same.
    apply(source->value());
}

void EntranceStage::apply(double entrance)
{
    MotionLook look;
    look.opacity = opacityAt(entrance);
    look.offset = offsetAt(entrance);
    // In place while the entrance runs on, the child keeps its effect: the rail around it still
    // slides by its geometry, which repaints the whole rail on every step, and a child drawn from
    // its kept picture is not painted again for each of them. The effect goes with the entrance.
    if (look.isIdentity() && m_source && m_source->isRunning()) {
        if (auto *effect = qobject_cast<MotionEffect *>(m_child->graphicsEffect())) {
            effect->setLook(look);
            return;
        }
    }
    MotionEffect::apply(m_child, look);
}

} // namespace kivo
