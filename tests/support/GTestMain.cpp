#include "QtTestEnvironment.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    kivo::test::ensureApplication();
    return RUN_ALL_TESTS();
}
