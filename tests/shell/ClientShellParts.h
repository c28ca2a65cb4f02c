#pragma once

// The shell's counters and pulls, installed as the client installs them at start-up, for the test
// programs that show the signed-in frame (they link kivo_app).

#include "app/ItemCounts.h"
#include "app/ItemReloads.h"

#include <gtest/gtest.h>

namespace kivo::test {

class ClientShellParts : public ::testing::Environment
{
public:
    void SetUp() override
    {
        installItemCounts();
        installItemReloads();
    }
};

inline const ::testing::Environment *const clientShellParts
    = ::testing::AddGlobalTestEnvironment(new ClientShellParts);

} // namespace kivo::test
