#pragma once

#include "core/json/Json.h"
#include "core/network/ApiFailure.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class QIODevice;
class QNetworkAccessManager;

namespace kivo {

// Time limits of the whole exchange (connect, send, receive the full body).
struct ApiTimeouts
{
    std::chrono::milliseconds json { std::chrono::seconds(10) };
    std::chrono::milliseconds transfer { std::chrono::seconds(60) }; // upload and download
};

struct PostOptions
{
    std::optional<Json> body; // a JSON object; "{}" is sent when absent
    std::optional<QString> token;
    std::optional<std::chrono::milliseconds> timeout; // the chat turn passes 90 s
};

// The one JSON-over-HTTP client, bound to the base URL. Every failure arrives as ApiFailure;
// the result is the decoded JSON, or nothing for an empty body. A JSON answer over 16 MB is
// abandoned as "server_unavailable" without reading the rest.
class ApiClient
{
public:
    using Result = std::optional<Json>;

    ApiClient(std::shared_ptr<QNetworkAccessManager> http, QString baseUrl, ApiTimeouts timeouts = {});
    ~ApiClient();

    QCoro::Task<Result> get(QString path, std::optional<QString> token = std::nullopt) const;
    QCoro::Task<Result> post(QString path, PostOptions options = {}) const;
    QCoro::Task<Result> put(QString path, Json body, std::optional<QString> token = std::nullopt) const;
    QCoro::Task<Result> patch(QString path, Json body, std::optional<QString> token = std::nullopt) const;
    // DELETE; the body is sent only when given.
    QCoro::Task<Result> del(QString path, std::optional<QString> token = std::nullopt,
        std::optional<Json> body = std::nullopt) const;
    // Multipart POST with one part "file" (application/octet-stream); only the Authorization header.
    QCoro::Task<Result> upload(QString path, QByteArray bytes, QString fileName, QString token) const;
    // GET of raw bytes, held whole (for small pictures); only the Authorization header. A body over
    // downloadLimit fails as "download_too_large" without reading the rest.
    QCoro::Task<QByteArray> download(QString path, QString token) const;
    static constexpr qint64 downloadLimit = qint64(16) * 1024 * 1024;
    // The same GET, writing a successful body into sink as it arrives, so no size is held; the
    // failures are those of download. The sink must outlive the call; what it got before a failure
    // is the caller's to throw away. A sink that refuses bytes ends the transfer with
    // std::runtime_error.
    QCoro::Task<> downloadTo(QString path, QString token, QIODevice *sink) const;

    const QString &baseUrl() const { return m_baseUrl; }

private:
    std::shared_ptr<QNetworkAccessManager> m_http;
    QString m_baseUrl;
    ApiTimeouts m_timeouts;
};

// The decoded answer, or null for an empty body.
const Json &answerOrNull(const ApiClient::Result &result);

// Whether the compiled-in base URL may be used: https, or any scheme on localhost / 127.0.0.1.
bool isAllowedApiUrl();
bool isAllowedApiUrl(const QString &url);

} // namespace kivo
