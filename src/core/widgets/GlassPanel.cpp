/*
 * Lays one child out in a padded box and paints the card behind it, looking the palette up at each
 * paint rather than storing its colours.
 */
#include "core/widgets/GlassPanel.h"

#include "core/theme/AppPalette.h"
#include "core/theme/GlowCaster.h"

#include <QPainter>
#include <QVBoxLayout>

namespace kivo {

GlassPanel::GlassPanel(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child)
{
    GlowCaster::markSurface(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(child);
}

void GlassPanel::paintEvent(QPaintEvent *)
{
    const AppPalette c = AppPalette::of(this);
    QColor fill = c.surface;
    fill.setAlphaF(0.86f);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.border, 1));
    p.setBrush(fill);
    // The half-pixel inset puts the 1-pixel border on whole pixels, inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
}

} // namespace kivo
