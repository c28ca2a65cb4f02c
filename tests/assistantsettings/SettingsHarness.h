/*
 * Swaps the services the assistant's screens depend on for test doubles, so a test drives widgets
 * with clicks and then inspects the doubles or the snack bar. The fixture owns each double through
 * a shared_ptr member and hands the same pointer to the overrides, so a change on the member, such
 * as setting broken, reaches the code under test. A derived fixture adds replacements through
 * moreOverrides() and leaves extraOverrides() alone.
 */
#pragma once

#include "ChatHarness.h"
#include "FakeLaunchService.h"
#include "FakePresenceProbe.h"
#include "FakeSoundPlayer.h"

#include "core/platform/LaunchService.h"
#include "core/platform/PresenceProbe.h"
#include "core/widgets/KivoSwitch.h"
#include "core/widgets/SnackBarHost.h"
#include "features/assistant/application/SoundPlayer.h"
#include "features/assistant/data/FilePreferencesStore.h"
#include "features/assistant/data/PreferencesStore.h"
#include "features/auth/application/FreshSignIn.h"

#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace kivo::test {

// The stored token, or a store that fails as a broken keychain would (not with an ApiFailure).
class BreakableTokenStore final : public TokenStore
{
public:
    QCoro::Task<std::optional<QString>> read() override
    {
        // The co_return below makes this a coroutine, so the exception is kept in the task and
        // surfaces where the caller awaits it, not at the call.
        if (broken)
            throw std::runtime_error("the keychain went away");
        co_return QStringLiteral("tok-1");
    }
    QCoro::Task<> write(QString) override { co_return; }
    QCoro::Task<> clear() override { co_return; }
    // Looked at on each read(), so a test can break the store halfway; write() and clear() succeed
    // either way.
    bool broken = false;
};

// The chat's world with the assistant's local services: preferences in a temporary folder, a
// recording sound player, a token store that can break.
class SettingsTest : public ChatTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        std::vector<Override> out {
            overrideWithValue(tokenStoreProvider, std::shared_ptr<TokenStore>(breakable)),
            overrideWithValue(preferencesStoreProvider,
                std::shared_ptr<PreferencesStore>(std::make_shared<FilePreferencesStore>(preferencesPath()))),
            overrideWithValue(freshSignInProvider, std::make_shared<FreshSignIn>()),
            overrideWithValue(presenceProbeProvider, std::shared_ptr<PresenceProbe>(presence)),
            overrideWithValue(soundPlayerProvider, std::shared_ptr<SoundPlayer>(player)),
            overrideWithValue(launchServiceProvider, std::shared_ptr<LaunchService>(launch)),
        };
        // The loop keeps the returned vector alive until it ends, so its elements can be moved
        // out.
        for (Override &o : moreOverrides())
            out.push_back(std::move(o));
        return out;
    }
    virtual std::vector<Override> moreOverrides() { return {}; }

    QString preferencesPath() const { return folder.filePath(QStringLiteral("KivoBot/preferences.json")); }

    static void click(QWidget *w)
    {
        // A null widget ends only this helper; the calling test goes on.
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
        drainEvents();
    }
    QString snack() const { return SnackBarHost::of(root.get())->currentMessage(); }
    template<typename T = QWidget>
    T *find(const QString &name) const
    {
        // Searches all descendants of root and gives null when no child has both this type and
        // this name.
        return root->findChild<T *>(name);
    }

    // Each test gets its own fixture object, so the folder is new for each and removed with it.
    QTemporaryDir folder;
    std::shared_ptr<BreakableTokenStore> breakable = std::make_shared<BreakableTokenStore>();
    std::shared_ptr<FakePresenceProbe> presence = std::make_shared<FakePresenceProbe>();
    std::shared_ptr<FakeSoundPlayer> player = std::make_shared<FakeSoundPlayer>();
    std::shared_ptr<FakeLaunchService> launch = std::make_shared<FakeLaunchService>();
};

} // namespace kivo::test
