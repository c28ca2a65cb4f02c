#include "SessionFixture.h"

#include "core/platform/SingleInstance.h"

#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kivo {
namespace {

TEST(SingleInstanceTest, ASecondLaunchAsksTheFirstToOpen)
{
    QTemporaryDir dir;
    const QString lock = dir.path() + "/runner.lock", socket = dir.path() + "/runner.sock";
    int opened = 0;
    auto first = std::make_unique<SingleInstance>(lock, socket);
    ASSERT_TRUE(first->acquire());
    first->onOpen([&] { ++opened; });

    SingleInstance second(lock, socket);
    EXPECT_FALSE(second.acquire());
    EXPECT_TRUE(test::settle(second.sendOpen()));
    ASSERT_TRUE(test::spinUntil([&] { return opened == 1; }));

    // Anything but the one message is not understood.
    QLocalSocket stranger;
    stranger.connectToServer(socket);
    ASSERT_TRUE(test::spinUntil([&] { return stranger.state() == QLocalSocket::ConnectedState; }));
    stranger.write("quit\n");
    test::spinUntil([&] { return stranger.state() == QLocalSocket::UnconnectedState; }, 1000);
    EXPECT_EQ(opened, 1);

    // Once the first is gone the next launch runs.
    first.reset();
    SingleInstance third(lock, socket);
    EXPECT_TRUE(third.acquire());
}

TEST(SingleInstanceTest, NobodyListeningMeansTheMessageIsNotDelivered)
{
    QTemporaryDir dir;
    SingleInstance lonely(dir.path() + "/runner.lock", dir.path() + "/runner.sock");
    EXPECT_FALSE(test::settle(lonely.sendOpen(500)));
}

} // namespace
} // namespace kivo
