#include "NetworkTesting.h"

#include <QTcpServer>
#include <QTcpSocket>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// The fake server answers requests on one connection in order, also when the first is delayed
// and the bytes arrive in pieces.
TEST(FakeHttpServer, AnswersOneConnectionInOrder)
{
    FakeHttpServer server;
    server.on("GET", "/slow", FakeResponse::text(200, "first").after(50ms));
    server.on("POST", "/items/*", [](const RecordedRequest &r) { return FakeResponse::json(201, r.body); });

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(spinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    socket.write("GET /slow?x=1 HTTP/1.1\r\nHost: a\r\nX-Mixed-Case: Yes\r\n\r\nPOST /items/7 "
                 "HTTP/1.1\r\nHost: a\r\n");
    drainEvents();
    socket.write("Content-Length: 7\r\n\r\n{\"a\":");
    drainEvents();
    socket.write("1}");
    QByteArray received;
    ASSERT_TRUE(spinUntil([&] {
        received += socket.readAll();
        return received.contains("{\"a\":1}");
    }));
    EXPECT_LT(received.indexOf("first"), received.indexOf("201 Created"));
    ASSERT_EQ(server.requestCount(), 2);
    EXPECT_EQ(server.requests()[0].target, "/slow?x=1");
    EXPECT_EQ(server.requests()[0].path(), "/slow");
    EXPECT_EQ(server.requests()[0].headers[1], (QPair<QByteArray, QByteArray>("X-Mixed-Case", "Yes")));
    EXPECT_EQ(server.requests()[1].body, "{\"a\":1}");
    EXPECT_EQ(server.requestsTo("POST", "/items/7").size(), 1u);
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST(FakeHttpServer, QueueComesFirstThenNewestRouteThenFallback)
{
    FakeHttpServer server;
    server.on("*", "/a*", FakeResponse::json(200, "1"));
    server.on("GET", "/a/b", FakeResponse::json(200, "2"));
    server.enqueue(FakeResponse::json(200, "0"));
    ApiClient client(std::make_shared<QNetworkAccessManager>(), server.baseUrl());
    EXPECT_EQ(awaitOrThrow(client.get("/a/b")), Json(0));
    EXPECT_EQ(awaitOrThrow(client.get("/a/b")), Json(2));
    EXPECT_EQ(awaitOrThrow(client.post("/a/b")), Json(1));
    EXPECT_EQ(codeOf(failureOf(client.get("/other"))), "not_found");
}

// A closed server's port is refused, and stays so while the server lives: another server (a test
// running beside this one) can neither listen there nor be picked for it when it asks for any port.
TEST(FakeHttpServer, AClosedServerKeepsItsPortRefused)
{
    FakeHttpServer server;
    const quint16 port = server.port();
    QTcpSocket before;
    before.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(before.waitForConnected(5000));
    server.close();

    QTcpServer other;
    EXPECT_FALSE(other.listen(QHostAddress::LocalHost, port));
    std::vector<std::unique_ptr<QTcpServer>> many(200);
    for (auto &s : many) {
        s = std::make_unique<QTcpServer>();
        ASSERT_TRUE(s->listen(QHostAddress::LocalHost, 0));
        EXPECT_NE(s->serverPort(), port);
    }
    QTcpSocket after;
    after.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_FALSE(after.waitForConnected(5000));
    EXPECT_EQ(after.error(), QAbstractSocket::ConnectionRefusedError);
}

} // namespace
