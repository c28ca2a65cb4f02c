#pragma once

#include "core/async/Scheduler.h"
#include "core/kit/ContainerLink.h"
#include "core/window/WindowLayout.h"
#include "features/auth/domain/AuthState.h"

#include <QObject>

#include <optional>

namespace kivo {

// The desktop window layout of a session state; nothing where the window is left alone.
std::optional<WindowLayout> layoutFor(const AuthState &state, bool desktop);

// The root view's session listener: on every change of the session it puts the window into the
// layout of the new state, and when a check could not reach the service it either retries every
// 20 seconds without touching the window (a background start) or shows the failure in the compact
// window. A pending retry is dropped as soon as the session moves on.
class SessionListener : public QObject
{
public:
    static constexpr std::chrono::seconds retryDelay { 20 };

    SessionListener(ProviderContainer &container, QObject *parent = nullptr);

private:
    void changed(const AuthState &previous, const AuthState &next);
    void apply(WindowLayout layout);

    ContainerLink m_link;
    TimerHandle m_retry;
};

} // namespace kivo
