#pragma once

#include "../shell/ClientShellParts.h"
#include "FakeHttpServer.h"
#include "FakeNativeWindow.h"

#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/state/ProviderContainer.h"
#include "core/window/WindowSizer.h"
#include "features/auth/application/AuthController.h"
#include "features/session/application/ClientKind.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QWidget>

#include <memory>
#include <vector>

namespace kivo::test {

// Records the layouts asked for; the window itself is the fake's business.
class RecordingSizer final : public WindowSizer
{
public:
    std::vector<WindowLayout> layouts;
    QCoro::Task<> apply(WindowLayout layout) override
    {
        layouts.push_back(layout);
        co_return;
    }
    int shows = 0;
    QCoro::Task<> show() override
    {
        ++shows;
        co_return;
    }
};

// An account as the service describes it.
inline QByteArray accountJson(const QByteArray &name, const QByteArray &space = "company",
    bool linked = false, const QByteArray &experience = "owner", const QByteArray &permissions = "[]",
    bool mustChange = false, const QByteArray &role = "owner")
{
    return "{\"id\":\"id-" + name + "\",\"display_name\":\"" + name + "\",\"role\":\"" + role
        + "\",\"must_change_password\":" + (mustChange ? "true" : "false") + ",\"space\":\"" + space
        + "\",\"linked\":" + (linked ? "true" : "false") + ",\"experience\":\"" + experience
        + "\",\"sections\":[\"home\"],\"permissions\":" + permissions + "}";
}

// The session's providers over a fake service, a memory token store, a fake window and a sizer
// that records, with a root window that hosts the dialogs and snack bars.
struct SignInHarness
{
    explicit SignInHarness(
        QString clientKind = QStringLiteral("desktop"), std::optional<QString> storedToken = std::nullopt)
        : tokens(std::make_shared<MemoryTokenStore>(storedToken))
        , windows(std::make_shared<FakeNativeWindow>())
        , sizer(std::make_shared<RecordingSizer>())
    {
        auto api = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), server.baseUrl());
        container = std::make_unique<ProviderContainer>(std::vector<Override> {
            overrideWithValue(apiClientProvider, api),
            overrideWithValue(tokenStoreProvider, std::shared_ptr<TokenStore>(tokens)),
            overrideWithValue(nativeWindowServiceProvider, std::shared_ptr<NativeWindowService>(windows)),
            overrideWithValue(windowSizerProvider, std::shared_ptr<WindowSizer>(sizer)),
            overrideWithValue(clientKindProvider, clientKind),
        });
        root = std::make_unique<QWidget>();
        container->attachTo(root.get());
        // The briefing is prepared quietly for every account.
        server.on("GET", "/briefing*", FakeResponse::json(200, "{}"));
    }

    AuthController &auth() { return *container->notifier(authControllerProvider); }
    AuthState state() { return container->read(authControllerProvider); }
    // A copy of the signed-in account, if any.
    std::optional<Account> account()
    {
        const AuthState s = state();
        if (const Account *a = signedInAccount(s))
            return *a;
        return std::nullopt;
    }

    // Shows view as the root's only content at the given size.
    template<typename View>
    View *show(View *view, QSize size)
    {
        view->setParent(root.get());
        root->resize(size);
        view->setGeometry(QRect(QPoint(0, 0), size));
        root->show();
        view->show();
        return view;
    }

    FakeHttpServer server;
    std::shared_ptr<MemoryTokenStore> tokens;
    std::shared_ptr<FakeNativeWindow> windows;
    std::shared_ptr<RecordingSizer> sizer;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> root;
};

template<typename T = QWidget>
T *find(const QObject *in, const QString &name)
{
    return in->findChild<T *>(name);
}

} // namespace kivo::test
