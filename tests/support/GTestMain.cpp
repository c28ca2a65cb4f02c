#include "QtTestEnvironment.h"

#include <QThreadPool>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    kivo::test::ensureApplication();
    const int result = RUN_ALL_TESTS();
    // Work still on the pool (pictures decoded ahead) ends before the program's statics go.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
