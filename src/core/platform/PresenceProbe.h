#pragma once

#include "core/state/ProviderContainer.h"

#include <memory>

namespace kivo {

// Whether the user must not be disturbed now (a full-screen game or presentation, notifications
// held back by the desktop). Any failure to tell counts as free.
class PresenceProbe
{
public:
    virtual ~PresenceProbe() = default;
    virtual bool isBusy() = 0;
};

// Kept for the run; the desktop probe.
extern const Provider<std::shared_ptr<PresenceProbe>> presenceProbeProvider;

} // namespace kivo
