#pragma once

#include "core/platform/PresenceProbe.h"

#include <QByteArray>
#include <QDateTime>

#include <chrono>
#include <functional>
#include <optional>

namespace kivo {

// Windows: the shell's notification state, busy for "busy", "full-screen Direct3D" and
// "presentation mode". Elsewhere: busy while the session bus's notification service says it holds
// notifications back (asked with a 150 ms limit), or, on X11, while the active window is full screen
// and not one of ours. The answer is kept for 2 seconds of the scheduler's clock, so a burst of
// notices asks once.
class DesktopPresenceProbe final : public PresenceProbe
{
public:
    struct Options
    {
        // The X display to look at; empty: $DISPLAY. No X look-up at all when false.
        bool lookAtX11 = true;
        QByteArray display;
        // Whether an X window is one of this application's; default: any of our top-level windows.
        std::function<bool(quint32 window)> isOurs;
        std::chrono::milliseconds busTimeout { 150 };
    };
    DesktopPresenceProbe();
    explicit DesktopPresenceProbe(Options options);
    ~DesktopPresenceProbe() override;

    bool isBusy() override;

    // The parts, uncached (for tests).
    bool notificationsInhibited() const;
    bool foreignFullScreen();

private:
    struct X11;
    bool query();

    Options m_options;
    std::unique_ptr<X11> m_x11;
    std::optional<QDateTime> m_askedAt;
    bool m_busy = false;
};

} // namespace kivo
