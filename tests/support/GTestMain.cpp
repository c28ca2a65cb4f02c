#include "QtTestEnvironment.h"

#include <QThreadPool>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    kivo::test::ensureApplication();
    const int result = RUN_ALL_TESTS();
    // Work still on the pool (pictures decoded ahead) ends before the program's statics go.
    QThreadPool::globalInstance()->waitForDone();
    // The application is never deleted, so a request a test left open keeps Qt's network thread
    // connecting while exit() tears the libraries down under it (a crash after every test passed).
    // The results are in: flush them and end without tearing anything down.
    std::fflush(nullptr);
    std::_Exit(result);
}
