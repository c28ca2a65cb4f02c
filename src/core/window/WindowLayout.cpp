/*
 * Fixed tables that give each window layout its size, floating flag, user minimum and name; a new
 * layout needs a look at all four functions.
 */
#include "core/window/WindowLayout.h"

namespace kivo {

QSize layoutSize(WindowLayout layout)
{
    switch (layout) {
    case WindowLayout::compact:
        return QSize(460, 740);
    case WindowLayout::workspace:
        return QSize(1200, 800);
    case WindowLayout::islandLogin:
        return QSize(480, 372);
    case WindowLayout::islandForm:
        return QSize(560, 700);
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new layout has no case.
    return QSize();
}

bool layoutFloating(WindowLayout layout)
{
    return layout == WindowLayout::islandLogin || layout == WindowLayout::islandForm;
}

std::optional<QSize> layoutUserMinimum(WindowLayout layout)
{
    if (layout == WindowLayout::workspace)
        return QSize(360, 560);
    return std::nullopt;
}

QString layoutName(WindowLayout layout)
{
    switch (layout) {
    case WindowLayout::compact:
        return QStringLiteral("compact");
    case WindowLayout::workspace:
        return QStringLiteral("workspace");
    case WindowLayout::islandLogin:
        return QStringLiteral("islandLogin");
    case WindowLayout::islandForm:
        return QStringLiteral("islandForm");
    }
    return QString();
}

} // namespace kivo
