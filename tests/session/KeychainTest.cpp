#include "SessionFixture.h"

#include "core/platform/SecureStore.h"
#include "features/session/data/SecureTokenStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <gtest/gtest.h>

namespace kivo {
namespace {

bool secretServiceAnswers()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QString name = QStringLiteral("org.freedesktop.secrets");
    return bus.interface()->isServiceRegistered(name).value()
        || bus.interface()->activatableServiceNames().value().contains(name);
}

TEST(KeychainTest, EntryNames)
{
    EXPECT_EQ(SecureTokenStore::serviceName, "KivoBot");
    EXPECT_EQ(SecureTokenStore::entryName, "kivo_session_token");
}

// A real round trip through the system's secure store, under a service name of its own so that a
// developer's session is left alone.
TEST(KeychainTest, RoundTripThroughTheSecretService)
{
    if (!secretServiceAnswers())
        GTEST_SKIP() << "skipped: no Secret Service answers on the session bus";
    SecureTokenStore store(std::make_shared<KeychainSecureStore>(QStringLiteral("KivoBot.test")));
    test::settle(store.clear(), 15000);
    EXPECT_EQ(test::settle(store.read(), 15000), std::nullopt);
    test::settle(store.write(QStringLiteral("tok-ñ-123")), 15000);
    EXPECT_EQ(test::settle(store.read(), 15000), QString("tok-ñ-123"));
    test::settle(store.write(QStringLiteral("tok-2")), 15000);
    EXPECT_EQ(test::settle(store.read(), 15000), QString("tok-2"));
    test::settle(store.clear(), 15000);
    EXPECT_EQ(test::settle(store.read(), 15000), std::nullopt);
    EXPECT_NO_THROW(test::settle(store.clear(), 15000)) << "clearing twice is fine";
}

} // namespace
} // namespace kivo
