#pragma once

#include "core/platform/LaunchService.h"

namespace kivo::test {

// A start-at-login entry in memory; unsupported reads false and ignores writes; failWrites makes
// every change fail, as on a full disk.
class FakeLaunchService final : public LaunchService
{
public:
    bool isEnabled() override
    {
        ++reads;
        return supported && enabled;
    }
    bool setEnabled(bool on) override
    {
        ++writes;
        if (!supported)
            return true;
        if (failWrites)
            return false;
        enabled = on;
        return true;
    }
    bool supported = true;
    bool failWrites = false;
    bool enabled = false;
    int reads = 0;
    int writes = 0;
};

} // namespace kivo::test
