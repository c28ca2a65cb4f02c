#pragma once

#include "../shell/ClientShellParts.h"
#include "AssistantFixture.h"
#include "FakeNativeWindow.h"

#include "core/platform/NativeWindow.h"
#include "core/platform/TrayService.h"
#include "core/window/RunnerChannel.h"
#include "features/assistant/application/NoticeWatcher.h"
#include "features/assistant/presentation/AssistantHost.h"
#include "features/assistant/presentation/NoticeTargets.h"
#include "features/home/presentation/HomeScreen.h"
#include "features/shell/application/ShellController.h"

#include <QAbstractButton>

#include <functional>

namespace kivo::test {

using namespace std::chrono_literals;

// Keeps the actions it was started with and tells the test when it starts and stops.
class RecordingTray final : public TrayService
{
public:
    void start(TrayActions a) override
    {
        ++starts;
        if (onEvent)
            onEvent(QStringLiteral("tray start"));
        actions = std::move(a);
    }
    void stop() override
    {
        ++stops;
        if (onEvent)
            onEvent(QStringLiteral("tray stop"));
        actions.reset();
    }
    std::optional<TrayActions> actions;
    int starts = 0;
    int stops = 0;
    std::function<void(const QString &)> onEvent;
};

// An account as the host sees it: first-release for the island look, else the compact look.
inline Account hostAccount(bool island, QSet<QString> sections = { QStringLiteral("home"), QStringLiteral("tasks"),
                                                                QStringLiteral("calendar") },
    QSet<QString> permissions = { QStringLiteral("work.assigned") }, QString space = QStringLiteral("company"))
{
    Account a;
    a.id = QStringLiteral("u1");
    a.displayName = QStringLiteral("Ana Torres");
    a.role = QStringLiteral("employee");
    a.firstRelease = island;
    a.experience = island ? QStringLiteral("company") : QStringLiteral("employee");
    a.sections = std::move(sections);
    a.permissions = std::move(permissions);
    a.space = std::move(space);
    return a;
}

// The real host and floating window on the fake native window (work area 1920 x 1080), a recording
// tray, the runner channel and the manual scheduler; the service answers empty lists.
class HostTest : public AssistantTest
{
protected:
    void SetUp() override
    {
        AssistantTest::SetUp();
        server.on("GET", "/tasks", FakeResponse::json(200, "[]"));
        server.on("GET", "/meetings", FakeResponse::json(200, "[]"));
        server.on("GET", "/messages/unread", FakeResponse::json(200, R"({"unread":0})"));
        server.on("GET", "/notifications", FakeResponse::json(200, "[]"));
        AssistantHost::installFullWindow([](ProviderContainer &c, const Account &a, QWidget *parent) -> QWidget * {
            return new HomeScreen(c, a, parent);
        });
    }
    void TearDown() override
    {
        // A row's recorder goes with its row.
        tray->onEvent = nullptr;
        host.reset();
        RunnerChannel::stop();
        AssistantHost::installFullWindow(nullptr);
        AssistantTest::TearDown();
    }

    // A new world for the next row of a table: every fake made anew; prepare runs before the
    // container is made (preferences, the fresh sign-in flag).
    void fresh(const std::function<void()> &prepare = {})
    {
        TearDown();
        native = std::make_shared<FakeNativeWindow>(QSize(1920, 1080), QRect(0, 0, 1920, 1080));
        tray = std::make_shared<RecordingTray>();
        sounds = std::make_shared<FakeSoundPlayer>();
        launchEntry = std::make_shared<FakeLaunchService>();
        presence = std::make_shared<FakePresenceProbe>();
        preferences = std::make_shared<CountingPreferencesStore>();
        freshSignIn = std::make_shared<FreshSignIn>();
        server.clearRequests();
        if (prepare)
            prepare();
        SetUp();
    }

    std::vector<Override> overrides() override
    {
        auto o = AssistantTest::overrides();
        o.push_back(overrideWithValue(nativeWindowServiceProvider, std::shared_ptr<NativeWindowService>(native)));
        o.push_back(overrideWithValue(trayServiceProvider, std::shared_ptr<TrayService>(tray)));
        return o;
    }

    // The host, shown, before the turn on which it starts.
    AssistantHost &make(const Account &account, QSize size = QSize(560, 640))
    {
        host = std::make_unique<AssistantHost>(*container, account);
        host->resize(size);
        // Away from the pointer, which keeps a card up while it rests on it.
        host->move(700, 300);
        host->show();
        return *host;
    }
    // Made and started, with the first placement applied.
    AssistantHost &started(const Account &account)
    {
        make(account);
        turn();
        return *host;
    }
    // One turn of the loop on the manual scheduler: zero-delay timers and queued events run.
    void turn(std::chrono::milliseconds by = 0ms)
    {
        scheduler.advance(by);
        drainEvents();
        scheduler.advance(0ms);
        drainEvents();
    }
public:
    // Reached from the tables' steps too.
    std::shared_ptr<AssistantController> assistant() { return container->notifier(assistantControllerProvider); }
    const AssistantState &now() { return assistant()->state(); }

    NoticePtr raise(MascotEvent event, std::optional<QString> serverId = std::nullopt)
    {
        auto n = makeNotice(event, QStringLiteral("Revisar el pedido"), std::nullopt, std::move(serverId));
        assistant()->notify(n, KivoSound::task);
        return n;
    }
protected:
    template<typename W>
    W *shown() const
    {
        return qobject_cast<W *>(host->content());
    }
    // A button of the view on screen (a replaced view may wait for its deletion).
    QAbstractButton *button(const char *name) const
    {
        return host->content() ? host->content()->findChild<QAbstractButton *>(QLatin1String(name)) : nullptr;
    }

    std::shared_ptr<FakeNativeWindow> native
        = std::make_shared<FakeNativeWindow>(QSize(1920, 1080), QRect(0, 0, 1920, 1080));
    std::shared_ptr<RecordingTray> tray = std::make_shared<RecordingTray>();
    std::unique_ptr<AssistantHost> host;
};

} // namespace kivo::test
