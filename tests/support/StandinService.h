#pragma once

// The stand-in service started as a child process on a free port, and the sign-in of its sample
// accounts: what the round trips against it share. The test program defines KIVO_STANDIN_PATH.

#include "Await.h"

#include "core/json/Json.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/session/data/TokenStore.h"
#include "features/session/data/TokenStoreProvider.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QProcess>
#include <QRegularExpression>

#include <memory>
#include <stdexcept>
#include <vector>

namespace kivo::test {

class StandinService
{
public:
    StandinService() = default;
    StandinService(const StandinService &) = delete;
    StandinService &operator=(const StandinService &) = delete;
    ~StandinService() { stop(); }

    // Starts the service and waits until it says where it listens; a fatal failure otherwise.
    void start()
    {
        m_process.setProgram(QStringLiteral(KIVO_STANDIN_PATH));
        m_process.setArguments({ QStringLiteral("0") });
        m_process.start();
        ASSERT_TRUE(m_process.waitForStarted(5000));
        QByteArray out;
        const QRegularExpression listening(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)"));
        ASSERT_TRUE(spinUntil([&] {
            out += m_process.readAllStandardOutput();
            return listening.match(QString::fromUtf8(out)).hasMatch();
        }));
        m_baseUrl = QStringLiteral("http://127.0.0.1:") + listening.match(QString::fromUtf8(out)).captured(1);
        m_client = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), m_baseUrl);
    }
    // Ends the process; whatever uses the client goes first.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    const QString &baseUrl() const { return m_baseUrl; }
    // The running service, for what it writes on its standard error.
    QProcess &process() { return m_process; }
    const std::shared_ptr<ApiClient> &client() const { return m_client; }

    // Signs a sample account in from the desktop: the answer, with its "token" and "account".
    Json login(const char *user, const char *password) const
    {
        if (!m_client)
            throw std::logic_error("the stand-in did not start");
        Json body = Json::object();
        body["identifier"] = user;
        body["password"] = password;
        body["device_name"] = "prueba";
        body["client"] = "desktop";
        PostOptions options;
        options.body = body;
        return await(m_client->post(QStringLiteral("/auth/login"), std::move(options))).value();
    }
    // A container that speaks to the service with the token in `tokens`.
    std::unique_ptr<ProviderContainer> containerFor(std::shared_ptr<TokenStore> tokens) const
    {
        return std::make_unique<ProviderContainer>(std::vector<Override> {
            overrideWithValue(apiClientProvider, m_client),
            overrideWithValue(tokenStoreProvider, std::move(tokens)),
        });
    }

private:
    QProcess m_process;
    QString m_baseUrl;
    std::shared_ptr<ApiClient> m_client;
};

// A test against the stand-in: started before each test and stopped after it, its container first.
class StandinFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        standin.start();
        client = standin.client();
    }
    void TearDown() override
    {
        container.reset();
        standin.stop();
    }

    StandinService standin;
    std::shared_ptr<ApiClient> client;
    std::unique_ptr<ProviderContainer> container;
};

// The token of a sign-in answer.
inline QString tokenOf(const Json &answer)
{
    return QString::fromStdString(answer.at("token").get<std::string>());
}

} // namespace kivo::test
