/*
 * Gives the home screen a fixed account and a fresh state container, so it can open without a
 * sign-in or a running service. Each call to container() makes a new one with its own client,
 * token store and values, so nothing held in one run carries into the next. The caller owns the
 * container and must keep it alive longer than a screen built on it.
 */
#pragma once

// The owner and the container both shell benchmarks open the home screen with.

#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/auth/domain/Account.h"
#include "features/messages/application/ThreadController.h"
#include "features/session/application/ClientKind.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"
#include "features/tasks/application/TasksController.h"

#include <QNetworkAccessManager>

#include <memory>

namespace kivo::bench {

// Filled in by hand, so no request is made; fields not set here keep Account's own defaults.
inline Account owner()
{
    Account a;
    a.id = QStringLiteral("u-ana");
    a.displayName = QStringLiteral("Ana Torres");
    a.role = QStringLiteral("owner");
    a.experience = QStringLiteral("owner");
    a.sections = { "home", "chat", "tasks", "calendar", "business", "team", "more", "settings" };
    a.permissions = { "work.assigned", "tasks.team", "tasks.manage", "business.manage", "team.view",
        "reports.view", "team.settings", "plan.manage" };
    return a;
}

// Nothing listens there: every load fails at once, as an unreachable service would.
inline std::unique_ptr<ProviderContainer> container()
{
    // The task summary and the unread count are given as values below, so they hold figures even
    // though loads through this client fail.
    auto api = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), QStringLiteral("http://127.0.0.1:9"));
    return std::make_unique<ProviderContainer>(std::vector<Override> {
        overrideWithValue(apiClientProvider, api),
        overrideWithValue(tokenStoreProvider,
            std::shared_ptr<TokenStore>(std::make_shared<MemoryTokenStore>(QStringLiteral("token")))),
        overrideWithValue(clientKindProvider, QStringLiteral("desktop")),
        overrideWithValue(taskSummaryProvider, TaskSummary { 12, 7, 5, 3, 4 }),
        overrideWithValue(unreadMessagesProvider, qint64(3)),
    });
}

} // namespace kivo::bench
