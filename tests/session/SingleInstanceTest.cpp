#include "SessionFixture.h"

#include "core/async/ManualScheduler.h"
#include "core/platform/SingleInstance.h"

#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

// Connections to the running client that it has already taken in, none of which sends its message.
struct SilentCallers
{
    std::vector<std::unique_ptr<QLocalSocket>> sockets;

    SilentCallers(const QString &server, int count)
    {
        for (int i = 0; i < count; ++i) {
            sockets.push_back(std::make_unique<QLocalSocket>());
            sockets.back()->connectToServer(server);
        }
        test::spinUntil([&] {
            return std::none_of(sockets.begin(), sockets.end(),
                [](const auto &s) { return s->state() == QLocalSocket::ConnectingState; });
        });
    }
    int connected() const
    {
        return int(std::count_if(sockets.begin(), sockets.end(),
            [](const auto &s) { return s->state() == QLocalSocket::ConnectedState; }));
    }
};

// A running first instance on manual time, counting the launches it hears.
class HeldConnectionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(first.acquire());
        first.onOpen([this] { ++opened; });
    }

    ManualScheduler clock;
    ScopedScheduler scoped { clock };
    QTemporaryDir dir;
    const QString lock = dir.path() + "/runner.lock", socket = dir.path() + "/runner.sock";
    int opened = 0;
    SingleInstance first { lock, socket };
};

TEST_F(HeldConnectionsTest, SilentConnectionsAreClosedAfterTheTimeLimit)
{

    SilentCallers silent(socket, SingleInstance::maxWaiting - 2);
    ASSERT_EQ(silent.connected(), SingleInstance::maxWaiting - 2);
    // Half a message is not one.
    silent.sockets.front()->write("op");
    QLocalSocket late;
    late.connectToServer(socket);
    ASSERT_TRUE(test::spinUntil([&] { return late.state() == QLocalSocket::ConnectedState; }));
    // Connections are taken in order: once a later launch is heard, the ones before it are held.
    SingleInstance second(lock, socket);
    ASSERT_TRUE(test::settle(second.sendOpen()));
    ASSERT_TRUE(test::spinUntil([&] { return opened == 1; }));

    // One that writes just before its limit is heard.
    clock.advance(SingleInstance::messageTimeLimit - std::chrono::milliseconds(1));
    late.write(SingleInstance::openMessage);
    ASSERT_TRUE(test::spinUntil([&] { return opened == 2; }));
    EXPECT_EQ(silent.connected(), SingleInstance::maxWaiting - 2) << "closed before the limit";

    clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(test::spinUntil([&] { return silent.connected() == 0; }, 5000))
        << silent.connected() << " silent connections still open";
    EXPECT_EQ(opened, 2);
}

TEST_F(HeldConnectionsTest, AFloodOfConnectionsIsCappedAndALaunchIsStillHeard)
{

    SilentCallers flood(socket, 100);
    SingleInstance second(lock, socket);
    ASSERT_TRUE(test::settle(second.sendOpen()));
    ASSERT_TRUE(test::spinUntil([&] { return opened == 1; }));
    EXPECT_TRUE(test::spinUntil([&] { return flood.connected() <= SingleInstance::maxWaiting; }, 5000))
        << flood.connected() << " connections held";
}

TEST(SingleInstanceTest, NobodyListeningMeansTheMessageIsNotDelivered)
{
    QTemporaryDir dir;
    SingleInstance lonely(dir.path() + "/runner.lock", dir.path() + "/runner.sock");
    EXPECT_FALSE(test::settle(lonely.sendOpen(500)));
}

} // namespace
} // namespace kivo
