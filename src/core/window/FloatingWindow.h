#pragma once

#include "core/platform/NativeWindow.h"

#include <QSize>

namespace kivo {

class FloatingWindow
{
public:
    // Makes the current window a bare floating window of the given size (not capped), 8 logical
    // pixels in from the right and bottom edges of the primary display's work area. It neither
    // shows the window nor gives it the focus. Without a window or a primary display: nothing.
    static void dockBottomRight(NativeWindowService &windows, QSize size, bool alwaysOnTop = true);
};

} // namespace kivo
