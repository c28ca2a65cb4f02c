#include "NetworkTesting.h"

#include "core/config/BuildConfig.h"
#include "core/network/ApiClientProvider.h"

#include <stdexcept>

using namespace kivo;
using namespace kivo::test;

namespace {

// A container whose client is built over the given base URL instead of the compiled-in one.
std::unique_ptr<ProviderContainer> containerOver(const QString &baseUrl)
{
    return std::make_unique<ProviderContainer>(std::vector<Override> {
        overrideWith(apiClientProvider, Provider<std::shared_ptr<ApiClient>>::Factory([baseUrl](Ref &ref) {
            return createApiClient(ref, baseUrl);
        })) });
}

TEST(ApiClientProvider, RefusedUrlIsAStateErrorOnEveryRead)
{
    for (const char *url : { "http://api.kivo.example", "http://192.168.1.10:8000" }) {
        SCOPED_TRACE(url);
        const auto container = containerOver(QString::fromLatin1(url));
        for (int read = 0; read < 2; ++read) {
            try {
                (void)container->read(apiClientProvider);
                ADD_FAILURE() << "no state error";
            } catch (const std::logic_error &e) {
                EXPECT_STREQ(e.what(), "KIVO_API_URL debe usar HTTPS en una compilación final.");
            }
        }
    }
}

TEST(ApiClientProvider, CompiledInUrlIsUsed)
{
    ProviderContainer container;
    ASSERT_EQ(isAllowedApiUrl(), isAllowedApiUrl(BuildConfig::apiUrl()));
    if (!isAllowedApiUrl())
        GTEST_SKIP() << "built with a refused KIVO_API_URL";
    const auto client = container.read(apiClientProvider);
    EXPECT_EQ(client->baseUrl(), BuildConfig::apiUrl());
    EXPECT_EQ(container.read(apiClientProvider), client);
}

TEST(ApiClientProvider, DisposingClosesTheHttpClient)
{
    FakeHttpServer server;
    server.on("GET", "/ok", FakeResponse::json(200, "1"));
    server.on("GET", "/hang", FakeResponse::hanging());
    std::optional<QCoro::Task<ApiClient::Result>> pending;
    {
        auto container = containerOver(server.baseUrl());
        const auto client = container->read(apiClientProvider);
        EXPECT_EQ(awaitOrThrow(client->get("/ok")), Json(1));
        pending = client->get("/hang");
        ASSERT_TRUE(server.waitForRequests(2));
        container.reset();
    }
    EXPECT_EQ(codeOf(failureOf(std::move(*pending))), "server_unavailable");
}

} // namespace
