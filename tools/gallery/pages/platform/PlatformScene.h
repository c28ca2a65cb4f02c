#pragma once

#include "Gallery.h"

#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"

#include <QNetworkAccessManager>
#include <QVBoxLayout>
#include <QWidget>

#include <coroutine>

namespace kivo::gallery {

// An await that never resumes: a load or a save that stays under way for the picture.
struct Never
{
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept { }
    void await_resume() const noexcept { }
};

// The session's providers over a service that is not there, with the given overrides.
inline std::unique_ptr<ProviderContainer> platformContainer(std::vector<Override> overrides)
{
    auto api = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), QStringLiteral("http://127.0.0.1:9"));
    overrides.push_back(overrideWithValue(apiClientProvider, api));
    overrides.push_back(overrideWithValue(
        tokenStoreProvider, std::shared_ptr<TokenStore>(std::make_shared<MemoryTokenStore>(QStringLiteral("tok")))));
    return std::make_unique<ProviderContainer>(std::move(overrides));
}

inline QWidget *fillWindow(Context &g, ProviderContainer &container, QSize size, QWidget *view)
{
    QWidget *w = g.window(size);
    container.attachTo(w);
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(view);
    w->show();
    return w;
}

inline QString widthName(QSize size)
{
    return size.width() > 600 ? QStringLiteral("_wide") : QStringLiteral("_narrow");
}

} // namespace kivo::gallery
