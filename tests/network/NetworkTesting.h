#pragma once

#include "core/network/ApiClient.h"

#include "AwaitOrThrow.h"
#include "FakeHttpServer.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>

#include <optional>
#include <ostream>

inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"' << bytes.toStdString() << '"';
}

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace kivo::test {

// The ApiFailure a task ends with, or nothing when it succeeded.
template<typename T>
std::optional<ApiFailure> failureOf(QCoro::Task<T> task)
{
    try {
        (void)awaitOrThrow(std::move(task));
    } catch (const ApiFailure &failure) {
        return failure;
    }
    return std::nullopt;
}

inline std::string codeOf(const std::optional<ApiFailure> &failure)
{
    return failure ? failure->code().toStdString() : std::string("<no failure>");
}

inline const QString serverUnavailableMessage = QStringLiteral(
    "No se pudo conectar con el servidor de KIVO. Comprueba que esté en marcha e inténtalo de nuevo.");
inline const QString invalidDataMessage = QStringLiteral("Revisa los datos e inténtalo de nuevo.");

// A client over its own HTTP client, bound to a fake server.
class ClientTest : public ::testing::Test
{
protected:
    FakeHttpServer server;
    std::shared_ptr<QNetworkAccessManager> http = std::make_shared<QNetworkAccessManager>();
    ApiClient client { http, server.baseUrl() };
};

} // namespace kivo::test
