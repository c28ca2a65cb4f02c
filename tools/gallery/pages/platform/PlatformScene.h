#pragma once

#include "Gallery.h"

#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/state/ProviderContainer.h"
#include "core/theme/AppPalette.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"

#include <QNetworkAccessManager>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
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
inline std::unique_ptr<ProviderContainer> platformContainer(
    std::vector<Override> overrides, QString baseUrl = QStringLiteral("http://127.0.0.1:9"))
{
    auto api = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), baseUrl);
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

// The signed-in page's ground, as the shell paints it under every screen: a radial gradient from
// the theme's glow near the top right corner to its background.
class PageGround : public QWidget
{
public:
    explicit PageGround(QWidget *view)
    {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(view);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppPalette colors = AppPalette::of(this);
        const QRectF r(rect());
        const QPointF centre(r.center().x() + 0.95 * r.width() / 2, r.center().y() - 0.9 * r.height() / 2);
        QRadialGradient g(centre, 1.3 * std::min(r.width(), r.height()));
        g.setColorAt(0, colors.glow);
        g.setColorAt(1, colors.background);
        QPainter(this).fillRect(rect(), g);
    }
};

inline QString widthName(QSize size)
{
    return size.width() > 600 ? QStringLiteral("_wide") : QStringLiteral("_narrow");
}

} // namespace kivo::gallery
