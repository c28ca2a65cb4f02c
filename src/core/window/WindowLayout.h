#pragma once

#include <QSize>
#include <QString>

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

} // namespace kivo
