#pragma once

#include "core/platform/PresenceProbe.h"

namespace kivo::test {

// Busy or free as the test says; counts the questions.
class FakePresenceProbe final : public PresenceProbe
{
public:
    bool isBusy() override
    {
        ++asked;
        return busy;
    }
    bool busy = false;
    int asked = 0;
};

} // namespace kivo::test
