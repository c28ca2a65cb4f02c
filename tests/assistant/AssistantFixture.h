#pragma once

#include "Await.h"
#include "FakeHttpServer.h"
#include "FakeLaunchService.h"
#include "FakePresenceProbe.h"
#include "FakeSoundPlayer.h"

#include "core/async/Launch.h"
#include "core/async/ManualScheduler.h"
#include "core/json/Json.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/assistant/application/AssistantController.h"
#include "features/assistant/application/SoundPlayer.h"
#include "features/assistant/data/MemoryPreferencesStore.h"
#include "features/auth/application/AuthController.h"
#include "features/auth/application/FreshSignIn.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QNetworkAccessManager>

#include <memory>

namespace kivo::test {

// How many pixels of a menu entry stand out from the entry's own background within the columns
// where the ticked entry draws its tick: the entry's check box. A bare tick, or no box at all,
// marks about 20; a box over 60; a plain entry, whose text starts after the box, none.
inline int checkBoxMarks(QMenu *menu, QAction *entry, QAction *ticked)
{
    const QImage shot = menu->grab().toImage();
    auto standsOut = [&](const QRect &r, int x, int y) {
        const QColor bg = shot.pixelColor(r.right() - 6, r.center().y());
        const QColor c = shot.pixelColor(x, y);
        return std::abs(c.red() - bg.red()) + std::abs(c.green() - bg.green()) + std::abs(c.blue() - bg.blue()) > 90;
    };
    // The tick's columns from the entry's left edge: the first run of columns that mark anything.
    const QRect t = menu->actionGeometry(ticked);
    int from = -1, to = -1;
    for (int x = t.left(); x < t.right(); ++x) {
        bool marked = false;
        for (int y = t.top(); y <= t.bottom() && !marked; ++y)
            marked = standsOut(t, x, y);
        if (marked && from < 0)
            from = x - t.left();
        if (marked)
            to = x - t.left();
        else if (from >= 0)
            break;
    }
    const QRect r = menu->actionGeometry(entry);
    int n = 0;
    for (int x = r.left() + from; from >= 0 && x <= r.left() + to; ++x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            n += standsOut(r, x, y);
    return n;
}

// A preferences store in memory that counts its saves.
class CountingPreferencesStore final : public PreferencesStore
{
public:
    explicit CountingPreferencesStore(SoundPreferences start = SoundPreferences::defaults) : value(start) { }
    SoundPreferences load() override
    {
        ++loads;
        return value;
    }
    void save(const SoundPreferences &p) override
    {
        ++saves;
        value = p;
    }
    SoundPreferences value;
    int loads = 0;
    int saves = 0;
};

// A container with the assistant's services faked, the API on a loopback server with the token
// "tok-1", and the manual scheduler.
class AssistantTest : public ::testing::Test
{
protected:
    AssistantTest() : scoped(scheduler) { }

    void SetUp() override { container = std::make_unique<ProviderContainer>(overrides()); }
    void TearDown() override
    {
        keep.reset();
        container.reset();
        drainEvents();
    }

    virtual std::vector<Override> overrides()
    {
        auto client = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), server.baseUrl());
        return {
            overrideWithValue(apiClientProvider, client),
            overrideWithValue(tokenStoreProvider, std::shared_ptr<TokenStore>(tokens)),
            overrideWithValue(preferencesStoreProvider, std::shared_ptr<PreferencesStore>(preferences)),
            overrideWithValue(freshSignInProvider, freshSignIn),
            overrideWithValue(presenceProbeProvider, std::shared_ptr<PresenceProbe>(presence)),
            overrideWithValue(soundPlayerProvider, std::shared_ptr<SoundPlayer>(sounds)),
            overrideWithValue(launchServiceProvider, std::shared_ptr<LaunchService>(launchEntry)),
            // The real session controller, without the restore it starts at launch.
            overrideWith(authControllerProvider, [](Ref &ref) { return std::make_shared<AuthController>(ref); }),
        };
    }

    // The controller, kept alive by a watch for the rest of the test.
    std::shared_ptr<AssistantController> controller()
    {
        if (!keep)
            keep.emplace(container->watch(assistantControllerProvider, [](const AssistantState &) { }));
        return container->notifier(assistantControllerProvider);
    }
    const AssistantState &state() { return controller()->state(); }

    static Json bodyOf(const RecordedRequest &r)
    {
        return r.body.isEmpty() ? Json() : Json::parse(r.body.toStdString());
    }

    ManualScheduler scheduler;
    ScopedScheduler scoped;
    FakeHttpServer server;
    std::shared_ptr<MemoryTokenStore> tokens = std::make_shared<MemoryTokenStore>(QStringLiteral("tok-1"));
    std::shared_ptr<CountingPreferencesStore> preferences = std::make_shared<CountingPreferencesStore>();
    std::shared_ptr<FreshSignIn> freshSignIn = std::make_shared<FreshSignIn>();
    std::shared_ptr<FakePresenceProbe> presence = std::make_shared<FakePresenceProbe>();
    std::shared_ptr<FakeSoundPlayer> sounds = std::make_shared<FakeSoundPlayer>();
    std::shared_ptr<FakeLaunchService> launchEntry = std::make_shared<FakeLaunchService>();
    std::unique_ptr<ProviderContainer> container;
    std::optional<Subscription> keep;
};

} // namespace kivo::test
