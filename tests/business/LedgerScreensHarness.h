#pragma once

#include "Await.h"
#include "FakeHttpServer.h"

#include "core/async/ManualScheduler.h"
#include "core/motion/MotionSettings.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/state/ProviderContainer.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/SnackBarHost.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"

#include <QNetworkAccessManager>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace kivo::test {

// The ledger's providers over the fake service and a memory token store holding "tok-1", a window
// of the given size that hosts dialogs and snack bars, the manual clock (2 March 2026, 09:00) and no
// motion, so that dialogs come and go at once.
struct LedgerHarness
{
    LedgerHarness()
        : tokens(std::make_shared<MemoryTokenStore>(QStringLiteral("tok-1")))
    {
        auto api = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), server.baseUrl());
        container = std::make_unique<ProviderContainer>(std::vector<Override> {
            overrideWithValue(apiClientProvider, api),
            overrideWithValue(tokenStoreProvider, std::shared_ptr<TokenStore>(tokens)),
        });
        root = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(root.get());
        column->setContentsMargins(0, 0, 0, 0);
    }
    ~LedgerHarness()
    {
        root.reset();
        container.reset();
        drainEvents();
    }

    template<typename Screen>
    Screen *show(QSize size = QSize(1200, 800))
    {
        auto *screen = new Screen(*container);
        root->layout()->addWidget(screen);
        root->resize(size);
        root->show();
        drainEvents();
        return screen;
    }

    QWidget *topDialog() { return DialogHost::of(root.get())->topDialog(); }
    QString snack() { return SnackBarHost::of(root.get())->currentMessage(); }
    int count(const QByteArray &method, const QByteArray &path) const
    {
        return int(server.requestsTo(method, path).size());
    }

    ScopedMotionSettings motion { true };
    ManualScheduler clock;
    ScopedScheduler scoped { clock };
    FakeHttpServer server;
    std::shared_ptr<MemoryTokenStore> tokens;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> root;
};

} // namespace kivo::test
