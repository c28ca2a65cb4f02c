/*
 * A scripted HTTP/1.1 server on the loopback address, driven by the event loop of the test that
 * owns it. Bytes from a socket collect in its connection's buffer, are cut into requests and
 * recorded, and each request is given its answer on arrival. Answers then leave one at a time per
 * connection, in request order, so a delayed or hanging one holds back those behind it. An answer
 * comes from the queue first, then the newest matching route, then the fallback. Besides ordinary
 * responses it can send raw bytes, stream a long body, stall or cut the connection.
 */
#include "FakeHttpServer.h"

#include "Await.h"

#include <QHostAddress>
#include <QPointer>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kivo::test {

namespace {

// A TCP socket on 127.0.0.1 that shares its port with others of this process; -1 on failure.
int loopbackSocket(quint16 port)
{
    // SOCK_CLOEXEC keeps the descriptor out of programs the tests start, which would otherwise
    // hold the port open.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // SO_REUSEPORT must be set before bind, and on both sockets that share the port, or the second
    // bind fails.
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0
        || ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// Finds the port the kernel picked for a socket bound to port 0. If getsockname fails, the zeroed
// address yields 0, which start() treats as a failure.
quint16 portOf(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    return ntohs(address.sin_port);
}

QByteArray reasonFor(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// HTTP allows no body for these statuses, so write() sends neither a body nor a computed
// Content-Length; a client would take stray bytes for the start of the next response.
bool hasNoBody(int status)
{
    return (status >= 100 && status < 200) || status == 204 || status == 304;
}

bool contains(const HeaderList &headers, const QByteArray &name)
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

// --- RecordedRequest ------------------------------------------------------------------------------

QByteArray RecordedRequest::path() const
{
    const qsizetype q = target.indexOf('?');
    return q < 0 ? target : target.left(q);
}

// Returns the first match, ignoring case. A missing header and an empty one both give an empty
// array; hasHeader() tells them apart.
QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    return contains(headers, name);
}

// Lower-cased so tests can compare names however the client spelled them; order and duplicates are
// kept.
QList<QByteArray> RecordedRequest::headerNames() const
{
    QList<QByteArray> names;
    for (const auto &h : headers)
        names.append(h.first.toLower());
    return names;
}

// --- FakeResponse ---------------------------------------------------------------------------------

FakeResponse FakeResponse::json(int status, const QByteArray &body)
{
    FakeResponse r;
    r.status = status;
    r.headers = { { "Content-Type", "application/json" } };
    r.body = body;
    return r;
}

FakeResponse FakeResponse::text(int status, const QByteArray &body, const QByteArray &contentType)
{
    FakeResponse r;
    r.status = status;
    r.headers = { { "Content-Type", contentType } };
    r.body = body;
    return r;
}

FakeResponse FakeResponse::empty(int status)
{
    FakeResponse r;
    r.status = status;
    return r;
}

// The texts are pasted into the JSON unescaped, so code and message must not contain quotes,
// backslashes or control characters.
FakeResponse FakeResponse::error(int status, const QByteArray &code, const QByteArray &message)
{
    return json(status, "{\"detail\":{\"code\":\"" + code + "\",\"message\":\"" + message + "\"}}");
}

FakeResponse FakeResponse::hanging()
{
    FakeResponse r;
    r.hang = true;
    return r;
}

FakeResponse FakeResponse::dropped()
{
    FakeResponse r;
    r.drop = true;
    return r;
}

// The bytes go out exactly as given, with no status line or headers added, which allows malformed
// or truncated responses. An empty array does not select this mode: write() then builds a normal
// response.
FakeResponse FakeResponse::rawBytes(const QByteArray &bytes, bool closeAfter)
{
    FakeResponse r;
    r.raw = bytes;
    r.closeAfter = closeAfter;
    return r;
}

// head must hold the full status line and headers with the closing blank line, as it is sent
// verbatim. chunk is repeated until bytes have been sent and the last copy is cut: a chunk of 1000
// and bytes of 2500 give 1000, 1000 and 500.
FakeResponse FakeResponse::streamed(const QByteArray &head, const QByteArray &chunk, qint64 bytes)
{
    FakeResponse r;
    r.raw = head;
    r.closeAfter = true;
    r.streamChunk = chunk;
    r.streamBytes = bytes;
    return r;
}

// Appends without replacing: a second Content-Type on a json() response is sent alongside the
// first.
FakeResponse &FakeResponse::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append({ name, value });
    return *this;
}

FakeResponse &FakeResponse::after(std::chrono::milliseconds d)
{
    delay = d;
    return *this;
}

// --- FakeHttpServer -------------------------------------------------------------------------------

struct FakeHttpServer::Connection
{
    // Becomes null once the socket is deleted after a disconnect, while the Connection itself
    // stays in m_connections.
    QPointer<QTcpSocket> socket;
    int index = 0;
    QByteArray buffer;
    // Requests that arrived and wait for their turn, each with its answer and whether to keep the
    // connection open after it.
    struct Pending
    {
        FakeResponse response;
        bool keepAlive;
    };
    std::deque<Pending> pending;
    bool busy = false; // an answer is being delayed, or hangs
    // A streamed body still being written.
    QByteArray streamChunk;
    qint64 streamLeft = 0;
    bool closeAfterStream = false;
};

FakeHttpServer::FakeHttpServer() : m_server(new QTcpServer(this))
{
    start();
}

FakeHttpServer::FakeHttpServer(const QSslConfiguration &tls)
{
    auto *server = new QSslServer(this);
    server->setSslConfiguration(tls);
    // Counted when a handshake starts, so handshakes that fail later are included.
    QObject::connect(server, &QSslServer::startedEncryptionHandshake, this, [this] { ++m_handshakeCount; });
    m_server = server;
    start();
}

void FakeHttpServer::start()
{
    // A request nobody scripted gets a quick 404 instead of leaving the client waiting.
    m_fallback = [](const RecordedRequest &) { return FakeResponse::error(404, "not_found", "No existe."); };
    QObject::connect(m_server, &QTcpServer::newConnection, this, [this] { accept(); });
    // A second socket that never listens keeps the port bound until the server is destroyed: after
    // close() connections are refused, and no other process (the tests run side by side, each with
    // servers of its own) can take the port and answer in this one's place.
    m_portHolder = loopbackSocket(0);
    // Port 0 let the kernel choose a free port; the listener then binds to that same number.
    m_port = m_portHolder < 0 ? 0 : portOf(m_portHolder);
    const int listener = m_port == 0 ? -1 : loopbackSocket(m_port);
    // The server adopts a descriptor that is already listening and closes it itself from then on,
    // whereas m_portHolder stays ours to close in the destructor.
    if (listener < 0 || ::listen(listener, SOMAXCONN) != 0 || !m_server->setSocketDescriptor(listener))
        qFatal("FakeHttpServer: cannot listen on 127.0.0.1");
}

FakeHttpServer::~FakeHttpServer()
{
    close();
    // The sockets are the listener's children; none may call back into a half-destroyed server.
    delete m_server;
    if (m_portHolder >= 0)
        ::close(m_portHolder);
}

quint16 FakeHttpServer::port() const
{
    return m_port;
}

QString FakeHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

// Queued answers are used once each, by whichever request arrives next on any connection, and take
// precedence over the routes.
void FakeHttpServer::enqueue(FakeResponse response)
{
    m_queue.push_back(std::move(response));
}

// A pattern ending in '*' matches by prefix, otherwise the path must be equal; a method of "*"
// matches any. Later routes win, so a test can override one set up by a shared harness.
void FakeHttpServer::on(const QByteArray &method, const QByteArray &pattern, Handler handler)
{
    m_routes.push_back(Route { method, pattern, std::move(handler) });
}

void FakeHttpServer::on(const QByteArray &method, const QByteArray &pattern, FakeResponse response)
{
    // The handler returns a fresh copy each time, so unlike a queued answer this one is never used
    // up.
    on(method, pattern, [response](const RecordedRequest &) { return response; });
}

void FakeHttpServer::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

std::vector<RecordedRequest> FakeHttpServer::requestsTo(
    const QByteArray &method, const QByteArray &path) const
{
    std::vector<RecordedRequest> out;
    for (const auto &r : m_requests) {
        // Compares the path without its query, so "/a?x=1" is found under "/a".
        if ((method == "*" || r.method == method) && r.path() == path)
            out.push_back(r);
    }
    return out;
}

bool FakeHttpServer::waitForRequests(int n, int timeoutMs) const
{
    // Has to spin the event loop rather than sleep, because the server's own slots run on it. n
    // counts from the server's start, not from this call.
    return spinUntil([this, n] { return requestCount() >= n; }, timeoutMs);
}

// Stops listening and resets the open connections without sending what is still queued. Recorded
// requests stay readable, and the port stays bound through m_portHolder.
void FakeHttpServer::close()
{
    m_server->close();
    for (auto &c : m_connections) {
        if (c->socket) {
            c->socket->abort();
            c->socket->deleteLater();
        }
    }
}

void FakeHttpServer::accept()
{
    // One newConnection signal can stand for several waiting connections, so all of them are
    // taken.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        auto c = std::make_unique<Connection>();
        c->socket = socket;
        c->index = m_connectionCount++;
        // The Connection lives on the heap, so this pointer stays valid for the callbacks when
        // m_connections grows.
        Connection *conn = c.get();
        m_connections.push_back(std::move(c));
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, conn] { readFrom(*conn); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket] { socket->deleteLater(); });
        // Data that arrived before readyRead was connected would not be announced again.
        if (socket->bytesAvailable() > 0)
            readFrom(*conn);
    }
}

// Takes as many complete requests as the buffer holds, since one read may bring part of a request
// or several. Whatever is incomplete stays in the buffer until the next readyRead.
void FakeHttpServer::readFrom(Connection &c)
{
    if (!c.socket)
        return;
    c.buffer += c.socket->readAll();
    for (;;) {
        const qsizetype end = c.buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = c.buffer.left(end).split('\n');
        RecordedRequest r;
        r.connection = c.index;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        r.method = requestLine.value(0);
        r.target = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
            const qsizetype colon = line.indexOf(':');
            // Splits at the first colon only: "Host: a:80" gives "Host" and "a:80". Lines with no
            // name before the colon are skipped.
            if (colon > 0)
                r.headers.append({ line.left(colon), line.mid(colon + 1).trimmed() });
        }
        const qsizetype length = r.header("Content-Length").toLongLong();
        // The 4 is the blank line's "\r\n\r\n". With the head ending at 50 and a Content-Length of
        // 10, 64 bytes are needed; until then the head is parsed again on each read. Without the
        // header the length is 0.
        if (c.buffer.size() < end + 4 + length)
            return;
        r.body = c.buffer.mid(end + 4, length);
        c.buffer.remove(0, end + 4 + length);

        // HTTP/1.1 connections persist unless the client asks to close, so a missing header means
        // keep alive.
        const bool keepAlive = r.header("Connection").compare("close", Qt::CaseInsensitive) != 0;
        // Recorded before the handler runs, so a handler already finds its own request in the
        // list.
        m_requests.push_back(r);
        // The answer is chosen now, even if an earlier one still holds the connection, so queued
        // answers go out by arrival order.
        c.pending.push_back(Connection::Pending { answerFor(r), keepAlive });
        serveNext(c);
    }
}

FakeResponse FakeHttpServer::answerFor(const RecordedRequest &r)
{
    if (!m_queue.empty()) {
        FakeResponse next = std::move(m_queue.front());
        m_queue.pop_front();
        return next;
    }
    const QByteArray path = r.path();
    // Walks backwards so the route added last is tried first.
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
        if (it->method != "*" && it->method != r.method)
            continue;
        const bool prefix = it->pattern.endsWith('*');
        const bool matches = prefix ? path.startsWith(it->pattern.chopped(1)) : path == it->pattern;
        if (matches)
            return it->handler(r);
    }
    return m_fallback(r);
}

void FakeHttpServer::serveNext(Connection &c)
{
    while (!c.busy && !c.pending.empty() && c.socket) {
        Connection::Pending next = std::move(c.pending.front());
        c.pending.pop_front();
        if (next.response.hang) {
            // Nothing clears this flag, so later requests on this connection are recorded but
            // never answered.
            c.busy = true;
            return;
        }
        if (next.response.delay.count() > 0) {
            c.busy = true;
            // The delay runs from the answer's turn, not from the request's arrival: two pipelined
            // answers of 100 ms leave at about 100 and 200 ms. With the socket as context, the
            // timer is cancelled if the socket goes away first.
            QTimer::singleShot(next.response.delay, c.socket.data(), [this, conn = &c, next] {
                conn->busy = false;
                write(*conn, next.response, next.keepAlive);
                // Resumes the answers that queued up behind the delayed one.
                serveNext(*conn);
            });
            return;
        }
        write(c, next.response, next.keepAlive);
    }
}

void FakeHttpServer::write(Connection &c, const FakeResponse &response, bool keepAlive)
{
    QTcpSocket *socket = c.socket;
    if (!socket)
        return;
    if (response.drop) {
        drop(socket);
        return;
    }
    if (!response.raw.isEmpty()) {
        socket->write(response.raw);
        if (response.streamBytes > 0 && !response.streamChunk.isEmpty()) {
            c.streamChunk = response.streamChunk;
            c.streamLeft = response.streamBytes;
            c.closeAfterStream = response.closeAfter || !keepAlive;
            // Stays set after the last chunk, so no other answer is written into or after the
            // stream.
            c.busy = true;
            // Each time the socket hands bytes to the system, pump() tops it up again.
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, conn = &c] { pump(*conn); });
            pump(c);
            return;
        }
        if (response.closeAfter || !keepAlive)
            socket->disconnectFromHost();
        return;
    }
    const bool close = response.closeAfter || !keepAlive;
    QByteArray out
        = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonFor(response.status) + "\r\n";
    for (const auto &h : response.headers)
        out += h.first + ": " + h.second + "\r\n";
    // A Content-Length given by the test is kept, which lets it announce a length that differs
    // from the body.
    if (!hasNoBody(response.status) && !contains(response.headers, "Content-Length"))
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (close)
        out += "Connection: close\r\n";
    out += "\r\n";
    if (!hasNoBody(response.status))
        out += response.body;
    socket->write(out);
    // Closes only after the pending bytes are written, unlike the abort() in drop().
    if (close)
        socket->disconnectFromHost();
}

void FakeHttpServer::pump(Connection &c)
{
    QTcpSocket *socket = c.socket;
    // Also ends the late calls: bytesWritten still fires for the last chunk after streamLeft has
    // reached 0.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState || c.streamLeft <= 0)
        return;
    // Keeps about one chunk queued: a peer that stops reading stops the stream.
    while (c.streamLeft > 0 && socket->bytesToWrite() < c.streamChunk.size()) {
        const qint64 n = qMin<qint64>(c.streamLeft, c.streamChunk.size());
        socket->write(n == c.streamChunk.size() ? c.streamChunk : c.streamChunk.left(n));
        c.streamLeft -= n;
        // Counts bytes handed to the socket, which may be slightly ahead of what the peer has
        // read.
        m_streamedBytes += n;
    }
    if (c.streamLeft == 0 && c.closeAfterStream)
        socket->disconnectFromHost();
}

void FakeHttpServer::drop(QTcpSocket *socket)
{
    // Discards unsent data and cuts the connection at once, so the client sees it end without a
    // response.
    socket->abort();
    socket->deleteLater();
}

} // namespace kivo::test
