#pragma once

#include "core/platform/LaunchService.h"

namespace kivo::test {

// A start-at-login entry in memory; unsupported reads false and ignores writes.
class FakeLaunchService final : public LaunchService
{
public:
    bool isEnabled() override
    {
        ++reads;
        return supported && enabled;
    }
    void setEnabled(bool on) override
    {
        ++writes;
        if (supported)
            enabled = on;
    }
    bool supported = true;
    bool enabled = false;
    int reads = 0;
    int writes = 0;
};

} // namespace kivo::test
