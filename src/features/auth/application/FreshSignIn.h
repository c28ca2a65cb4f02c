#pragma once

#include "core/state/ProviderContainer.h"

#include <memory>

namespace kivo {

// Raised when the user has just signed in interactively on the desktop; the assistant consumes it
// once when it starts.
class FreshSignIn
{
public:
    bool value() const { return m_value; }
    void set(bool value) { m_value = value; }
    // The flag, lowered.
    bool consume() { return std::exchange(m_value, false); }

private:
    bool m_value = false;
};

extern const Provider<std::shared_ptr<FreshSignIn>> freshSignInProvider;

} // namespace kivo
