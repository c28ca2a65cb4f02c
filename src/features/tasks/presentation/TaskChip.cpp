/*
 * Shows one coloured chip as a widget of its own, taking both size and painting from
 * TaskTileDelegate so that it cannot differ from the chips in the list.
 */
#include "features/tasks/presentation/TaskChip.h"

#include "core/theme/TextStyles.h"
#include "features/tasks/presentation/TaskTileDelegate.h"

#include <QPainter>

#include <cmath>

namespace kivo {

TaskChip::TaskChip(const QString &text, const QColor &color, QWidget *parent)
    : QWidget(parent), m_text(text), m_color(color)
{
    setFont(textStyle(TextStyle::labelSmall));
    setAccessibleName(text);
}

QSize TaskChip::sizeHint() const
{
    const QSizeF s = TaskTileDelegate::chipSize(m_text, font());
    // Rounded up to whole pixels, since rounding down could clip the chip: 41.2 by 17.5 becomes 42
    // by 18.
    return { int(std::ceil(s.width())), int(std::ceil(s.height())) };
}

void TaskChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    TaskTileDelegate::paintChip(p, QRectF(rect()), { m_text, m_color }, font());
}

} // namespace kivo
