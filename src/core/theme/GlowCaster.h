#pragma once

#include "core/theme/AppGlow.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>

class QPainter;
class QWidget;

namespace kivo {

// Casts box shadows under a widget's rounded shape onto the surface behind it: the nearest ancestor
// marked as a surface (by markSurface: cards, panels, dialogs) or else the window.
// The shadows are painted right after that surface paints itself, so they spread past the
// widget's own rectangle and past any plain container in between, and stay inside the surface.
class GlowCaster : public QObject
{
    Q_OBJECT
public:
    GlowCaster(QWidget *target, QList<BoxShadow> shadows, qreal cornerRadius);
    ~GlowCaster() override;

    void setShadows(const QList<BoxShadow> &shadows);
    // 0 hides the shadows, 1 shows them fully (for fades).
    void setStrength(qreal strength);
    qreal strength() const { return m_strength; }
    // Scales the shape about its centre (follows a hover lift).
    void setScale(qreal scale);

    // Marks a widget as a surface that glows are painted on.
    static void markSurface(QWidget *widget);
    QWidget *surface() const { return m_surface; }
    // Paints the shadows on the surface's painter (called while the surface paints).
    void paintOn(QPainter &painter, const QWidget *surface) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attach();
    void repaint();
    QRectF shapeIn(const QWidget *surface) const;
    void detach();

    QWidget *m_target;
    QPointer<QWidget> m_surface;
    QList<BoxShadow> m_shadows;
    qreal m_radius;
    qreal m_strength = 1;
    qreal m_scale = 1;
    QRect m_painted; // where the shadows were last drawn, in the surface
};

} // namespace kivo
