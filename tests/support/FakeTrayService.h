/*
 * Counts tray starts and stops in memory and holds the actions between them for a test to use.
 */
#pragma once

#include "core/platform/TrayService.h"

#include <optional>

namespace kivo::test {

// Keeps the actions it was started with.
class FakeTrayService final : public TrayService
{
public:
    void start(TrayActions a) override
    {
        ++starts;
        // A second start without a stop between is counted but keeps the first actions.
        if (!actions)
            actions = std::move(a);
    }
    void stop() override
    {
        ++stops;
        actions.reset();
    }
    std::optional<TrayActions> actions;
    int starts = 0;
    int stops = 0;
};

} // namespace kivo::test
