#include "core/network/ApiClient.h"

#include "core/async/Scheduler.h"
#include "core/config/BuildConfig.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrl>

#include <QCoro/QCoroNetworkReply>

#include <cstring>
#include <stdexcept>

namespace kivo {

namespace {

// One request ready to go: what the manager is asked to send.
struct Outgoing
{
    QNetworkRequest request;
    QByteArray verb;
    std::optional<QByteArray> body; // absent: no body at all
    std::optional<QByteArray> fileName; // set for the multipart upload of body
};

// What came back of one exchange that reached the service.
struct Answer
{
    int status = 0;
    QByteArray body; // empty when the body went to a sink
    QByteArray retryAfter;
};

// Where the body of an answer goes: kept up to a limit, or, for a success, written to a device as
// it arrives. Error and redirect bodies are always kept (under the limit), to be read.
struct BodyRule
{
    qint64 limit = -1; // bytes a kept body may have; -1: any
    QIODevice *sink = nullptr;
    // What a successful body over the limit fails with; nothing: "server_unavailable".
    std::optional<ApiFailure> tooLarge = std::nullopt;
};

// The largest JSON answer read, and what an error body of a download may be.
constexpr qint64 jsonAnswerLimit = qint64(16) * 1024 * 1024;
// What the transport holds for us between two reads; the rest waits on the socket.
constexpr qint64 transportBuffer = qint64(1) * 1024 * 1024;

// A sink refused what was written to it.
class SinkFailure : public std::runtime_error
{
public:
    SinkFailure() : std::runtime_error("the download could not be written") { }
};

QNetworkRequest requestFor(const QString &baseUrl, const QString &path)
{
    // The callers encode ids and queries themselves; the text is taken as one URI.
    const QUrl url(baseUrl + path);
    if (!url.isValid() || url.isRelative())
        throw std::invalid_argument("not a valid request URL: " + (baseUrl + path).toStdString());
    QNetworkRequest request(url);
    // Redirects are followed by exchange(), within the same origin only.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // No state between requests: no cookies, no remembered credentials (the manager has no cache;
    // asking for "always network" would add cache headers of its own).
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    return request;
}

void setAuthorization(QNetworkRequest &request, const QString &token)
{
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
}

QNetworkRequest jsonRequest(const QString &baseUrl, const QString &path, const std::optional<QString> &token)
{
    QNetworkRequest request = requestFor(baseUrl, path);
    request.setRawHeader("Content-Type", "application/json");
    if (token)
        setAuthorization(request, *token);
    return request;
}

// Socket, TLS, redirect and proxy failures, an unknown scheme and an answer that is not HTTP: what
// arrived, if anything, cannot be trusted. (Qt reports a 400 answer as an "invalid operation"; that
// one is an answer like any other status.)
bool isTransportError(QNetworkReply::NetworkError error)
{
    const int e = int(error);
    return (e >= 1 && e <= 199) || error == QNetworkReply::ProtocolUnknownError
        || error == QNetworkReply::ProtocolFailure;
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Whether the reply is an HTTP answer that can be read by its status. Below 400 Qt reports an
// error only for a body it could not take whole (a broken compressed body ends as "unknown
// content" with status 200 and nothing read); a status line without a real status (0 when none
// was sent) is no answer either. A 307 or 308 to a request whose body cannot be rewound ends with
// "content re-send error" (Qt readies the body for the next hop): the redirect itself is whole.
bool isReadableAnswer(const QNetworkReply &reply, const QVariant &status)
{
    if (isTransportError(reply.error()) || !status.isValid())
        return false;
    const int code = status.toInt();
    if (code < 100)
        return false;
    if (isRedirect(code) && reply.error() == QNetworkReply::ContentReSendError)
        return true;
    return code >= 400 || reply.error() == QNetworkReply::NoError;
}

// A request body that can be read once only. Qt sends a request again on a new connection when the
// old one closes before any answer, and rewinds the body to do so; a body that cannot be rewound
// makes that a failure ("content re-send error") instead. A POST or PATCH may have been carried out
// already when the connection went, so it is never sent twice behind the caller's back.
class OneShotBody final : public QIODevice
{
public:
    OneShotBody(QByteArray bytes, QObject *parent) : QIODevice(parent), m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_at + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return m_at >= m_bytes.size() && QIODevice::bytesAvailable() == 0; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = qMin(maxSize, qint64(m_bytes.size()) - m_at);
        if (n <= 0)
            return m_at >= m_bytes.size() ? -1 : 0;
        std::memcpy(data, m_bytes.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_at = 0;
};

bool isIdempotent(const QByteArray &verb)
{
    return verb != "POST" && verb != "PATCH";
}

// The one part "file" of an upload, as a multipart/form-data body.
QByteArray multipartBody(const QByteArray &boundary, const QByteArray &fileName, const QByteArray &bytes)
{
    QByteArray body;
    body.reserve(bytes.size() + fileName.size() + 2 * boundary.size() + 160);
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"" + fileName + "\"\r\n";
    body += "Content-Type: application/octet-stream\r\n\r\n";
    body += bytes;
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

QByteArray newBoundary()
{
    QByteArray random(24, Qt::Uninitialized);
    for (char &c : random)
        c = char(QRandomGenerator::global()->bounded(256));
    return "boundary_.oOo._" + random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QNetworkReply *send(QNetworkAccessManager &http, const Outgoing &out)
{
    if (!out.body)
        return out.verb == "DELETE" ? http.deleteResource(out.request) : http.get(out.request);
    QNetworkRequest request = out.request;
    QByteArray body = *out.body;
    if (out.fileName) {
        const QByteArray boundary = newBoundary();
        request.setRawHeader("Content-Type", "multipart/form-data; boundary=\"" + boundary + "\"");
        request.setRawHeader("MIME-Version", "1.0");
        body = multipartBody(boundary, *out.fileName, body);
    }
    if (isIdempotent(out.verb))
        return http.sendCustomRequest(request, out.verb, body);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    // Streamed as it is, so Qt keeps no rewindable copy of it.
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto *device = new OneShotBody(std::move(body), nullptr);
    QNetworkReply *reply = http.sendCustomRequest(request, out.verb, device);
    device->setParent(reply);
    return reply;
}

struct DeleteLater
{
    void operator()(QNetworkReply *reply) const
    {
        if (reply)
            reply->deleteLater();
    }
};

int defaultPort(const QUrl &url)
{
    return url.scheme() == QLatin1String("https") ? 443 : 80;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host() == b.host()
        && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

constexpr int maxRedirects = 10;

// Takes the body of one reply as it arrives, by the rule: keeps it, or writes a success to the
// sink. Ends the reply at once when a kept body would pass its limit (by Content-Length before
// any of it is read, else while reading), when the sink refuses bytes, or when told to.
class BodyReader
{
public:
    BodyReader(QNetworkReply *reply, BodyRule rule) : m_reply(reply), m_rule(rule)
    {
        reply->setReadBufferSize(transportBuffer);
        m_headers = QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this] { checkHeaders(); });
        m_data = QObject::connect(reply, &QNetworkReply::readyRead, reply, [this] { take(); });
    }
    // The reply may outlive this reader (its frame can end while it runs).
    ~BodyReader()
    {
        QObject::disconnect(m_headers);
        QObject::disconnect(m_data);
    }
    BodyReader(const BodyReader &) = delete;
    BodyReader &operator=(const BodyReader &) = delete;

    // What remains once the reply finished.
    void finish() { take(); }
    QByteArray &body() { return m_body; }
    bool sinkFailed() const { return m_sinkFailed; }
    // Ended because a successful answer's body would have passed the limit.
    bool tooLarge() const { return m_tooLarge; }

private:
    bool isSuccess() const
    {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        return status.isValid() && status.toInt() >= 200 && status.toInt() < 300;
    }

    bool toSink()
    {
        if (!m_rule.sink || m_aborted)
            return false;
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int code = status.isValid() ? status.toInt() : 0;
        return code >= 200 && code < 400 && !(isRedirect(code) && !m_reply->rawHeader("Location").isEmpty())
            && m_reply->error() == QNetworkReply::NoError;
    }

    void checkHeaders()
    {
        if (m_aborted || toSink() || m_rule.limit < 0)
            return;
        bool ok = false;
        const qint64 declared = m_reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
        if (ok && declared > m_rule.limit)
            abortOverLimit();
    }

    void take()
    {
        // An aborted reply is closed (by us, or by the time-out).
        if (m_aborted || !m_reply->isOpen())
            return;
        if (toSink()) {
            while (m_reply->bytesAvailable() > 0) {
                const QByteArray chunk = m_reply->read(transportBuffer);
                if (chunk.isEmpty() || m_rule.sink->write(chunk) != chunk.size()) {
                    m_sinkFailed = true;
                    abort();
                    return;
                }
            }
            return;
        }
        const qint64 available = m_reply->bytesAvailable();
        if (m_rule.limit >= 0 && m_body.size() + available > m_rule.limit) {
            abortOverLimit();
            return;
        }
        m_body += m_reply->readAll();
    }

    void abortOverLimit()
    {
        m_tooLarge = isSuccess();
        abort();
    }

    void abort()
    {
        m_aborted = true;
        m_body.clear();
        m_body.squeeze();
        // Ends the reply with "operation canceled", which the exchange reports as unavailable.
        m_reply->abort();
    }

    QNetworkReply *m_reply;
    BodyRule m_rule;
    QMetaObject::Connection m_headers;
    QMetaObject::Connection m_data;
    QByteArray m_body;
    bool m_aborted = false;
    bool m_sinkFailed = false;
    bool m_tooLarge = false;
};

// Sends and waits for the complete answer, following redirects within the same origin only, so
// the token never leaves it. (Redirects are followed here rather than by Qt, whose own following
// of 307 and 308 can send the original request a second time.) Time-outs, transport and TLS
// failures, broken bodies, bodies over the rule's limit and redirects elsewhere become
// "server_unavailable"; any HTTP answer is handed back with its status.
QCoro::Task<Answer> exchange(std::shared_ptr<QNetworkAccessManager> http, Outgoing out,
    std::chrono::milliseconds timeout, BodyRule rule)
{
    auto current = std::make_shared<QPointer<QNetworkReply>>();
    // The timer goes with this frame.
    const auto lifetime = std::make_unique<QObject>();
    // Aborting ends the reply with a transport error, which is reported as below.
    TimerHandle timer = Scheduler::current().after(timeout, lifetime.get(), [current] {
        if (*current)
            (*current)->abort();
    });
    for (int hops = 0;; ++hops) {
        QPointer<QNetworkReply> reply = send(*http, out);
        *current = reply;
        const std::unique_ptr<QNetworkReply, DeleteLater> owner(reply.data());
        // Declared after the owner, so it is gone before the reply is let go.
        const auto reader = std::make_unique<BodyReader>(reply.data(), rule);
        co_await reply.data();

        if (reader->tooLarge() && rule.tooLarge)
            throw *rule.tooLarge;
        if (!reply || !reply->isFinished())
            throw ApiFailure::serverUnavailable();
        // The last bytes may still wait to be taken, and the sink may refuse them.
        reader->finish();
        if (reader->sinkFailed())
            throw SinkFailure();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!isReadableAnswer(*reply, status))
            throw ApiFailure::serverUnavailable();
        const int code = status.toInt();
        const QByteArray location = reply->rawHeader("Location");
        if (!isRedirect(code) || location.isEmpty()) {
            timer.cancel();
            co_return Answer { code, std::move(reader->body()), reply->rawHeader("Retry-After") };
        }
        const QUrl target = reply->url().resolved(QUrl::fromEncoded(location));
        if (hops >= maxRedirects || !target.isValid() || !sameOrigin(reply->url(), target))
            throw ApiFailure::serverUnavailable();
        out.request.setUrl(target);
        // As browsers do: 303, and 301/302 after a POST, continue as a GET without body.
        if (code == 303 || ((code == 301 || code == 302) && out.verb == "POST")) {
            out.verb = "GET";
            out.body.reset();
            out.fileName.reset();
        }
    }
}

QString lockMessage(const QByteArray &retryAfter)
{
    const QString text = QString::fromLatin1(retryAfter);
    bool ok = !text.isEmpty();
    for (const QChar c : text)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    // Seconds beyond a signed 64-bit count are no wait anyone can be told of.
    const qint64 seconds = ok ? text.toLongLong(&ok) : 0;
    if (!ok)
        return QStringLiteral("Demasiados intentos. Inténtalo de nuevo más tarde.");
    const qint64 minutes = seconds / 60 + (seconds % 60 ? 1 : 0);
    return QStringLiteral("Demasiados intentos. Inténtalo de nuevo en %1 %2.")
        .arg(minutes)
        .arg(minutes == 1 ? QStringLiteral("minuto") : QStringLiteral("minutos"));
}

// Reads {"detail": {"code": "...", "message": "..."}}; anything else is "invalid_data".
ApiFailure errorFrom(const Answer &answer)
{
    Json value;
    try {
        value = parseJson(answer.body);
    } catch (const Json::exception &) {
        return ApiFailure::invalidData();
    }
    if (!value.is_object())
        return ApiFailure::invalidData();
    const auto detail = value.find("detail");
    if (detail == value.end() || !detail->is_object())
        return ApiFailure::invalidData();
    const auto code = detail->find("code");
    const auto message = detail->find("message");
    if (code == detail->end() || !code->is_string() || message == detail->end() || !message->is_string())
        return ApiFailure::invalidData();
    const QString codeText = QString::fromStdString(code->get<std::string>());
    if (codeText == QLatin1String("login_locked"))
        return ApiFailure(codeText, lockMessage(answer.retryAfter));
    return ApiFailure(codeText, QString::fromStdString(message->get<std::string>()));
}

ApiClient::Result resultFrom(const Answer &answer)
{
    if (answer.status >= 500) {
        ApiFailure failure = errorFrom(answer);
        if (failure.code() == ApiFailure::invalidDataCode)
            throw ApiFailure::serverUnavailable();
        throw failure;
    }
    if (answer.status >= 400)
        throw errorFrom(answer);
    if (answer.body.isEmpty())
        return std::nullopt;
    try {
        return parseJson(answer.body);
    } catch (const Json::exception &) {
        throw ApiFailure::serverUnavailable();
    }
}

QCoro::Task<ApiClient::Result> jsonExchange(
    std::shared_ptr<QNetworkAccessManager> http, Outgoing out, std::chrono::milliseconds timeout)
{
    const Answer answer = co_await exchange(std::move(http), std::move(out), timeout, { jsonAnswerLimit });
    co_return resultFrom(answer);
}

QByteArray bodyText(const std::optional<Json> &body)
{
    return body ? encodeJson(*body) : QByteArrayLiteral("{}");
}

// The file name goes into a quoted header parameter: quotes and line breaks must not end it.
QByteArray quotedFileName(const QString &fileName)
{
    QByteArray out;
    for (const char c : fileName.toUtf8()) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

} // namespace

ApiClient::ApiClient(std::shared_ptr<QNetworkAccessManager> http, QString baseUrl, ApiTimeouts timeouts)
    : m_http(std::move(http)), m_baseUrl(std::move(baseUrl)), m_timeouts(timeouts)
{ }

ApiClient::~ApiClient() = default;

// The operations build their request before the first suspension, while the client is certainly
// alive; from then on only the copies in the coroutine frames are used.

QCoro::Task<ApiClient::Result> ApiClient::get(QString path, std::optional<QString> token) const
{
    Outgoing out { jsonRequest(m_baseUrl, path, token), "GET", std::nullopt, std::nullopt };
    co_return co_await jsonExchange(m_http, std::move(out), m_timeouts.json);
}

QCoro::Task<ApiClient::Result> ApiClient::post(QString path, PostOptions options) const
{
    Outgoing out { jsonRequest(m_baseUrl, path, options.token), "POST", bodyText(options.body),
        std::nullopt };
    co_return co_await jsonExchange(m_http, std::move(out), options.timeout.value_or(m_timeouts.json));
}

QCoro::Task<ApiClient::Result> ApiClient::put(QString path, Json body, std::optional<QString> token) const
{
    Outgoing out { jsonRequest(m_baseUrl, path, token), "PUT", bodyText(body), std::nullopt };
    co_return co_await jsonExchange(m_http, std::move(out), m_timeouts.json);
}

QCoro::Task<ApiClient::Result> ApiClient::patch(QString path, Json body, std::optional<QString> token) const
{
    Outgoing out { jsonRequest(m_baseUrl, path, token), "PATCH", bodyText(body), std::nullopt };
    co_return co_await jsonExchange(m_http, std::move(out), m_timeouts.json);
}

QCoro::Task<ApiClient::Result> ApiClient::del(
    QString path, std::optional<QString> token, std::optional<Json> body) const
{
    std::optional<QByteArray> data;
    if (body)
        data = encodeJson(*body);
    Outgoing out { jsonRequest(m_baseUrl, path, token), "DELETE", std::move(data), std::nullopt };
    co_return co_await jsonExchange(m_http, std::move(out), m_timeouts.json);
}

QCoro::Task<ApiClient::Result> ApiClient::upload(
    QString path, QByteArray bytes, QString fileName, QString token) const
{
    Outgoing out { requestFor(m_baseUrl, path), "POST", std::move(bytes), quotedFileName(fileName) };
    setAuthorization(out.request, token);
    co_return co_await jsonExchange(m_http, std::move(out), m_timeouts.transfer);
}

QCoro::Task<QByteArray> ApiClient::download(QString path, QString token) const
{
    Outgoing out { requestFor(m_baseUrl, path), "GET", std::nullopt, std::nullopt };
    setAuthorization(out.request, token);
    // Held whole, so held to a size a picture may have; a larger body is not read on.
    const BodyRule rule { downloadLimit, nullptr,
        ApiFailure(QStringLiteral("download_too_large"),
            QStringLiteral("El archivo es demasiado grande para abrirlo aquí (más de 16 MB).")) };
    const Answer answer = co_await exchange(m_http, std::move(out), m_timeouts.transfer, rule);
    // Unlike the JSON operations, a server error without a readable body stays "invalid_data".
    if (answer.status >= 400)
        throw errorFrom(answer);
    co_return answer.body;
}

QCoro::Task<> ApiClient::downloadTo(QString path, QString token, QIODevice *sink) const
{
    Outgoing out { requestFor(m_baseUrl, path), "GET", std::nullopt, std::nullopt };
    setAuthorization(out.request, token);
    // The body goes to the sink as it arrives; only an error body is kept, to be read.
    const Answer answer
        = co_await exchange(m_http, std::move(out), m_timeouts.transfer, { jsonAnswerLimit, sink });
    if (answer.status >= 400)
        throw errorFrom(answer);
}

bool isAllowedApiUrl()
{
    return isAllowedApiUrl(BuildConfig::apiUrl());
}

bool isAllowedApiUrl(const QString &url)
{
    const QUrl parsed(url);
    if (!parsed.isValid())
        return false;
    if (parsed.scheme() == QLatin1String("https"))
        return true;
    const QString host = parsed.host();
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost");
}

const Json &answerOrNull(const ApiClient::Result &result)
{
    static const Json none;
    return result ? *result : none;
}

} // namespace kivo
