// A huge answer never takes the memory its size asks for: the process's resident size stays far
// below the body, whether the length is declared or not.
#include "NetworkTesting.h"

#include "core/async/ManualScheduler.h"

#include <QFile>

using namespace kivo;
using namespace kivo::test;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// A value in kB from /proc/self/status ("VmRSS", "VmHWM").
qint64 statusKb(const QByteArray &key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Starts a new peak of the resident size where the system allows it.
bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

TEST(AnswerMemory, AHugeAnswerIsNotHeld)
{
    if (statusKb("VmHWM") < 0)
        GTEST_SKIP() << "no /proc/self/status here";
    const qint64 body = qint64(256) * 1024 * 1024;
    const QByteArray chunk = QByteArray("1,").repeated(32 * 1024);
    const QByteArray chunked = QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    const struct
    {
        const char *name;
        FakeResponse response;
    } cases[] = {
        { "declared length",
            FakeResponse::streamed(
                "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body + 1) + "\r\n\r\n[", chunk, body) },
        { "chunked",
            FakeResponse::streamed("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\n[\r\n", chunked, body) },
        { "until the connection closes", FakeResponse::streamed("HTTP/1.1 200 OK\r\n\r\n[", chunk, body) },
    };
    ManualScheduler scheduler;
    ScopedScheduler installed(scheduler);
    auto http = std::make_shared<QNetworkAccessManager>();
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        FakeHttpServer server;
        ApiClient client(http, server.baseUrl());
        // A first exchange warms the transport up, so its own buffers are not counted.
        server.enqueue(FakeResponse::json(200, "1"));
        (void)awaitOrThrow(client.get("/warm"));
        const bool peakReset = resetPeak();
        const qint64 before = peakReset ? statusKb("VmRSS") : statusKb("VmHWM");
        server.enqueue(tc.response);
        EXPECT_EQ(codeOf(failureOf(client.get("/huge"))), "server_unavailable");
        const qint64 grownMb = (statusKb("VmHWM") - before) / 1024;
        // The cap itself (16 MB, held once while reading) and the transport's buffers; never the body.
        // The sanitizers' allocator keeps freed blocks for a while, so it gets more room.
        EXPECT_LT(grownMb, sanitized ? 128 : 64) << "the resident size grew by " << grownMb << " MB for a body of "
                               << body / (1024 * 1024) << " MB";
        EXPECT_LT(server.streamedBytes(), body / 4);
    }
}

} // namespace
