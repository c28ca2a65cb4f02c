#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QSslConfiguration;
class QTcpServer;
class QTcpSocket;

namespace kivo::test {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request as it arrived on the wire.
struct RecordedRequest
{
    QByteArray method;
    QByteArray target; // the raw request target, exactly as sent
    HeaderList headers; // in order, names in their original case
    QByteArray body;
    int connection = 0; // which connection carried it (0, 1, ... in order of accept)

    // The target before any "?".
    QByteArray path() const;
    // The first value of a header (names compared without case), or a null array.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    // The header names in order, lower-cased.
    QList<QByteArray> headerNames() const;
};

// One scripted answer.
struct FakeResponse
{
    int status = 200;
    HeaderList headers;
    QByteArray body;
    std::chrono::milliseconds delay { 0 };
    bool hang = false; // never answers; the connection stays open
    bool drop = false; // closes the connection without answering
    QByteArray raw; // when set, written as it is (status, headers and body ignored)
    bool closeAfter = false; // closes the connection once the answer is written
    // After raw, streamChunk is written again and again until streamBytes more bytes went out (the
    // last copy cut short) or the peer went away; little more than one chunk is held at a time.
    QByteArray streamChunk;
    qint64 streamBytes = 0;

    static FakeResponse json(int status, const QByteArray &body);
    static FakeResponse text(
        int status, const QByteArray &body, const QByteArray &contentType = "text/plain");
    static FakeResponse empty(int status = 204);
    // {"detail": {"code": code, "message": message}}
    static FakeResponse error(int status, const QByteArray &code, const QByteArray &message);
    static FakeResponse hanging();
    static FakeResponse dropped();
    static FakeResponse rawBytes(const QByteArray &bytes, bool closeAfter = true);
    // head (status line, headers, blank line and anything else as it is), then bytes made of chunk
    // repeated, written as fast as the peer reads them; the connection closes at the end.
    static FakeResponse streamed(const QByteArray &head, const QByteArray &chunk, qint64 bytes);

    FakeResponse &withHeader(const QByteArray &name, const QByteArray &value);
    FakeResponse &after(std::chrono::milliseconds d);
};

using Handler = std::function<FakeResponse(const RecordedRequest &)>;

// A loopback HTTP/1.1 server for tests: listens on 127.0.0.1 on a free port, records every request
// and answers from a script. The queue is served first, in arrival order; then the routes, newest
// first; then the fallback (404 with an error body). Keep-alive, several connections and several
// requests on one connection (answered in order) are handled; bodies are read by Content-Length.
// Lives on the thread that created it. The port stays its own until it is destroyed.
class FakeHttpServer : public QObject
{
public:
    FakeHttpServer();
    // Speaks HTTPS with the given certificate and key.
    explicit FakeHttpServer(const QSslConfiguration &tls);
    ~FakeHttpServer() override;

    quint16 port() const;
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;

    // Answers the next request that arrives (queued answers are used in order).
    void enqueue(FakeResponse response);
    // Answers requests whose method matches (or "*") and whose path is exactly pattern, or starts
    // with it when pattern ends with "*" (the query is not part of the path).
    void on(const QByteArray &method, const QByteArray &pattern, Handler handler);
    void on(const QByteArray &method, const QByteArray &pattern, FakeResponse response);
    void setFallback(Handler handler);

    const std::vector<RecordedRequest> &requests() const { return m_requests; }
    int requestCount() const { return int(m_requests.size()); }
    const RecordedRequest &last() const { return m_requests.back(); }
    // The requests with this method (or "*") and exactly this path, in arrival order.
    std::vector<RecordedRequest> requestsTo(const QByteArray &method, const QByteArray &path) const;
    // Runs the event loop until n requests have arrived; false when the time ran out.
    bool waitForRequests(int n, int timeoutMs = 5000) const;
    // Bytes of streamed bodies written so far, over all connections.
    qint64 streamedBytes() const { return m_streamedBytes; }
    // Connections accepted so far (with TLS: those whose handshake succeeded).
    int connectionCount() const { return m_connectionCount; }
    // TLS handshakes begun, whether or not they succeeded.
    int handshakeCount() const { return m_handshakeCount; }
    // Forgets the recorded requests (the script stays).
    void clearRequests() { m_requests.clear(); }
    // Stops listening and closes every connection; later connections are refused.
    void close();

private:
    struct Connection;
    struct Route
    {
        QByteArray method;
        QByteArray pattern;
        Handler handler;
    };

    void start();
    void accept();
    void readFrom(Connection &c);
    void serveNext(Connection &c);
    FakeResponse answerFor(const RecordedRequest &r);
    void write(Connection &c, const FakeResponse &response, bool keepAlive);
    void drop(QTcpSocket *socket);
    void pump(Connection &c);

    QTcpServer *m_server;
    int m_portHolder = -1;
    quint16 m_port = 0;
    std::deque<FakeResponse> m_queue;
    std::vector<Route> m_routes;
    Handler m_fallback;
    std::vector<RecordedRequest> m_requests;
    std::vector<std::unique_ptr<Connection>> m_connections;
    int m_connectionCount = 0;
    int m_handshakeCount = 0;
    qint64 m_streamedBytes = 0;
};

} // namespace kivo::test
