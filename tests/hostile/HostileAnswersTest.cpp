// What a hostile service can send the HTTP client: answers nested too deep, too large, broken
// compressed bodies, no status, absurd waits; and the streaming download.
#include "NetworkTesting.h"

#include "core/async/ManualScheduler.h"

#include <QBuffer>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// Runs the HTTP client against a scripted local server and checks that a damaged, oversized or
// stalled answer ends in a known failure code instead of a success or a hang. A case puts an
// answer on the server, starts a client coroutine and turns its end into something comparable:
// outcomeOf gives a string for JSON calls, failureOf gives an optional failure for the rest. The
// server and client come from the fixture and are shared by the cases of a test, so answers must
// be placed before the call that takes them. Tests about stalls or time install a manual scheduler
// first, so that time-outs fire only when the test moves the clock.
QByteArray nestedLists(int levels)
{
    return QByteArray("[").repeated(levels) + QByteArray("]").repeated(levels);
}

using JsonCall = std::function<QCoro::Task<ApiClient::Result>(const ApiClient &)>;

// The calls are held as functions of the client, so one table of answers can be run through all
// six verbs. The list is built on first use and returned by reference to a static, which keeps the
// names and functions valid for as long as a loop uses them.
const std::vector<std::pair<const char *, JsonCall>> &jsonOperations()
{
    static const std::vector<std::pair<const char *, JsonCall>> operations = {
        { "get", [](const ApiClient &c) { return c.get("/r", QStringLiteral("tok")); } },
        { "post", [](const ApiClient &c) { return c.post("/r"); } },
        { "put", [](const ApiClient &c) { return c.put("/r", Json::object()); } },
        { "patch", [](const ApiClient &c) { return c.patch("/r", Json::object()); } },
        { "del", [](const ApiClient &c) { return c.del("/r"); } },
        { "upload", [](const ApiClient &c) { return c.upload("/r", "x", "a.txt", "t"); } },
    };
    return operations;
}

// The answer of one JSON call: its failure code, or "ok".
std::string outcomeOf(QCoro::Task<ApiClient::Result> task)
{
    // Only ApiFailure is turned into a string. Another exception passes through and fails the
    // test, so a wrong kind of error is not mistaken for an expected outcome.
    try {
        (void)awaitOrThrow(std::move(task));
    } catch (const ApiFailure &f) {
        // Only the server_unavailable code has a fixed text to hold to. For other codes the
        // message is compared with itself, which leaves it unchecked here.
        EXPECT_EQ(f.message(), f.code() == ApiFailure::serverUnavailableCode ? serverUnavailableMessage
                                                                                : f.message());
        return f.code().toStdString();
    }
    return "ok";
}

class Hostile : public ClientTest
{ };

// --- Nesting --------------------------------------------------------------------------------------

TEST_F(Hostile, NestingBeyondTheLimitIsAnUnreadableAnswer)
{
    // The cases stand on both sides of the limit, and an enclosing object counts as a level. An
    // object around nestedLists(cap) is cap + 1 deep and refused, while one around nestedLists(cap
    // - 1) is exactly at the limit. The key holding the lists is one the client has no use for,
    // which shows that the limit covers the whole text and not just the parts that are read.
    const int cap = maxJsonDepth;
    // A well-formed error whose code is x, left open so that a case can append the nested value
    // and the closing brace. If the body is accepted the outcome is x; if it is too deep, the 404
    // falls back to invalid_data and the code inside is lost.
    const QByteArray inKey = "{\"detail\":{\"code\":\"x\",\"message\":\"y\"},\"more\":";
    const struct
    {
        const char *name;
        FakeResponse response;
        std::string outcome;
    } cases[] = {
        { "success at the limit", FakeResponse::json(200, nestedLists(cap)), "ok" },
        { "success one over", FakeResponse::json(200, nestedLists(cap + 1)), "server_unavailable" },
        { "success, an unread key one over",
            FakeResponse::json(200, "{\"id\":1,\"x\":" + nestedLists(cap) + "}"), "server_unavailable" },
        { "success, 100,000 levels", FakeResponse::json(200, nestedLists(100000)), "server_unavailable" },
        { "error body at the limit", FakeResponse::json(404, inKey + nestedLists(cap - 1) + "}"), "x" },
        { "error body, an unread key one over", FakeResponse::json(404, inKey + nestedLists(cap) + "}"),
            "invalid_data" },
        { "server error, 100,000 levels", FakeResponse::json(500, nestedLists(100000)),
            "server_unavailable" },
    };
    for (const auto &[opName, op] : jsonOperations()) {
        for (const auto &tc : cases) {
            SCOPED_TRACE(std::string(opName) + ": " + tc.name);
            // One answer is queued for one call, so the two must stay paired: six operations times
            // seven cases make 42 requests. An answer left over would be given to the next case.
            server.enqueue(tc.response);
            EXPECT_EQ(outcomeOf(op(client)), tc.outcome);
        }
    }
}

// --- Size -----------------------------------------------------------------------------------------

constexpr qint64 sizeCap = qint64(16) * 1024 * 1024;

// A JSON string of exactly bytes bytes.
QByteArray jsonTextOf(qint64 bytes)
{
    // The two quotes are part of the count, so bytes must be at least 2. For 16,777,216 bytes the
    // text holds 16,777,214 letters between the quotes.
    return '"' + QByteArray(bytes - 2, 'a') + '"';
}

TEST_F(Hostile, AnAnswerOverSixteenMegabytesIsAbandoned)
{
    // The limit is inclusive: 16,777,216 bytes are read and one more is refused. Both texts are
    // valid JSON, so size alone can explain the different outcomes.
    const QByteArray atCap = jsonTextOf(sizeCap);
    const QByteArray overCap = jsonTextOf(sizeCap + 1);
    const struct
    {
        const char *name;
        FakeResponse response;
        std::string outcome;
    } cases[] = {
        { "at the limit by length", FakeResponse::json(200, atCap), "ok" },
        { "one over by length", FakeResponse::json(200, overCap), "server_unavailable" },
        { "at the limit, no length", FakeResponse::rawBytes("HTTP/1.1 200 OK\r\n\r\n" + atCap), "ok" },
        { "one over, no length", FakeResponse::rawBytes("HTTP/1.1 200 OK\r\n\r\n" + overCap),
            "server_unavailable" },
        { "an error body one over", FakeResponse::json(404, overCap), "server_unavailable" },
        { "a length over the limit, little sent",
            FakeResponse::rawBytes("HTTP/1.1 200 OK\r\nContent-Length: 1000000000\r\n\r\n[1,", false),
            "server_unavailable" },
    };
    // No wall clock: the answers that stall would only end by the (never moved) time-out.
    ManualScheduler scheduler;
    // Installed before the first request, so that the time-outs of these calls are counted by the
    // manual clock. A client that waited for the rest of a stalled answer would then hang here
    // instead of passing late through its time-out.
    ScopedScheduler installed(scheduler);
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        server.enqueue(tc.response);
        const std::string outcome = outcomeOf(client.get("/big"));
        EXPECT_EQ(outcome, tc.outcome);
    }
}

// Checks how much was taken and not just how the call ended: a client that read the whole answer
// and then refused it would give the same code. The body is 640 MiB, and less than 48 MiB of it
// may leave the server.
TEST_F(Hostile, AnAnswerOverTheLimitIsLeftUnread)
{
    // Far more than the limit, sent as fast as the client reads: declared, chunked and plain.
    const qint64 total = 40 * sizeCap;
    // 65,536 bytes of list items, which continue the opening bracket sent with the headers. That
    // bracket is also why the declared length is total + 1.
    const QByteArray chunk = QByteArray("1,").repeated(32 * 1024);
    // Chunked transfer coding puts the size in hexadecimal before the data, so this piece starts
    // with 10000 for 65,536 bytes and ends with its own line break. Repeating the piece therefore
    // gives a valid chunked stream.
    const QByteArray chunked = QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    const struct
    {
        const char *name;
        FakeResponse response;
    } cases[] = {
        { "declared length", FakeResponse::streamed(
                                 "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(total + 1) + "\r\n\r\n[",
                                 chunk, total) },
        { "chunked", FakeResponse::streamed(
                         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\n[\r\n", chunked, total) },
        { "until the connection closes", FakeResponse::streamed("HTTP/1.1 200 OK\r\n\r\n[", chunk, total) },
    };
    ManualScheduler scheduler;
    ScopedScheduler installed(scheduler);
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        // A server for each case starts its byte count at zero. It is declared before the client,
        // so the client is destroyed first.
        FakeHttpServer big;
        ApiClient c(http, big.baseUrl());
        big.enqueue(tc.response);
        EXPECT_EQ(outcomeOf(c.get("/big")), "server_unavailable");
        // Lets pending socket events run before the count is read, so that it includes what the
        // server still sends after the call has ended.
        drainEvents();
        // What the client took, plus what the sockets hold between the two ends.
        EXPECT_LT(big.streamedBytes(), 3 * sizeCap);
    }
}

// --- Broken bodies and no status ------------------------------------------------------------------

TEST_F(Hostile, ABrokenBodyOrNoStatusIsNeverASuccess)
{
    // The length of 10 is given because the header contains zero bytes. Without it the text would
    // end at the first of them, after three bytes.
    const auto gzip = [](int status) {
        // A gzip header, then bytes that do not inflate.
        return FakeResponse::json(status, QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + "not deflate data")
            .withHeader("Content-Encoding", "gzip");
    };
    const struct
    {
        const char *name;
        FakeResponse response;
    } cases[] = {
        { "corrupt gzip, 200", gzip(200) },
        { "corrupt gzip, 201", gzip(201) },
        { "corrupt deflate", FakeResponse::json(200, "garbage").withHeader("Content-Encoding", "deflate") },
        { "status 0", FakeResponse::rawBytes("HTTP/1.1 000 Nada\r\nContent-Length: 2\r\n\r\n{}") },
        { "status 0 without a body", FakeResponse::rawBytes("HTTP/1.1 000 Nada\r\nContent-Length: 0\r\n\r\n") },
        { "status 42", FakeResponse::rawBytes("HTTP/1.1 042 Nada\r\nContent-Length: 2\r\n\r\n{}") },
        { "no status at all", FakeResponse::rawBytes("HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}") },
    };
    using Call = std::function<QCoro::Task<>(const ApiClient &)>;
    // The calls return different types, so each is wrapped in a coroutine without a result and
    // only success or failure remains. The client is taken by reference and must outlive the task.
    const std::pair<const char *, Call> calls[] = {
        { "get",
            [](const ApiClient &c) -> QCoro::Task<> { co_await c.get("/tasks/1", QStringLiteral("tok")); } },
        { "delete",
            [](const ApiClient &c) -> QCoro::Task<> { co_await c.del("/tasks/1", QStringLiteral("tok")); } },
        { "photo download",
            [](const ApiClient &c) -> QCoro::Task<> {
                const QByteArray photo = co_await c.download("/messages/1/photo", "tok");
                ADD_FAILURE() << "a photo of " << photo.size() << " bytes arrived";
            } },
        { "streamed download",
            [](const ApiClient &c) -> QCoro::Task<> {
                // The sink is a local of the coroutine, so it stays alive while the download is
                // suspended and writing to it.
                QBuffer sink;
                sink.open(QIODevice::WriteOnly);
                co_await c.downloadTo("/documents/1/file", "tok", &sink);
            } },
    };
    for (const auto &[callName, call] : calls) {
        for (const auto &tc : cases) {
            SCOPED_TRACE(std::string(callName) + ": " + tc.name);
            // Every request gets it: Qt sends a request again on a fresh connection when an answer
            // could not be parsed at all.
            server.on("*", "*", tc.response);
            const auto failure = failureOf(call(client));
            // Moves on instead of ending the test, since there is no failure to look into and the
            // remaining pairs should still run.
            if (!failure) {
                ADD_FAILURE() << "reported as a success";
                continue;
            }
            EXPECT_EQ(failure->code(), ApiFailure::serverUnavailableCode);
            EXPECT_EQ(failure->message(), serverUnavailableMessage);
        }
    }
}

// Guards the other side of the status rule: with a readable error body, the code in the body wins,
// even for 500 and 503. Compare the 500 with a body nested too deep, which ends as
// server_unavailable.
TEST_F(Hostile, ErrorStatusesStillReadTheirBodies)
{
    // The status rule above leaves the answers Qt marks as errors at 400 and more as they were.
    for (const int status : { 400, 401, 403, 404, 409, 422, 429, 500, 503 }) {
        SCOPED_TRACE(status);
        server.enqueue(FakeResponse::error(status, "task_not_found", "La tarea no existe."));
        EXPECT_EQ(outcomeOf(client.del("/tasks/1", QStringLiteral("tok"))), "task_not_found");
    }
}

// --- The lock message -----------------------------------------------------------------------------

TEST_F(Hostile, AWaitTooLongToCountReadsAsLater)
{
    // The wait in seconds is shown in minutes, rounded up: 90 gives 2 and 86400 gives exactly
    // 1440. The largest signed 64-bit value, 9223372036854775807, is 153722867280912930 minutes
    // and 7 seconds, so it reads as ...931, and the rounding must not overflow on the way. One
    // second more no longer fits and reads as later. Leading zeros do not make a number too long.
    const QString later = QStringLiteral("Demasiados intentos. Inténtalo de nuevo más tarde.");
    const struct
    {
        QByteArray value;
        QString message;
    } cases[] = {
        { "18446744073709551615", later }, // 20 digits, the largest unsigned 64-bit count
        { "18446744073709551616", later },
        { "9223372036854775808", later },
        { "00000000000000000000000000000090", "Demasiados intentos. Inténtalo de nuevo en 2 minutos." },
        { "9223372036854775807", "Demasiados intentos. Inténtalo de nuevo en 153722867280912931 minutos." },
        { "86400", "Demasiados intentos. Inténtalo de nuevo en 1440 minutos." },
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.value.toStdString());
        server.enqueue(FakeResponse::error(429, "login_locked", "x").withHeader("Retry-After", tc.value));
        const auto failure = failureOf(client.post("/auth/login"));
        // Ends the test when there is no failure, because the next lines look into it.
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->code(), "login_locked");
        EXPECT_EQ(failure->message(), tc.message);
    }
}

// --- Streaming download ---------------------------------------------------------------------------

// A device that takes a fixed number of bytes, then refuses, as a full disk does.
class FullDisk : public QIODevice
{
public:
    // Opened on construction, since QIODevice refuses writes to a device that is not open.
    explicit FullDisk(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }
    QByteArray written;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override
    {
        // A write that does not fit is refused whole, so nothing of it is kept and written never
        // grows past the room. With room for 10 bytes, a single write of 11 leaves it empty.
        if (qint64(written.size()) + len > m_room)
            return -1;
        written.append(data, len);
        return len;
    }

private:
    qint64 m_room;
};

TEST_F(Hostile, StreamedDownloadWritesTheBodyAsItArrives)
{
    // The length is explicit because the data has zero bytes in it. Those bytes, the line breaks
    // and the non-text bytes must arrive unchanged.
    const QByteArray binary("\x89PNG\r\n\x1a\n\0\0\xff", 11);
    // Three times the limit for JSON answers, which does not apply to a successful streamed body.
    // An error body is still held to it, as a case below shows.
    const QByteArray large = QByteArray("0123456789abcdef").repeated(3 * 1024 * 1024); // 48 MB, over the cap
    const struct
    {
        const char *name;
        FakeResponse response;
        // No value means that a failure is expected. An empty array is a success with zero bytes,
        // so the two must stay distinct.
        std::optional<QByteArray> bytes;
        QString code;
    } cases[] = {
        { "binary", FakeResponse::text(200, binary, "application/octet-stream"), binary, {} },
        { "empty", FakeResponse::empty(200), QByteArray(), {} },
        { "larger than any JSON answer", FakeResponse::text(200, large, "application/pdf"), large, {} },
        { "no length", FakeResponse::rawBytes("HTTP/1.1 200 OK\r\n\r\n" + binary), binary, {} },
        { "same-origin redirect",
            FakeResponse::text(302, "moved", "text/plain").withHeader("Location", "/documents/8/file"), binary,
            {} },
        { "502 HTML", FakeResponse::text(502, "<html>Bad gateway</html>", "text/html"), std::nullopt,
            ApiFailure::invalidDataCode },
        { "404 error body", FakeResponse::error(404, "document_not_found", "No existe."), std::nullopt,
            "document_not_found" },
        { "503 error body", FakeResponse::error(503, "maintenance", "Volvemos enseguida."), std::nullopt,
            "maintenance" },
        { "an error body over the cap", FakeResponse::json(404, jsonTextOf(sizeCap + 1)), std::nullopt,
            ApiFailure::serverUnavailableCode },
        { "cut short", FakeResponse::rawBytes("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nabc"),
            std::nullopt, ApiFailure::serverUnavailableCode },
    };
    // The target of the redirect case. It stays in place for the whole loop, while the route of
    // document 7 is set anew for each case.
    server.on("GET", "/documents/8/file", FakeResponse::text(200, binary, "application/octet-stream"));
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        // Without this the front request below would be the one of an earlier case.
        server.clearRequests();
        // By route rather than queued: Qt may send a GET again on a fresh connection after the
        // previous case's closed one, and that one must get the same answer.
        server.on("GET", "/documents/7/file", tc.response);
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        const auto failure = failureOf(client.downloadTo("/documents/7/file", "tok-9", &sink));
        if (tc.bytes) {
            ASSERT_FALSE(failure) << codeOf(failure);
            // Compared inside EXPECT_TRUE so that a mismatch prints the size and not 48 MiB of
            // content.
            EXPECT_TRUE(sink.data() == *tc.bytes) << sink.data().size() << " bytes";
        } else {
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->code(), tc.code);
            // The sink is not required to be empty: an answer cut short may already have delivered
            // its first bytes. Only error text must stay out.
            EXPECT_FALSE(sink.data().contains("detail")) << "an error body is never written out";
        }
        ASSERT_GE(server.requestCount(), 1);
        // The first request is the one to check, since a redirect or a repeated GET adds more
        // after it.
        const RecordedRequest &r = server.requests().front();
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.target, "/documents/7/file");
        EXPECT_EQ(r.header("Authorization"), "Bearer tok-9");
        EXPECT_FALSE(r.hasHeader("Content-Type"));
    }
}

TEST_F(Hostile, StreamedDownloadEndsWhenTheSinkIsFull)
{
    // Full in the middle of the body, and at its very last byte.
    for (const qint64 size : { qint64(4 * 1024 * 1024), qint64(1024 * 1024 + 1), qint64(11) }) {
        SCOPED_TRACE(size);
        server.enqueue(FakeResponse::text(200, QByteArray(size, 'x'), "application/pdf"));
        // The room is always less than the body. 4 MiB meets a room of 1 MiB and stops midway; 1
        // MiB + 1 and 11 bytes lack room for just the last byte.
        FullDisk sink(qMin<qint64>(size - 1, 1024 * 1024));
        EXPECT_THROW(awaitOrThrow(client.downloadTo("/documents/7/file", "tok", &sink)), std::runtime_error);
        EXPECT_LT(sink.written.size(), size);
    }
}

TEST_F(Hostile, StreamedDownloadHasTheTransferTimeLimit)
{
    ManualScheduler scheduler;
    ScopedScheduler installed(scheduler);
    server.enqueue(FakeResponse::rawBytes("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc", false));
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    // The task is kept instead of awaited, so the test can move the clock while the download is in
    // progress. The sink is declared first and outlives it.
    auto task = client.downloadTo("/documents/7/file", "tok", &sink);
    // The request must have reached the server, and the three bytes sent must have been handled,
    // before time moves. 97 of the 100 declared bytes never come, so only the time limit can end
    // the call.
    ASSERT_TRUE(server.waitForRequests(1));
    drainEvents();
    scheduler.advance(60s - 1ms);
    drainEvents();
    // At 59.999 seconds the download must still be waiting; the last millisecond ends it.
    EXPECT_FALSE(task.isReady());
    scheduler.advance(1ms);
    EXPECT_EQ(codeOf(failureOf(std::move(task))), "server_unavailable");
    // A finished download must leave no timer behind in the scheduler.
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

} // namespace
