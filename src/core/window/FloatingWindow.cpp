/*
 * Tells the runner that the window is bare, then strips the window of its frame, shadow and
 * taskbar entry and places it in the corner of the work area.
 */
#include "core/window/FloatingWindow.h"

#include "core/window/RunnerChannel.h"

namespace kivo {

void FloatingWindow::dockBottomRight(NativeWindowService &windows, QSize size, bool alwaysOnTop)
{
    NativeWindow *window = windows.currentWindow();
    const std::optional<DisplayInfo> display = windows.primaryDisplay();
    if (!window || !display)
        return;
    RunnerChannel::setBare(true);
    window->setUserResizable(std::nullopt);
    // One re-creation of the native window at most, already at its place.
    const FlagBatch batch(*window);
    window->setFrameless(true);
    window->setShadow(false);
    window->setAlwaysOnTop(alwaysOnTop);
    window->setShownInTaskbar(false);
    window->setBackgroundColor(QColor(0, 0, 0, 0));
    const QRect area = display->workArea;
    // QRect::right() is one less than left + width, hence the sums. A 480 wide window in a 1920
    // wide area at 0 gets x = 1920 - 480 - 8 = 1432.
    window->setBounds(QRect(area.left() + area.width() - size.width() - 8,
        area.top() + area.height() - size.height() - 8, size.width(), size.height()));
}

} // namespace kivo
