/*
 * Draws a widget's shadows on one of its ancestors by catching that ancestor's paint event. A
 * caster watches its target, finds the surface to draw on, and has it update the old and the new
 * shadow area whenever something changes. One SurfaceHook per surface lets the surface paint
 * itself, then calls paintOn for its casters; child widgets paint later and so cover the shadows.
 * The set of marked surfaces is shared by all casters.
 */
#include "core/theme/GlowCaster.h"

#include "core/theme/ShadowPainter.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSet>
#include <QWidget>

namespace kivo {

namespace {

// Paints a surface, then the shadows of every caster on it.
class SurfaceHook : public QObject
{
public:
    explicit SurfaceHook(QWidget *surface) : QObject(surface), m_surface(surface)
    {
        setObjectName(QStringLiteral("kivoGlowHook"));
        surface->installEventFilter(this);
    }
    // The name singles the hook out, as a class without Q_OBJECT is looked up as a plain QObject.
    // Only direct children are searched, so the hook of a surface nested inside is not taken for
    // this one's.
    static SurfaceHook *of(QWidget *surface, bool create)
    {
        auto *hook
            = surface->findChild<SurfaceHook *>(QStringLiteral("kivoGlowHook"), Qt::FindDirectChildrenOnly);
        return hook || !create ? hook : new SurfaceHook(surface);
    }
    void add(GlowCaster *c) { m_casters.append(c); }
    void remove(GlowCaster *c) { m_casters.removeAll(c); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_surface || event->type() != QEvent::Paint || m_casters.isEmpty())
            return false;
        // Calling event() directly skips event filters, so this filter does not call itself; the
        // cast is needed because QWidget's event() is protected. The true returned below stops Qt
        // from delivering the paint again, which would draw the surface over the shadows.
        static_cast<QObject *>(m_surface)->event(event);
        QPainter p(m_surface);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setClipRegion(static_cast<QPaintEvent *>(event)->region());
        for (auto *c : std::as_const(m_casters))
            c->paintOn(p, m_surface);
        return true;
    }

private:
    QWidget *m_surface;
    QList<GlowCaster *> m_casters;
};

} // namespace

GlowCaster::GlowCaster(QWidget *target, QList<BoxShadow> shadows, qreal cornerRadius)
    : QObject(target), m_target(target), m_shadows(std::move(shadows)), m_radius(cornerRadius)
{
    target->installEventFilter(this);
    attach();
}

GlowCaster::~GlowCaster()
{
    detach();
}

void GlowCaster::detach()
{
    if (!m_surface)
        return;
    if (auto *hook = SurfaceHook::of(m_surface, false))
        hook->remove(this);
    m_surface->update(m_painted);
    m_surface = nullptr;
}

namespace {

// The marked surfaces: a caster looks for the nearest one among its parents whenever it moves, and a
// set is far cheaper to ask than a property of every parent.
QSet<const QWidget *> &surfaces()
{
    static QSet<const QWidget *> marked;
    return marked;
}

} // namespace

void GlowCaster::markSurface(QWidget *widget)
{
    if (surfaces().contains(widget))
        return;
    surfaces().insert(widget);
    // Drops the address when the widget dies, or a later widget at the same address would count as
    // marked.
    QObject::connect(widget, &QObject::destroyed, [widget] { surfaces().remove(widget); });
}

// Starts at the parent, so a target is never its own surface, and stops at the first marked widget
// or window. detach must run before m_surface changes, as it cleans up on the old one; m_painted
// is then cleared because it was in the old surface's coordinates.
void GlowCaster::attach()
{
    const auto &marked = surfaces();
    QWidget *next = m_target->parentWidget();
    while (next && !next->isWindow() && !marked.contains(next))
        next = next->parentWidget();
    if (next == m_surface)
        return;
    detach();
    m_surface = next;
    m_painted = QRect();
    if (m_surface)
        SurfaceHook::of(m_surface, true)->add(this);
    repaint();
}

void GlowCaster::setShadows(const QList<BoxShadow> &shadows)
{
    m_shadows = shadows;
    repaint();
}

void GlowCaster::setStrength(qreal strength)
{
    if (strength == m_strength)
        return;
    m_strength = strength;
    repaint();
}

void GlowCaster::setScale(qreal scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    repaint();
}

// Scales the target's rectangle about its centre, then moves it into the surface's coordinates:
// 100 by 40 at scale 1.05 becomes 105 by 42, starting 2.5 further left and 1 higher. The surface
// must be an ancestor of the target.
QRectF GlowCaster::shapeIn(const QWidget *surface) const
{
    const QRectF local = QRectF(m_target->rect());
    const QPointF c = local.center();
    const QRectF scaled(c.x() - local.width() * m_scale / 2, c.y() - local.height() * m_scale / 2,
        local.width() * m_scale, local.height() * m_scale);
    return scaled.translated(m_target->mapTo(surface, QPoint(0, 0)));
}

void GlowCaster::repaint()
{
    // A container further up may have moved the target under another surface.
    if (!m_surface || !m_surface->isAncestorOf(m_target)) {
        QWidget *before = m_surface;
        attach(); // repaints itself when it finds another surface
        if (m_surface != before || !m_surface)
            return;
    }
    QRect next;
    if (m_target->isVisible() && m_strength > 0) {
        const qreal e = ShadowPainter::extent(m_shadows) + 2;
        next = shapeIn(m_surface).adjusted(-e, -e, e, e).toAlignedRect();
    }
    // The old area is included so that a moved, shrunk or hidden target leaves no trace; with
    // nothing to show, next is empty and only the old area is updated.
    m_surface->update(m_painted.united(next));
    m_painted = next;
}

void GlowCaster::paintOn(QPainter &painter, const QWidget *surface) const
{
    if (!m_target->isVisible() || m_strength <= 0 || m_shadows.isEmpty())
        return;
    const QRectF shape = shapeIn(surface);
    // A target whose glow falls outside what is painted (a card waiting out of sight) costs no blur.
    const qreal e = ShadowPainter::extent(m_shadows) + 2;
    const QRectF reach = shape.adjusted(-e, -e, e, e);
    if (!reach.intersects(QRectF(surface->rect()))
        || (painter.hasClipping() && !painter.clipBoundingRect().intersects(reach)))
        return;
    ShadowPainter::paint(painter, shape, m_radius * m_scale, m_shadows, m_strength);
}

bool GlowCaster::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::ParentChange:
        case QEvent::Show:
            // attach repaints only when it finds another surface, so the call after it covers a
            // target that stays on the same one.
            attach();
            repaint();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Hide:
            repaint();
            break;
        default:
            break;
        }
        return false;
    }
    return false;
}

} // namespace kivo
