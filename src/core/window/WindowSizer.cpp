#include "core/window/WindowSizer.h"

#include "core/window/FloatingWindow.h"
#include "core/window/RunnerChannel.h"

#include <algorithm>

namespace kivo {

DesktopWindowSizer::DesktopWindowSizer(std::shared_ptr<NativeWindowService> windows)
    : m_windows(std::move(windows))
{ }

QCoro::Task<> DesktopWindowSizer::apply(WindowLayout layout)
{
    NativeWindow *window = m_windows->currentWindow();
    if (!window)
        co_return;
    m_applied = layout;
    const QSize size = layoutSize(layout);
    if (layoutFloating(layout)) {
        FloatingWindow::dockBottomRight(*m_windows, size);
        window->show();
        window->focus();
        co_return;
    }
    RunnerChannel::setBare(false);
    {
        // One re-creation of the native window at most, already at its new size and place.
        const FlagBatch batch(*window);
        window->setFrameless(layout == WindowLayout::workspace);
        window->setShadow(true);
        window->setAlwaysOnTop(false);
        window->setShownInTaskbar(true);
        QSize capped = size;
        const auto displays = m_windows->displays();
        if (!displays.empty()) {
            const QSize logical = displays.front().logicalSize();
            // 95 % in whole numbers: 0.95 * 720 in floating point falls just short of 684.
            capped = QSize(std::min(size.width(), logical.width() * 95 / 100),
                std::min(size.height(), logical.height() * 95 / 100));
        }
        window->setSize(capped);
        window->center();
    }
    // Once at its size: a minimum above it would grow the window on the way.
    const std::optional<QSize> minimum = layoutUserMinimum(layout);
    window->setUserResizable(minimum ? std::optional<QSize>(minimum->boundedTo(window->bounds().size())) : std::nullopt);
    window->show();
}

QCoro::Task<> DesktopWindowSizer::show()
{
    NativeWindow *window = m_windows->currentWindow();
    if (!window)
        co_return;
    // A hidden window may never have had bounds of ours (a start at login): it gets its layout's.
    if (!window->isVisible())
        co_await apply(m_applied.value_or(WindowLayout::compact));
    if (NativeWindow *shown = m_windows->currentWindow()) {
        shown->show();
        shown->focus();
    }
}

const Provider<std::shared_ptr<WindowSizer>> windowSizerProvider(
    Keep::Kept, "windowSizerProvider", [](Ref &ref) -> std::shared_ptr<WindowSizer> {
        return std::make_shared<DesktopWindowSizer>(ref.watch(nativeWindowServiceProvider));
    });

} // namespace kivo
