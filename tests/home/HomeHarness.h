/*
 * Supplies ready-made accounts and a small running client for tests that show home views. The
 * account builders differ in role, space, experience, sections and permissions, which is what the
 * views choose their content by. HomeHarness joins a fake HTTP server, a provider container and a
 * root widget. Time stands still until a test calls advance, so timers and animations can be
 * checked at exact moments. Server answers are best registered before show, because a view may ask
 * for its data as soon as it is made.
 */
#pragma once

#include "Await.h"
#include "FakeHttpServer.h"

#include "core/async/ManualScheduler.h"
#include "core/motion/MotionSettings.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/auth/domain/Account.h"
#include "features/session/application/ClientKind.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"
#include "features/shell/application/ShellController.h"

#include <QNetworkAccessManager>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace kivo::test {

// The id is "id-" plus the name, so two accounts with one name share an id. The name is read as
// UTF-8 for its accents, while role, space and experience are read as Latin-1 and should stay
// ASCII. The lists become sets, so order and duplicates are lost.
inline Account homeAccount(const char *name, const char *role, const char *space, const char *experience,
    QStringList sections, QStringList permissions, bool firstRelease = false)
{
    Account a;
    a.id = QStringLiteral("id-") + QString::fromUtf8(name);
    a.displayName = QString::fromUtf8(name);
    a.role = QString::fromLatin1(role);
    a.space = QString::fromLatin1(space);
    a.experience = QString::fromLatin1(experience);
    a.firstRelease = firstRelease;
    a.sections = QSet<QString>(sections.begin(), sections.end());
    a.permissions = QSet<QString>(permissions.begin(), permissions.end());
    return a;
}

inline const QStringList companySections { "home", "chat", "tasks", "calendar", "business", "team", "more",
    "settings" };

// The stand-in's kinds of account.
inline Account businessOwner()
{
    // Has three permissions more than owner(): meetings.schedule, business.manage and plan.manage.
    return homeAccount("Ana Torres", "owner", "company", "owner", companySections,
        { "work.assigned", "tasks.team", "tasks.manage", "meetings.schedule", "business.manage", "team.view",
            "reports.view", "team.settings", "plan.manage" });
}
inline Account owner(QStringList sections = companySections)
{
    return homeAccount("Olga Ruiz", "owner", "company", "owner", sections,
        { "work.assigned", "tasks.team", "tasks.manage", "team.view", "reports.view", "team.settings" });
}
inline Account manager()
{
    // Keeps the owner experience but lacks the owner's reports.view and team.settings.
    return homeAccount("Marta Gil", "manager", "company", "owner", companySections,
        { "work.assigned", "tasks.team", "tasks.manage", "team.view" });
}
inline Account employee()
{
    return homeAccount("Carla Gómez", "employee", "company", "employee",
        { "home", "chat", "tasks", "calendar", "settings" }, { "work.assigned", "meetings.schedule" });
}
inline Account platformAdmin()
{
    return homeAccount("Diego Ruiz", "superadmin", "company", "platform", { "home", "chat", "platform", "settings" },
        { "platform.ai", "plan.manage" });
}
inline Account personalSpace()
{
    return homeAccount("Elena Martín", "owner", "personal", "personal", { "home", "chat", "calendar", "more", "settings" },
        { "personal.tools" });
}

// A container over the fake server (a memory token store, a desktop client), a manual
// clock, motion on unless asked, and a root widget to show views in.
struct HomeHarness
{
    explicit HomeHarness(bool reducedMotion = false, std::vector<Override> extra = {},
        QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(9, 0)))
        : clock(start)
        , clockGuard(clock)
        , motion(reducedMotion)
    {
        auto api = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), server.baseUrl());
        std::vector<Override> overrides {
            overrideWithValue(apiClientProvider, api),
            overrideWithValue(tokenStoreProvider,
                std::shared_ptr<TokenStore>(std::make_shared<MemoryTokenStore>(QStringLiteral("token-1")))),
            overrideWithValue(clientKindProvider, QStringLiteral("desktop")),
        };
        // A test's own overrides are added after the defaults. They can be moved out because extra
        // was taken by value.
        for (Override &o : extra)
            overrides.push_back(std::move(o));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        root = std::make_unique<QWidget>();
        container->attachTo(root.get());
        auto *l = new QVBoxLayout(root.get());
        // Without margins a view gets exactly the size passed to show, which matters to tests that
        // check one pixel either side of a width limit.
        l->setContentsMargins(0, 0, 0, 0);
    }

    // The layout gives the view to root, so root deletes it and the returned pointer is only
    // borrowed. The size is that of the window. Events are drained so that layout and other posted
    // work is done before the test looks.
    template<typename View>
    View *show(View *view, QSize size = QSize(1200, 800))
    {
        root->layout()->addWidget(view);
        root->resize(size);
        root->show();
        drainEvents();
        return view;
    }

    void advance(std::chrono::milliseconds by)
    {
        clock.advance(by);
        drainEvents();
    }

    // The order of these members matters. The guard is built from the clock, so the clock comes
    // first. Destruction runs backwards: root deletes its views while the container, server and
    // clock are still there.
    ManualScheduler clock;
    ScopedScheduler clockGuard;
    ScopedMotionSettings motion;
    FakeHttpServer server;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> root;
};

} // namespace kivo::test
