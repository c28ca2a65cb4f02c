#pragma once

#include "core/theme/AppGlow.h"

#include <QGraphicsEffect>
#include <QMarginsF>

namespace kivo {

// Casts box shadows under a widget's rounded shape, beyond the widget's own rectangle (into its
// parent), then draws the widget itself unchanged.
class GlowEffect : public QGraphicsEffect
{
    Q_OBJECT
public:
    explicit GlowEffect(QObject *parent = nullptr);

    void setShadows(const QList<BoxShadow> &shadows);
    const QList<BoxShadow> &shadows() const { return m_shadows; }
    void setCornerRadius(qreal radius);
    // The shape is the widget's rectangle less these margins.
    void setShapeMargins(const QMarginsF &margins);
    // 0 hides the shadows, 1 shows them fully (for fades).
    void setStrength(qreal strength);
    qreal strength() const { return m_strength; }
    // Scales the widget and its shadows about the centre (hover lifts), drawing past its edges.
    void setScale(qreal scale);
    qreal scale() const { return m_scale; }
    // A ring around the shape, gap pixels off it (a focus ring); an invalid colour draws none.
    void setRing(const QColor &color, qreal width = 2, qreal gap = 2);
    QColor ring() const { return m_ring; }

    QRectF boundingRectFor(const QRectF &sourceRect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    QList<BoxShadow> m_shadows;
    qreal m_radius = 0;
    QMarginsF m_margins;
    qreal m_strength = 1;
    qreal m_scale = 1;
    QColor m_ring;
    qreal m_ringWidth = 2;
    qreal m_ringGap = 2;
};

} // namespace kivo
