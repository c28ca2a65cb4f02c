#pragma once

#include "bench/harness/ListBench.h"
#include "core/motion/MotionSettings.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"

#include <QNetworkAccessManager>
#include <QVBoxLayout>

namespace kivo::bench {

// The session a screen reads: a stored token and a client of a service that is not there (every
// answer comes from the overrides), then the overrides.
inline std::vector<Override> sessionWith(std::vector<Override> overrides)
{
    overrides.push_back(overrideWithValue(apiClientProvider,
        std::make_shared<ApiClient>(
            std::make_shared<QNetworkAccessManager>(), QStringLiteral("http://127.0.0.1:9"))));
    overrides.push_back(overrideWithValue(tokenStoreProvider,
        std::shared_ptr<TokenStore>(std::make_shared<MemoryTokenStore>(QStringLiteral("tok")))));
    return overrides;
}

// A screen in its window as a list benchmark builds it: its providers (sessionWith the overrides),
// motion still (rows in place, as after their entrance), a themed window of the size that holds the
// container. build(container) makes the screen; once it is in the window, what was posted is
// delivered, as a first turn of the loop would. The caller sets the scene's area and checks.
template<typename Build>
ListScene screenScene(QSize size, std::vector<Override> overrides, Build build)
{
    struct Keep
    {
        explicit Keep(std::vector<Override> o) : container(sessionWith(std::move(o))) { }
        ScopedMotionSettings still { true };
        ProviderContainer container;
    };
    auto keep = std::make_shared<Keep>(std::move(overrides));
    ListScene scene;
    scene.keep = keep;
    scene.window = benchWindow(size);
    keep->container.attachTo(scene.window.get());
    columnOf(*scene.window)->addWidget(build(keep->container));
    QCoreApplication::sendPostedEvents();
    return scene;
}

} // namespace kivo::bench
