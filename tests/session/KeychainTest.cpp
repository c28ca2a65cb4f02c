#include "SessionFixture.h"

#include "core/platform/SecureStore.h"
#include "features/session/data/SecureTokenStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <gtest/gtest.h>

#include <coroutine>
#include <deque>
#include <map>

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

// A secure store in memory that counts what it is asked and, while held, answers only when told.
class HeldStore final : public SecureStore
{
public:
    std::map<QString, QString> entries;
    int reads = 0;
    int changes = 0;
    bool held = false;
    bool failChanges = false;

    // Answers the oldest question held; false when none is.
    bool answerOne()
    {
        if (m_waiting.empty())
            return false;
        auto h = m_waiting.front();
        m_waiting.pop_front();
        h.resume();
        return true;
    }

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        ++reads;
        std::optional<QString> value;
        if (auto it = entries.find(key); it != entries.end())
            value = it->second;
        // As a real store: the value is read when asked, handed over when answered.
        co_await Hold { this };
        co_return value;
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        ++changes;
        co_await Hold { this };
        if (failChanges)
            throw SecureStoreError(QStringLiteral("refused"));
        entries[key] = value;
    }
    QCoro::Task<> remove(QString key) override
    {
        ++changes;
        co_await Hold { this };
        if (failChanges)
            throw SecureStoreError(QStringLiteral("refused"));
        entries.erase(key);
    }

private:
    struct Hold
    {
        HeldStore *self;
        bool await_ready() const noexcept { return !self->held; }
        void await_suspend(std::coroutine_handle<> h) { self->m_waiting.push_back(h); }
        void await_resume() const noexcept { }
    };
    std::deque<std::coroutine_handle<>> m_waiting;
};

// The signed-in client asks the secure store for its token once: every later request (the notice
// poll every 30 s among them) gets what the store last read, wrote or cleared.
TEST(SecureTokenStoreTest, AsksTheSecureStoreOnceThenHandsOutWhatItLastReadWroteOrCleared)
{
    auto held = std::make_shared<HeldStore>();
    held->entries[SecureTokenStore::entryName] = QStringLiteral("tok-1");
    SecureTokenStore store(held);
    EXPECT_EQ(test::settle(store.read()), QString("tok-1"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(test::settle(store.read()), QString("tok-1"));
    EXPECT_EQ(held->reads, 1);
    test::settle(store.write(QStringLiteral("tok-2")));
    EXPECT_EQ(held->entries[SecureTokenStore::entryName], QString("tok-2"));
    EXPECT_EQ(test::settle(store.read()), QString("tok-2"));
    test::settle(store.clear());
    EXPECT_EQ(test::settle(store.read()), std::nullopt);
    EXPECT_EQ(held->reads, 1);
    // An empty entry is no session, and is known as none.
    SecureTokenStore other(held);
    held->entries[SecureTokenStore::entryName] = QString();
    EXPECT_EQ(test::settle(other.read()), std::nullopt);
    EXPECT_EQ(test::settle(other.read()), std::nullopt);
    EXPECT_EQ(held->reads, 2);
}

// What the store may not hold is never handed out: after a change it refused, and for an answer that
// came while a change ran, the next read asks the store again.
TEST(SecureTokenStoreTest, AsksAgainAfterARefusedChangeAndNeverKeepsAnAnswerFromBesideAChange)
{
    auto held = std::make_shared<HeldStore>();
    held->entries[SecureTokenStore::entryName] = QStringLiteral("tok-1");
    SecureTokenStore store(held);
    EXPECT_EQ(test::settle(store.read()), QString("tok-1"));
    held->failChanges = true;
    EXPECT_THROW(test::settle(store.write(QStringLiteral("tok-2"))), SecureStoreError);
    EXPECT_EQ(test::settle(store.read()), QString("tok-1"));
    EXPECT_EQ(held->reads, 2) << "asked again after the refused write";
    EXPECT_THROW(test::settle(store.clear()), SecureStoreError);
    EXPECT_EQ(test::settle(store.read()), QString("tok-1"));
    EXPECT_EQ(held->reads, 3) << "asked again after the refused clear";
    held->failChanges = false;

    // A read asked before a write and answered after it: its answer stands for no later read.
    SecureTokenStore fresh(held);
    held->held = true;
    std::optional<std::optional<QString>> early;
    QCoro::Task<> reading = [](SecureTokenStore &s, auto &out) -> QCoro::Task<> {
        out = co_await s.read();
    }(fresh, early);
    std::optional<bool> written;
    QCoro::Task<> writing = [](SecureTokenStore &s, auto &out) -> QCoro::Task<> {
        co_await s.write(QStringLiteral("tok-3"));
        out = true;
    }(fresh, written);
    ASSERT_TRUE(held->answerOne()); // the read, with what the entry held when asked
    ASSERT_TRUE(held->answerOne()); // the write
    held->held = false;
    EXPECT_EQ(early, std::optional<QString>(QStringLiteral("tok-1")));
    EXPECT_EQ(written, true);
    const int reads = held->reads;
    EXPECT_EQ(test::settle(fresh.read()), QString("tok-3"));
    EXPECT_EQ(held->reads, reads);

    // A read asked while a write ran and answered after it: the write's token stands.
    held->held = true;
    std::optional<bool> rewritten;
    QCoro::Task<> rewriting = [](SecureTokenStore &s, auto &out) -> QCoro::Task<> {
        co_await s.write(QStringLiteral("tok-4"));
        out = true;
    }(fresh, rewritten);
    std::optional<std::optional<QString>> beside;
    QCoro::Task<> besideRead = [](SecureTokenStore &s, auto &out) -> QCoro::Task<> {
        out = co_await s.read();
    }(fresh, beside);
    ASSERT_TRUE(held->answerOne()); // the write
    ASSERT_TRUE(held->answerOne()); // the read, asked before the write was done
    held->held = false;
    EXPECT_EQ(rewritten, true);
    EXPECT_EQ(beside, std::optional<QString>(QStringLiteral("tok-3")));
    EXPECT_EQ(test::settle(fresh.read()), QString("tok-4"));

}

} // namespace
} // namespace kivo
