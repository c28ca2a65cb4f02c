/*
 * Sets up scenes for gallery pages that show views backed by providers. A page passes its
 * overrides to sceneContainer(), mounts a view with fill() and hands the returned window to the
 * context's capture(), which destroys it. Pending holds a load or send in its busy state for the
 * picture, and drawnPhoto() supplies image bytes without a file.
 */
#pragma once

#include "Gallery.h"

#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <QWidget>

#include <coroutine>

namespace kivo::gallery::teamwork {

// An await that never resumes: a load or a send that stays under way for the picture.
struct Pending
{
    bool await_ready() const noexcept { return false; }
    // The handle is dropped, so nothing here can resume the coroutine, and await_resume() is not
    // reached.
    void await_suspend(std::coroutine_handle<>) const noexcept { }
    void await_resume() const noexcept { }
};

inline std::unique_ptr<ProviderContainer> sceneContainer(std::vector<Override> overrides)
{
    // A request that the page's overrides do not replace goes to the loopback address, not to a
    // real service.
    auto api = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), QStringLiteral("http://127.0.0.1:9"));
    overrides.push_back(overrideWithValue(apiClientProvider, api));
    overrides.push_back(overrideWithValue(
        tokenStoreProvider, std::shared_ptr<TokenStore>(std::make_shared<MemoryTokenStore>(QStringLiteral("tok")))));
    return std::make_unique<ProviderContainer>(std::move(overrides));
}

inline QWidget *fill(Context &g, ProviderContainer &container, QSize size, QWidget *view)
{
    QWidget *w = g.window(size);
    // Attached before the view is added and shown, so the view never appears in a window without
    // its container.
    container.attachTo(w);
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(view);
    w->show();
    return w;
}

inline QString widthName(QSize size)
{
    // Exactly 600 is still narrow; 601 is wide.
    return size.width() > 600 ? QStringLiteral("_wide") : QStringLiteral("_narrow");
}

// A drawn snapshot: an evening sky over hills with a bakery counter's warm light.
inline QByteArray drawnPhoto(int w = 800, int h = 600)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(0x1E, 0x3A, 0x8A));
    sky.setColorAt(0.55, QColor(0xF9, 0x73, 0x16));
    sky.setColorAt(1, QColor(0xFD, 0xE6, 0x8A));
    p.fillRect(image.rect(), sky);
    // At 800x600 the centre is (560, 330) with radius 108, level with the sky's orange stop. The
    // gradient turns transparent at the ellipse's edge, so the sun shows no rim.
    QRadialGradient sun(w * 0.7, h * 0.55, h * 0.18);
    sun.setColorAt(0, QColor(255, 250, 220));
    sun.setColorAt(1, QColor(255, 200, 120, 0));
    p.setBrush(sun);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(w * 0.7, h * 0.55), h * 0.18, h * 0.18);
    QPainterPath far;
    far.moveTo(0, h * 0.7);
    far.cubicTo(w * 0.25, h * 0.55, w * 0.5, h * 0.78, w, h * 0.62);
    // Closing the curve along the bottom corners fills everything below the ridge; the nearer hill
    // is painted later and covers its lower part.
    far.lineTo(w, h);
    far.lineTo(0, h);
    p.setBrush(QColor(0x4C, 0x1D, 0x95));
    p.drawPath(far);
    QPainterPath near;
    near.moveTo(0, h * 0.85);
    near.cubicTo(w * 0.3, h * 0.74, w * 0.6, h * 0.95, w, h * 0.8);
    near.lineTo(w, h);
    near.lineTo(0, h);
    p.setBrush(QColor(0x2E, 0x10, 0x65));
    p.drawPath(near);
    // Painting must end before the image is encoded.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into `bytes`, which is complete once save() returns.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 88);
    return bytes;
}

} // namespace kivo::gallery::teamwork
