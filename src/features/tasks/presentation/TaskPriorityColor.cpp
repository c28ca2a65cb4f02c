/*
 * Maps a priority to the context widget's palette, except that low takes one of two fixed greens
 * by the background's lightness, and an unlisted value gets the text colour.
 */
#include "features/tasks/presentation/TaskPriorityColor.h"

#include "core/theme/AppPalette.h"

namespace kivo {

QColor colorIn(TaskPriority priority, const QWidget *context)
{
    const AppPalette palette = AppPalette::of(context);
    switch (priority) {
    case TaskPriority::low:
        return palette.background.lightnessF() < 0.5 ? QColor(0xFF6EE7B7u) : QColor(0xFF047857u);
    case TaskPriority::medium:
        return palette.warning;
    case TaskPriority::high:
        return palette.danger;
    }
    return palette.text;
}

} // namespace kivo
