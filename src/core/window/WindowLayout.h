#pragma once

#include <QSize>
#include <QString>

#include <optional>

namespace kivo {

// The desktop window's layouts, in index order.
enum class WindowLayout {
    compact, // framed narrow window
    workspace, // the shell's full window, frameless
    islandLogin, // the sign-in island
    islandForm, // the sign-in island while one of its dialogs is open
};

// Logical pixels.
QSize layoutSize(WindowLayout layout);
// A bare floating window docked at the bottom right, rather than a framed one.
bool layoutFloating(WindowLayout layout);
QString layoutName(WindowLayout layout);
// The smallest the user may make the window of a layout by its edges, the phone shell at its
// narrowest for workspace; nothing for the layouts that keep their size.
std::optional<QSize> layoutUserMinimum(WindowLayout layout);

} // namespace kivo
