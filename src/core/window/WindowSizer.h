#pragma once

#include "core/platform/NativeWindow.h"
#include "core/state/ProviderContainer.h"
#include "core/window/WindowLayout.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace kivo {

// Puts the native window into a layout.
class WindowSizer
{
public:
    virtual ~WindowSizer() = default;
    virtual QCoro::Task<> apply(WindowLayout layout) = 0;
    // Shows the window to a user who asked for it (a second launch, "open"), raised and focused,
    // at the bounds of the layout it was last put into; before any layout, in the compact one.
    virtual QCoro::Task<> show() = 0;
};

// Floating layouts dock at the bottom right, shown and focused; framed layouts get their frame
// back, capped at 95 % of the first display and centred, shown without taking the focus.
class DesktopWindowSizer final : public WindowSizer
{
public:
    explicit DesktopWindowSizer(std::shared_ptr<NativeWindowService> windows);
    QCoro::Task<> apply(WindowLayout layout) override;
    QCoro::Task<> show() override;
    // The layout last applied to a window, if any.
    std::optional<WindowLayout> appliedLayout() const { return m_applied; }

private:
    std::shared_ptr<NativeWindowService> m_windows;
    std::optional<WindowLayout> m_applied;
};

// The one sizer, kept for the whole run.
extern const Provider<std::shared_ptr<WindowSizer>> windowSizerProvider;

} // namespace kivo
