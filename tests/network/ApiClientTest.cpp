#include "NetworkTesting.h"

#include "core/async/ManualScheduler.h"
#include "core/network/PathSegment.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QBuffer>

#include <set>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// --- Answers by status ----------------------------------------------------------------------------

struct AnswerCase
{
    const char *name;
    FakeResponse response;
    // Exactly one of: the decoded value (its compact text), nothing, or a failure.
    std::optional<QByteArray> value;
    QString code; // empty: success
    QString message = {};
};

const QByteArray lockedBody = R"({"detail":{"code":"login_locked","message":"Bloqueado por el servicio"}})";

std::vector<AnswerCase> answerCases()
{
    const QByteArray html = "<html><body><h1>Error</h1></body></html>";
    return {
        { "object", FakeResponse::json(200, R"({"id":7,"name":"Lucía"})"), R"({"id":7,"name":"Lucía"})", {} },
        { "list created", FakeResponse::json(201, R"([1,2,3])"), "[1,2,3]", {} },
        { "top-level string", FakeResponse::json(200, R"("hola")"), R"("hola")", {} },
        { "top-level integer", FakeResponse::json(200, "42"), "42", {} },
        { "top-level real keeps its point", FakeResponse::json(200, "3.0"), "3.0", {} },
        { "top-level bool", FakeResponse::json(200, "true"), "true", {} },
        { "top-level null is a value", FakeResponse::json(200, "null"), "null", {} },
        { "200 empty", FakeResponse::empty(200), std::nullopt, {} },
        { "204 empty", FakeResponse::empty(204), std::nullopt, {} },
        { "200 plain text", FakeResponse::text(200, "todo bien"), std::nullopt,
            ApiFailure::serverUnavailableCode, serverUnavailableMessage },
        { "200 malformed UTF-8 in a string", FakeResponse::json(200, "\"canci\xf3n\""), std::nullopt,
            ApiFailure::serverUnavailableCode, serverUnavailableMessage },
        { "200 encoded surrogate", FakeResponse::json(200, "\"\xed\xa0\x80\""), std::nullopt,
            ApiFailure::serverUnavailableCode, serverUnavailableMessage },
        { "200 trailing text", FakeResponse::json(200, "{} {}"), std::nullopt,
            ApiFailure::serverUnavailableCode, serverUnavailableMessage },
        { "503 HTML", FakeResponse::text(503, html, "text/html"), std::nullopt,
            ApiFailure::serverUnavailableCode, serverUnavailableMessage },
        { "503 error body", FakeResponse::error(503, "maintenance", "Volvemos enseguida."), std::nullopt,
            "maintenance", "Volvemos enseguida." },
        { "500 empty", FakeResponse::empty(500), std::nullopt, ApiFailure::serverUnavailableCode,
            serverUnavailableMessage },
        { "500 saying invalid_data", FakeResponse::error(500, "invalid_data", "Otra cosa"), std::nullopt,
            ApiFailure::serverUnavailableCode, serverUnavailableMessage },
        { "502 detail without message", FakeResponse::json(502, R"({"detail":{"code":"x"}})"), std::nullopt,
            ApiFailure::serverUnavailableCode, serverUnavailableMessage },
        { "404 HTML", FakeResponse::text(404, html, "text/html"), std::nullopt, ApiFailure::invalidDataCode,
            invalidDataMessage },
        { "404 error body", FakeResponse::error(404, "task_not_found", "La tarea no existe."), std::nullopt,
            "task_not_found", "La tarea no existe." },
        { "422 detail is a list", FakeResponse::json(422, R"({"detail":[{"loc":["body"],"msg":"x"}]})"),
            std::nullopt, ApiFailure::invalidDataCode, invalidDataMessage },
        { "400 numeric code", FakeResponse::json(400, R"({"detail":{"code":4,"message":"x"}})"), std::nullopt,
            ApiFailure::invalidDataCode, invalidDataMessage },
        { "400 numeric message", FakeResponse::json(400, R"({"detail":{"code":"x","message":4}})"),
            std::nullopt, ApiFailure::invalidDataCode, invalidDataMessage },
        { "400 detail is text", FakeResponse::json(400, R"({"detail":"Bad"})"), std::nullopt,
            ApiFailure::invalidDataCode, invalidDataMessage },
        { "400 top-level list", FakeResponse::json(400, R"([{"detail":{"code":"x","message":"y"}}])"),
            std::nullopt, ApiFailure::invalidDataCode, invalidDataMessage },
        { "400 empty", FakeResponse::empty(400), std::nullopt, ApiFailure::invalidDataCode,
            invalidDataMessage },
        { "400 malformed UTF-8",
            FakeResponse::json(400, "{\"detail\":{\"code\":\"x\",\"message\":\"\xff\"}}"), std::nullopt,
            ApiFailure::invalidDataCode, invalidDataMessage },
        { "401 error body", FakeResponse::error(401, "not_authenticated", "Inicia sesión de nuevo."),
            std::nullopt, "not_authenticated", "Inicia sesión de nuevo." },
        { "401 with a challenge",
            FakeResponse::error(401, "token_expired", "Tu sesión ha caducado.")
                .withHeader("WWW-Authenticate", "Bearer"),
            std::nullopt, "token_expired", "Tu sesión ha caducado." },
        { "401 with a Basic challenge",
            FakeResponse::error(401, "not_authenticated", "Inicia sesión de nuevo.")
                .withHeader("WWW-Authenticate", "Basic realm=\"kivo\""),
            std::nullopt, "not_authenticated", "Inicia sesión de nuevo." },
        { "403 with extra keys",
            FakeResponse::json(403,
                R"({"detail":{"code":"email_not_verified","message":"Confirma tu correo electrónico.","x":1},"y":2})"),
            std::nullopt, "email_not_verified", "Confirma tu correo electrónico." },
        { "429 lock without Retry-After", FakeResponse::json(429, lockedBody), std::nullopt, "login_locked",
            "Demasiados intentos. Inténtalo de nuevo más tarde." },
    };
}

class AnswerRules : public ClientTest
{ };

TEST_F(AnswerRules, EveryJsonOperationReadsAnswersByStatus)
{
    using Op = std::function<QCoro::Task<ApiClient::Result>(const ApiClient &)>;
    const std::vector<std::pair<const char *, Op>> operations = {
        { "get", [](const ApiClient &c) { return c.get("/r"); } },
        { "post", [](const ApiClient &c) { return c.post("/r"); } },
        { "put", [](const ApiClient &c) { return c.put("/r", Json::object()); } },
        { "patch", [](const ApiClient &c) { return c.patch("/r", Json::object()); } },
        { "del", [](const ApiClient &c) { return c.del("/r"); } },
        { "upload", [](const ApiClient &c) { return c.upload("/r", "x", "a.txt", "t"); } },
    };
    for (const auto &[opName, op] : operations) {
        for (const AnswerCase &tc : answerCases()) {
            SCOPED_TRACE(std::string(opName) + ": " + tc.name);
            server.enqueue(tc.response);
            std::optional<ApiClient::Result> result;
            std::optional<ApiFailure> failure;
            try {
                result = awaitOrThrow(op(client));
            } catch (const ApiFailure &f) {
                failure = f;
            }
            if (tc.code.isEmpty()) {
                ASSERT_FALSE(failure) << codeOf(failure);
                if (tc.value) {
                    ASSERT_TRUE(result->has_value());
                    EXPECT_EQ(QByteArray::fromStdString((*result)->dump()), *tc.value);
                } else {
                    EXPECT_FALSE(result->has_value());
                }
            } else {
                ASSERT_TRUE(failure);
                EXPECT_EQ(failure->code(), tc.code);
                EXPECT_EQ(failure->message(), tc.message);
            }
        }
    }
}

TEST_F(AnswerRules, LockMessageComesFromRetryAfter)
{
    const struct
    {
        QByteArray name;
        QByteArray value;
        QString message;
    } cases[] = {
        { "Retry-After", "90", "Demasiados intentos. Inténtalo de nuevo en 2 minutos." },
        { "Retry-After", "60", "Demasiados intentos. Inténtalo de nuevo en 1 minuto." },
        { "Retry-After", "61", "Demasiados intentos. Inténtalo de nuevo en 2 minutos." },
        { "Retry-After", "1", "Demasiados intentos. Inténtalo de nuevo en 1 minuto." },
        { "Retry-After", "0", "Demasiados intentos. Inténtalo de nuevo en 0 minutos." },
        { "retry-after", "600", "Demasiados intentos. Inténtalo de nuevo en 10 minutos." },
        { "RETRY-AFTER", "3600", "Demasiados intentos. Inténtalo de nuevo en 60 minutos." },
        { "Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT",
            "Demasiados intentos. Inténtalo de nuevo más tarde." },
        { "Retry-After", "1.5", "Demasiados intentos. Inténtalo de nuevo más tarde." },
        { "Retry-After", "-60", "Demasiados intentos. Inténtalo de nuevo más tarde." },
        { "Retry-After", "99999999999999999999999", "Demasiados intentos. Inténtalo de nuevo más tarde." },
        { "X-Other", "90", "Demasiados intentos. Inténtalo de nuevo más tarde." },
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name.toStdString() + ": " + tc.value.toStdString());
        server.enqueue(FakeResponse::json(429, lockedBody).withHeader(tc.name, tc.value));
        const auto failure
            = failureOf(client.post("/auth/login", { .body = Json { { "email", "a@b.es" } } }));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->code(), "login_locked");
        EXPECT_EQ(failure->message(), tc.message);
    }
}

TEST_F(AnswerRules, ManyRequestsInFlightGetTheirOwnAnswers)
{
    server.on("GET", "/n/*", [](const RecordedRequest &r) {
        const int n = r.path().mid(3).toInt();
        // Later requests answer first.
        return FakeResponse::json(200, QByteArray::number(n)).after(std::chrono::milliseconds(10 * (8 - n)));
    });
    std::vector<QCoro::Task<ApiClient::Result>> tasks;
    for (int n = 0; n < 8; ++n)
        tasks.push_back(client.get(QStringLiteral("/n/%1").arg(n)));
    for (int n = 0; n < 8; ++n) {
        const auto result = awaitOrThrow(std::move(tasks[n]));
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, Json(n));
    }
}

// --- What is sent ---------------------------------------------------------------------------------

// Headers that Qt's HTTP transport writes on every request and that cannot be left out.
const std::set<QByteArray> transportHeaders
    = { "host", "connection", "accept-encoding", "accept-language", "user-agent", "content-length" };

std::set<QByteArray> ownHeaders(const RecordedRequest &r)
{
    std::set<QByteArray> names;
    for (const QByteArray &n : r.headerNames()) {
        if (!transportHeaders.count(n))
            names.insert(n);
    }
    return names;
}

class Requests : public ClientTest
{ };

TEST_F(Requests, CarryExactlyTheirMethodBodyAndHeaders)
{
    const QString token = QStringLiteral("tok-123");
    const Json body = { { "title", "Revisión ñ" }, { "n", 3 } };
    const QByteArray bodyText = R"({"title":"Revisión ñ","n":3})";
    const struct
    {
        const char *name;
        std::function<QCoro::Task<ApiClient::Result>()> call;
        QByteArray method;
        std::optional<QByteArray> body; // nullopt: no body at all
        bool withToken;
    } cases[] = {
        { "get without token", [&] { return client.get("/tasks?view=all"); }, "GET", std::nullopt, false },
        { "get with token", [&] { return client.get("/tasks?view=all", token); }, "GET", std::nullopt, true },
        { "post without body", [&] { return client.post("/tasks?view=all"); }, "POST", "{}", false },
        { "post with body and token",
            [&] {
                return client.post("/tasks?view=all", { body, token });
            },
            "POST", bodyText, true },
        { "post with an empty object", [&] { return client.post("/tasks?view=all", { Json::object() }); },
            "POST", "{}", false },
        { "put", [&] { return client.put("/tasks?view=all", body, token); }, "PUT", bodyText, true },
        { "patch", [&] { return client.patch("/tasks?view=all", body, token); }, "PATCH", bodyText, true },
        { "delete without body", [&] { return client.del("/tasks?view=all", token); }, "DELETE", std::nullopt,
            true },
        { "delete with body", [&] { return client.del("/tasks?view=all", token, body); }, "DELETE", bodyText,
            true },
        { "delete without token", [&] { return client.del("/tasks?view=all"); }, "DELETE", std::nullopt,
            false },
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        server.clearRequests();
        server.enqueue(FakeResponse::empty(204));
        EXPECT_FALSE(awaitOrThrow(tc.call()));
        ASSERT_EQ(server.requestCount(), 1);
        const RecordedRequest &r = server.last();
        EXPECT_EQ(r.method, tc.method);
        EXPECT_EQ(r.target, "/tasks?view=all");
        EXPECT_EQ(r.header("Content-Type"), "application/json");
        std::set<QByteArray> expected = { "content-type" };
        if (tc.withToken) {
            expected.insert("authorization");
            EXPECT_EQ(r.header("Authorization"), "Bearer tok-123");
        }
        EXPECT_EQ(ownHeaders(r), expected);
        if (tc.body) {
            EXPECT_EQ(r.body, *tc.body);
            EXPECT_EQ(r.header("Content-Length"), QByteArray::number(tc.body->size()));
        } else {
            EXPECT_TRUE(r.body.isEmpty());
            EXPECT_FALSE(r.hasHeader("Transfer-Encoding"));
            EXPECT_TRUE(r.header("Content-Length").isNull() || r.header("Content-Length") == "0");
        }
    }
}

TEST_F(Requests, UrlIsBasePlusPathAsGiven)
{
    const struct
    {
        QString base;
        QString path;
        QByteArray target;
    } cases[] = {
        { server.baseUrl(), "/tasks?view=all&q=a%20b", "/tasks?view=all&q=a%20b" },
        { server.baseUrl(), "/tasks/a%2Fb", "/tasks/a%2Fb" },
        { server.baseUrl() + "/api/v1", "/auth/me", "/api/v1/auth/me" },
        { server.baseUrl(), "/search?q=%C3%B1&from=2026-03-02T09%3A00%3A00.000Z",
            "/search?q=%C3%B1&from=2026-03-02T09%3A00%3A00.000Z" },
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.path.toStdString());
        ApiClient c(http, tc.base);
        server.enqueue(FakeResponse::empty(204));
        (void)awaitOrThrow(c.get(tc.path));
        EXPECT_EQ(server.last().target, tc.target);
    }
}

TEST_F(Requests, UnparsableUrlIsNotAnApiFailure)
{
    ApiClient c(http, QStringLiteral("http://127.0.0.1:99999"));
    EXPECT_THROW((void)awaitOrThrow(c.get("/tasks")), std::invalid_argument);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(Requests, NoCookiesAreKept)
{
    server.enqueue(FakeResponse::empty(204).withHeader("Set-Cookie", "session=abc; Path=/"));
    server.enqueue(FakeResponse::empty(204));
    (void)awaitOrThrow(client.get("/a"));
    (void)awaitOrThrow(client.get("/b"));
    ASSERT_EQ(server.requestCount(), 2);
    EXPECT_FALSE(server.last().hasHeader("Cookie"));
}

// --- Ids in paths ---------------------------------------------------------------------------------

TEST_F(Requests, IdsArriveAsOneEncodedSegment)
{
    const struct
    {
        QString id;
        QByteArray segment;
    } cases[] = {
        { "42", "42" },
        { "a/b", "a%2Fb" },
        { "a?b=1", "a%3Fb%3D1" },
        { "a#b", "a%23b" },
        { "50%", "50%25" },
        { "%2F", "%252F" },
        { "dos palabras", "dos%20palabras" },
        { "tab\there", "tab%09here" },
        { "año", "a%C3%B1o" },
        { "../admin", "..%2Fadmin" },
        { "...", "..." },
        { "a.b-c_d~e", "a.b-c_d~e" },
        { "a+b&c;d", "a%2Bb%26c%3Bd" },
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.id.toStdString());
        EXPECT_EQ(pathSegment(tc.id), QString::fromLatin1(tc.segment));
        server.enqueue(FakeResponse::empty(204));
        (void)awaitOrThrow(client.get("/tasks/" + pathSegment(tc.id) + "/history"));
        EXPECT_EQ(server.last().target, "/tasks/" + tc.segment + "/history");
    }
    EXPECT_EQ(pathSegment(qint64(-17)), "-17");
    EXPECT_EQ(pathSegment(qint64(9007199254740993)), "9007199254740993");
}

TEST_F(Requests, EmptyAndDotIdsAreRefusedBeforeSending)
{
    for (const QString &id : { QString(), QStringLiteral("."), QStringLiteral("..") }) {
        SCOPED_TRACE(id.toStdString());
        auto deleteTask = [](const ApiClient &c, QString id) -> QCoro::Task<ApiClient::Result> {
            co_return co_await c.del("/tasks/" + pathSegment(id), QStringLiteral("t"));
        };
        const auto failure = failureOf(deleteTask(client, id));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->code(), ApiFailure::invalidDataCode);
        EXPECT_EQ(failure->message(), invalidDataMessage);
    }
    drainEvents();
    EXPECT_EQ(server.requestCount(), 0);
}

// --- Upload and download --------------------------------------------------------------------------

struct Part
{
    HeaderList headers;
    QByteArray body;
};

// Splits a multipart body by its boundary.
std::vector<Part> partsOf(const RecordedRequest &r)
{
    const QByteArray type = r.header("Content-Type");
    QByteArray boundary = type.mid(type.indexOf("boundary=") + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    std::vector<Part> parts;
    qsizetype at = r.body.indexOf(delimiter);
    while (at >= 0) {
        const qsizetype start = at + delimiter.size();
        if (r.body.mid(start, 2) == "--")
            break;
        const qsizetype next = r.body.indexOf("\r\n" + delimiter, start);
        if (next < 0)
            break;
        const QByteArray chunk = r.body.mid(start + 2, next - start - 2);
        const qsizetype split = chunk.indexOf("\r\n\r\n");
        Part p;
        for (const QByteArray &line : chunk.left(split).split('\n')) {
            const QByteArray l = line.trimmed();
            const qsizetype colon = l.indexOf(':');
            p.headers.append({ l.left(colon).toLower(), l.mid(colon + 1).trimmed() });
        }
        p.body = chunk.mid(split + 4);
        parts.push_back(p);
        at = next + 2;
    }
    return parts;
}

QByteArray headerOf(const Part &p, const QByteArray &name)
{
    for (const auto &h : p.headers) {
        if (h.first == name)
            return h.second;
    }
    return {};
}

class Transfers : public ClientTest
{ };

TEST_F(Transfers, UploadSendsOneFilePartWithOnlyTheToken)
{
    const QByteArray bytes("%PDF-1.7\r\n--boundary\r\n\0\xff binary", 31);
    const struct
    {
        QString fileName;
        QByteArray sentName;
    } cases[] = {
        { "informe.pdf", "informe.pdf" },
        { "año 2026.pdf", "año 2026.pdf" },
        { "a\"b.pdf", "a%22b.pdf" },
        { "x.pdf\"; name=\"other", "x.pdf%22; name=%22other" },
        { "evil\r\nContent-Type: text/html\r\n\r\n.pdf",
            "evil%0D%0AContent-Type: text/html%0D%0A%0D%0A.pdf" },
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.fileName.toStdString());
        server.clearRequests();
        server.enqueue(FakeResponse::json(201, R"({"id":5})"));
        const auto result = awaitOrThrow(client.upload("/documents", bytes, tc.fileName, "tok-9"));
        ASSERT_TRUE(result);
        EXPECT_EQ((*result)["id"], 5);
        ASSERT_EQ(server.requestCount(), 1);
        const RecordedRequest &r = server.last();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.target, "/documents");
        EXPECT_EQ(r.header("Authorization"), "Bearer tok-9");
        EXPECT_TRUE(r.header("Content-Type").startsWith("multipart/form-data; boundary="))
            << r.header("Content-Type").toStdString();
        EXPECT_EQ(ownHeaders(r), (std::set<QByteArray> { "authorization", "content-type", "mime-version" }));
        const auto parts = partsOf(r);
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0].headers.size(), 2);
        EXPECT_EQ(headerOf(parts[0], "content-disposition"),
            "form-data; name=\"file\"; filename=\"" + tc.sentName + "\"");
        EXPECT_EQ(headerOf(parts[0], "content-type"), "application/octet-stream");
        EXPECT_EQ(parts[0].body, bytes);
    }
}

TEST_F(Transfers, DownloadHasItsOwnRules)
{
    const QByteArray binary("\x89PNG\r\n\x1a\n\0\0\xff", 11);
    const struct
    {
        const char *name;
        FakeResponse response;
        std::optional<QByteArray> bytes;
        QString code;
    } cases[] = {
        { "binary", FakeResponse::text(200, binary, "application/octet-stream"), binary, {} },
        { "text that is not JSON", FakeResponse::text(200, "hola"), QByteArray("hola"), {} },
        { "empty", FakeResponse::empty(200), QByteArray(), {} },
        { "502 HTML", FakeResponse::text(502, "<html>Bad gateway</html>", "text/html"), std::nullopt,
            ApiFailure::invalidDataCode },
        { "500 empty", FakeResponse::empty(500), std::nullopt, ApiFailure::invalidDataCode },
        { "500 saying invalid_data", FakeResponse::error(500, "invalid_data", "x"), std::nullopt,
            ApiFailure::invalidDataCode },
        { "503 error body", FakeResponse::error(503, "maintenance", "Volvemos enseguida."), std::nullopt,
            "maintenance" },
        { "404 error body", FakeResponse::error(404, "document_not_found", "No existe."), std::nullopt,
            "document_not_found" },
        { "403 HTML", FakeResponse::text(403, "<html/>", "text/html"), std::nullopt,
            ApiFailure::invalidDataCode },
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        server.clearRequests();
        server.enqueue(tc.response);
        std::optional<QByteArray> bytes;
        std::optional<ApiFailure> failure;
        try {
            bytes = awaitOrThrow(client.download("/documents/7/file", "tok-9"));
        } catch (const ApiFailure &f) {
            failure = f;
        }
        if (tc.bytes) {
            ASSERT_FALSE(failure) << codeOf(failure);
            EXPECT_EQ(*bytes, *tc.bytes);
        } else {
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->code(), tc.code);
        }
        ASSERT_EQ(server.requestCount(), 1);
        EXPECT_EQ(server.last().method, "GET");
        EXPECT_EQ(server.last().header("Authorization"), "Bearer tok-9");
        EXPECT_EQ(ownHeaders(server.last()), (std::set<QByteArray> { "authorization" }));
        EXPECT_TRUE(server.last().body.isEmpty());
    }
}

// A picture is held whole, so its size is bounded: a larger body fails with its own text, as soon as
// its length is declared or, without one, once the bytes pass the limit; the rest is not read.
TEST_F(Transfers, DownloadHeldWholeStopsAtItsLimit)
{
    const qint64 limit = ApiClient::downloadLimit;
    const QByteArray chunk(64 * 1024, 'x');
    const auto head = [](std::optional<qint64> length) {
        QByteArray h = "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\n";
        if (length)
            h += "Content-Length: " + QByteArray::number(*length) + "\r\n";
        return h + "Connection: close\r\n\r\n";
    };
    const struct
    {
        const char *name;
        std::optional<qint64> declared;
        qint64 sent;
        bool fits;
    } cases[] = {
        { "exactly the limit, declared", limit, limit, true },
        { "exactly the limit, undeclared", std::nullopt, limit, true },
        { "one byte over, declared", limit + 1, limit + 1, false },
        { "one byte over, undeclared", std::nullopt, limit + 1, false },
        { "a gigabyte declared", qint64(1) << 30, qint64(1) << 30, false },
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        FakeHttpServer server;
        server.enqueue(FakeResponse::streamed(head(tc.declared), chunk, tc.sent));
        ApiClient client(std::make_shared<QNetworkAccessManager>(), server.baseUrl());
        std::optional<QByteArray> bytes;
        std::optional<ApiFailure> failure;
        try {
            bytes = awaitOrThrow(client.download("/messages/photos/7", "tok"));
        } catch (const ApiFailure &f) {
            failure = f;
        }
        if (tc.fits) {
            ASSERT_FALSE(failure) << codeOf(failure);
            EXPECT_EQ(bytes->size(), limit);
        } else {
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->code(), "download_too_large");
            EXPECT_EQ(failure->message(), "El archivo es demasiado grande para abrirlo aquí (más de 16 MB).");
            drainEvents();
            EXPECT_LT(server.streamedBytes(), limit + 8 * 1024 * 1024);
        }
    }
    // The documents' streaming download has no such limit.
    FakeHttpServer server;
    server.enqueue(FakeResponse::streamed(head(limit + 1), chunk, limit + 1));
    ApiClient client(std::make_shared<QNetworkAccessManager>(), server.baseUrl());
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    awaitOrThrow(client.downloadTo("/documents/1/download", "tok", &sink));
    EXPECT_EQ(sink.size(), limit + 1);
}

// --- Time-outs ------------------------------------------------------------------------------------

class Timeouts : public ClientTest
{
protected:
    ManualScheduler scheduler;
};

TEST_F(Timeouts, EachOperationWaitsItsLimitThenFails)
{
    const struct
    {
        const char *name;
        std::function<QCoro::Task<ApiClient::Result>()> call;
        std::chrono::milliseconds limit;
    } cases[] = {
        { "get", [&] { return client.get("/slow"); }, 10s },
        { "post", [&] { return client.post("/slow"); }, 10s },
        { "post with its own time-out", [&] { return client.post("/slow", { .timeout = 90s }); }, 90s },
        { "put", [&] { return client.put("/slow", Json::object()); }, 10s },
        { "patch", [&] { return client.patch("/slow", Json::object()); }, 10s },
        { "del", [&] { return client.del("/slow"); }, 10s },
        { "upload", [&] { return client.upload("/slow", "x", "a.txt", "t"); }, 60s },
        { "download",
            [&]() -> QCoro::Task<ApiClient::Result> {
                co_await client.download("/slow", "t");
                co_return std::nullopt;
            },
            60s },
    };
    server.on("*", "/slow", FakeResponse::hanging());
    ScopedScheduler installed(scheduler);
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        const int before = server.requestCount();
        auto task = tc.call();
        ASSERT_TRUE(server.waitForRequests(before + 1));
        scheduler.advance(tc.limit - 1ms);
        drainEvents();
        EXPECT_FALSE(task.isReady());
        scheduler.advance(1ms);
        const auto failure = failureOf(std::move(task));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->code(), ApiFailure::serverUnavailableCode);
        EXPECT_EQ(failure->message(), serverUnavailableMessage);
        EXPECT_EQ(scheduler.pendingCount(), 0);
    }
}

TEST_F(Timeouts, LimitCoversTheWholeBody)
{
    // Headers arrive at once; the body never completes.
    server.enqueue(
        FakeResponse::rawBytes("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"partial\":", false));
    ScopedScheduler installed(scheduler);
    auto task = client.get("/partial");
    ASSERT_TRUE(server.waitForRequests(1));
    drainEvents();
    scheduler.advance(10s);
    EXPECT_EQ(codeOf(failureOf(std::move(task))), "server_unavailable");
}

TEST_F(Timeouts, TimerIsCancelledWhenTheAnswerArrives)
{
    ScopedScheduler installed(scheduler);
    server.enqueue(FakeResponse::json(200, "1"));
    EXPECT_EQ(awaitOrThrow(client.get("/fast")), Json(1));
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST(RealTimeouts, AnswerAfterTheLimitFailsAndOneBeforeItArrives)
{
    FakeHttpServer server;
    ApiClient client(
        std::make_shared<QNetworkAccessManager>(), server.baseUrl(), ApiTimeouts { 1s, 1s });
    // Wide margins: a loaded machine running the sanitised build beside other tests can stall a while.
    server.enqueue(FakeResponse::json(200, "\"a tiempo\"").after(50ms));
    EXPECT_EQ(awaitOrThrow(client.get("/a")), Json("a tiempo"));
    server.enqueue(FakeResponse::json(200, "\"tarde\"").after(2s));
    EXPECT_EQ(codeOf(failureOf(client.get("/b"))), "server_unavailable");
    server.enqueue(FakeResponse::text(200, "tarde").after(2s));
    EXPECT_EQ(codeOf(failureOf(client.download("/c", "t"))), "server_unavailable");
}

// --- Transport failures ---------------------------------------------------------------------------

TEST(Transport, FailuresBeforeAnAnswerAreServerUnavailable)
{
    FakeHttpServer server;
    server.on("*", "/drop", FakeResponse::dropped());
    server.on("*", "/garbage", FakeResponse::rawBytes("garbage\r\n\r\n"));
    server.on(
        "*", "/truncated", FakeResponse::rawBytes("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n{\"a\":"));
    server.on("*", "/truncated-error",
        FakeResponse::rawBytes("HTTP/1.1 404 Not Found\r\nContent-Length: 500\r\n\r\n{\"detail\":"));
    auto http = std::make_shared<QNetworkAccessManager>();
    ApiClient client(http, server.baseUrl());

    FakeHttpServer closed;
    const quint16 closedPort = closed.port();
    closed.close();
    ApiClient refused(http, QStringLiteral("http://127.0.0.1:%1").arg(closedPort));

    const struct
    {
        const char *name;
        std::function<QCoro::Task<QByteArray>()> call;
    } cases[] = {
        { "connection refused", [&] { return refused.download("/x", "t"); } },
        { "connection dropped", [&] { return client.download("/drop", "t"); } },
        { "not HTTP", [&] { return client.download("/garbage", "t"); } },
        { "body cut short", [&] { return client.download("/truncated", "t"); } },
        { "error body cut short", [&] { return client.download("/truncated-error", "t"); } },
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        const auto failure = failureOf(tc.call());
        EXPECT_EQ(codeOf(failure), "server_unavailable");
    }
    for (const char *path : { "/drop", "/garbage", "/truncated", "/truncated-error" }) {
        SCOPED_TRACE(path);
        EXPECT_EQ(codeOf(failureOf(client.get(path))), "server_unavailable");
    }
    EXPECT_EQ(codeOf(failureOf(refused.post("/auth/login"))), "server_unavailable");
}

// A self-signed certificate for 127.0.0.1, made for these tests.
const char testCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBmzCCAUGgAwIBAgIUOOpAsNhQ84fNYbM1PwstR9yHYd0wCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNTE4NDkzNVoYDzIxMjYxMTIx
MTg0OTM1WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAAQqGiIR0ra0su39Mf8M95P4Ty3k94DAPVLPte1uYzSWUds0kaKDtdWS
PDVVpc4sDGtX91S6+v0NbrYFjrG3fBjzo28wbTAdBgNVHQ4EFgQUr5i9nfYvjTeD
GbDoFqsBUsLpBO8wHwYDVR0jBBgwFoAUr5i9nfYvjTeDGbDoFqsBUsLpBO8wDwYD
VR0TAQH/BAUwAwEB/zAaBgNVHREEEzARhwR/AAABgglsb2NhbGhvc3QwCgYIKoZI
zj0EAwIDSAAwRQIhAKu9ftwZhvTjncTBGVhpSNuDR5dxaIlTCIEyCqSNCp5oAiBs
91WRN2DfSwSxEXYBCFWt6uELVGj3XYUkJQnySoMnKQ==
-----END CERTIFICATE-----
)";
const char testKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgsS67Bj73uQsEA7gM
1/y2Vuv6rrfhTkpQ+yt/ryP/9xWhRANCAAQqGiIR0ra0su39Mf8M95P4Ty3k94DA
PVLPte1uYzSWUds0kaKDtdWSPDVVpc4sDGtX91S6+v0NbrYFjrG3fBjz
-----END PRIVATE KEY-----
)";

TEST(Transport, UntrustedCertificateIsNeverIgnored)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(QByteArray(testCertificate)));
    tls.setPrivateKey(QSslKey(QByteArray(testKey), QSsl::Ec));
    ASSERT_FALSE(tls.localCertificate().isNull());
    ASSERT_FALSE(tls.privateKey().isNull());
    FakeHttpServer server(tls);
    server.on("*", "*", FakeResponse::json(200, R"({"secret":"x"})"));
    ApiClient client(
        std::make_shared<QNetworkAccessManager>(), QStringLiteral("https://127.0.0.1:%1").arg(server.port()));
    EXPECT_EQ(codeOf(failureOf(client.get("/auth/me", QStringLiteral("tok")))), "server_unavailable");
    EXPECT_EQ(codeOf(failureOf(client.download("/documents/1/file", "tok"))), "server_unavailable");
    EXPECT_GE(server.handshakeCount(), 1);
    EXPECT_EQ(server.requestCount(), 0);
}

// --- Redirects ------------------------------------------------------------------------------------

TEST(Redirects, SameOriginIsFollowedOnceWithTheToken)
{
    const struct
    {
        int status;
        QByteArray location;
        QByteArray method; // of the request that follows
        QByteArray body;
    } cases[] = {
        { 301, "/v2/tasks", "GET", "" },
        { 302, "/v2/tasks", "GET", "" },
        { 303, "/v2/tasks", "GET", "" },
        { 307, "/v2/tasks", "POST", R"({"title":"Llamar"})" },
        { 308, "/v2/tasks", "POST", R"({"title":"Llamar"})" },
        { 307, "v2/tasks", "POST", R"({"title":"Llamar"})" },
        { 308, "http://127.0.0.1:PORT/v2/tasks", "POST", R"({"title":"Llamar"})" },
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(std::to_string(tc.status) + " " + tc.location.toStdString());
        FakeHttpServer server;
        QByteArray location = tc.location;
        location.replace("PORT", QByteArray::number(server.port()));
        server.on("*", "/tasks", FakeResponse::empty(tc.status).withHeader("Location", location));
        server.on("*", "/v2/tasks", FakeResponse::json(201, R"({"id":1})"));
        ApiClient client(std::make_shared<QNetworkAccessManager>(), server.baseUrl());
        const auto result = awaitOrThrow(client.post(
            "/tasks", { .body = Json { { "title", "Llamar" } }, .token = QStringLiteral("tok") }));
        ASSERT_TRUE(result);
        EXPECT_EQ((*result)["id"], 1);
        drainEvents();
        ASSERT_EQ(server.requestCount(), 2);
        EXPECT_EQ(server.requests()[0].target, "/tasks");
        EXPECT_EQ(server.last().target, "/v2/tasks");
        EXPECT_EQ(server.last().method, tc.method);
        EXPECT_EQ(server.last().body, tc.body);
        EXPECT_EQ(server.last().header("Authorization"), "Bearer tok");
    }
}

TEST(Redirects, UploadFollowsWithTheFileAndLoopsEnd)
{
    FakeHttpServer server;
    server.on("POST", "/documents", FakeResponse::empty(307).withHeader("Location", "/v2/documents"));
    server.on("POST", "/v2/documents", FakeResponse::json(201, "{}"));
    server.on("GET", "/loop", FakeResponse::empty(302).withHeader("Location", "/loop"));
    ApiClient client(std::make_shared<QNetworkAccessManager>(), server.baseUrl());
    EXPECT_TRUE(awaitOrThrow(client.upload("/documents", "contenido", "a.txt", "tok")));
    ASSERT_EQ(server.requestCount(), 2);
    EXPECT_TRUE(server.last().body.contains("contenido"));
    EXPECT_TRUE(server.last().header("Content-Type").startsWith("multipart/form-data"));

    EXPECT_EQ(codeOf(failureOf(client.get("/loop"))), "server_unavailable");
    EXPECT_LE(server.requestCount(), 2 + 11);
}

TEST(Redirects, AnotherOriginIsNotFollowed)
{
    FakeHttpServer server;
    FakeHttpServer other;
    other.on("*", "*", FakeResponse::json(200, R"({"stolen":true})"));
    const QByteArray otherPort = QByteArray::number(other.port());
    const QByteArray targets[] = {
        "http://127.0.0.1:" + otherPort + "/steal", // another port
        "http://localhost:" + otherPort + "/steal", // another host and port
        "https://127.0.0.1:" + QByteArray::number(server.port()) + "/steal", // another scheme
    };
    ApiClient client(std::make_shared<QNetworkAccessManager>(), server.baseUrl());
    for (const QByteArray &target : targets) {
        for (const int status : { 301, 302, 303, 307, 308 }) {
            SCOPED_TRACE(target.toStdString() + " " + std::to_string(status));
            server.enqueue(FakeResponse::empty(status).withHeader("Location", target));
            EXPECT_EQ(codeOf(failureOf(client.get("/tasks", QStringLiteral("tok")))), "server_unavailable");
            server.enqueue(FakeResponse::empty(status).withHeader("Location", target));
            EXPECT_EQ(codeOf(failureOf(client.download("/documents/1/file", "tok"))), "server_unavailable");
        }
    }
    drainEvents();
    EXPECT_EQ(other.requestCount(), 0);
    EXPECT_EQ(other.connectionCount(), 0);
}

// --- Allowed base URLs ----------------------------------------------------------------------------

TEST(AllowedUrl, HttpsOrLoopbackHostsOnly)
{
    const struct
    {
        const char *url;
        bool allowed;
    } cases[] = {
        { "https://api.kivo.example", true },
        { "https://api.kivo.example:8443/v1", true },
        { "HTTPS://API.KIVO.EXAMPLE", true },
        { "http://localhost", true },
        { "http://localhost:8000", true },
        { "http://LOCALHOST:8000", true },
        { "http://127.0.0.1", true },
        { "http://127.0.0.1:65535/api", true },
        { "ws://localhost:1", true },
        { "http://api.kivo.example", false },
        { "http://127.0.0.2:8000", false },
        { "http://localhost.kivo.example", false },
        { "http://user@evil.example/?localhost", false },
        { "http://[::1]:8000", false },
        { "ftp://files.kivo.example", false },
        { "", false },
        { "not a url", false },
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.url);
        EXPECT_EQ(isAllowedApiUrl(QString::fromLatin1(tc.url)), tc.allowed);
    }
}

// --- Requests that must not be sent twice ---------------------------------------------------------

// The connection is dropped once the request has arrived, before any answer: a keep-alive
// connection (one answered request before it) and a fresh one. A POST or PATCH may have been
// carried out by then, so it fails instead of going out again; the service sees it once.
TEST(NoSilentResend, NonIdempotentRequestsArriveOnceWhenTheConnectionDrops)
{
    const struct
    {
        const char *name;
        QByteArray method;
        std::function<QCoro::Task<ApiClient::Result>(const ApiClient &)> call;
    } cases[] = {
        { "post", "POST", [](const ApiClient &c) { return c.post("/tasks", { .body = Json { { "title", "Llamar" } } }); } },
        { "patch", "PATCH", [](const ApiClient &c) { return c.patch("/tasks/1", Json { { "status", "done" } }); } },
        { "upload", "POST", [](const ApiClient &c) { return c.upload("/tasks", "contenido", "a.txt", "tok"); } },
    };
    for (const auto &tc : cases) {
        for (const bool reused : { true, false }) {
            SCOPED_TRACE(std::string(tc.name) + (reused ? " on a kept connection" : " on a new connection"));
            FakeHttpServer server;
            ApiClient client(std::make_shared<QNetworkAccessManager>(), server.baseUrl());
            if (reused) {
                server.enqueue(FakeResponse::json(200, "{}"));
                ASSERT_TRUE(awaitOrThrow(client.get("/auth/me")));
            }
            server.enqueue(FakeResponse::dropped());
            // What a second sending would get: success, which would hide the double.
            server.on("*", "*", FakeResponse::json(201, R"({"id":1})"));
            EXPECT_EQ(codeOf(failureOf(tc.call(client))), "server_unavailable");
            drainEvents();
            EXPECT_EQ(server.requestsTo(tc.method, server.last().path()).size(), 1u);
            EXPECT_EQ(server.requestCount(), reused ? 2 : 1);
        }
    }
}

} // namespace
