/*
 * Puts a MobileShell on top of the general shell harness and sends it input. The constructor
 * prepares the container and the server, show() creates the shell and stores it, and find() and
 * the clicks then work on it, with settle() running what the input posted. show() must come before
 * find() or a click by name, because both go through the shell pointer, which is null until then.
 */
#pragma once

#include "../shell/ClientShellParts.h"
#include "../shell/ShellHarness.h"

#include <gtest/gtest.h>

#include "features/shell/application/MobileWelcomeState.h"
#include "features/shell/presentation/ItemContent.h"
#include "features/shell/presentation/MobileShell.h"

#include <QApplication>
#include <QTest>

namespace kivo::test {

// The phone shell at 390 × 800 over the shell's harness; extra overrides go into a fresh container.
struct PhoneHarness
{
    explicit PhoneHarness(std::vector<Override> extra = {}) : h(true)
    {
        if (!extra.empty()) {
            // The new container knows nothing of the harness's own overrides, so the client, token
            // store and window service are given again, bound to the same fake server and window
            // object.
            auto api = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), h.server.baseUrl());
            std::vector<Override> all {
                overrideWithValue(apiClientProvider, api),
                overrideWithValue(tokenStoreProvider,
                    std::shared_ptr<TokenStore>(std::make_shared<MemoryTokenStore>(QStringLiteral("token-1")))),
                overrideWithValue(nativeWindowServiceProvider, std::shared_ptr<NativeWindowService>(h.windows)),
                overrideWithValue(clientKindProvider, QStringLiteral("desktop")),
            };
            for (auto &o : extra)
                all.push_back(std::move(o));
            // This replaces the harness's container, so it has to happen before a shell holds a
            // reference to the old one.
            h.container = std::make_unique<ProviderContainer>(std::move(all));
            h.container->attachTo(h.root.get());
        }
        h.server.setFallback([](const RecordedRequest &) { return FakeResponse::json(200, "[]"); });
    }
    ~PhoneHarness()
    {
        // The shell goes before its container.
        h.root.reset();
    }

    MobileShell *show(Account account, QSize size = QSize(390, 800))
    {
        shell = h.show(new MobileShell(*h.container, std::move(account)), size);
        return shell;
    }
    template<typename T = QWidget>
    T *find(const QString &name) const
    {
        return shell->findChild<T *>(name);
    }
    void click(QWidget *w, Qt::MouseButton button = Qt::LeftButton)
    {
        // On null this records the failure and leaves click() alone; the calling test goes on.
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, button, {}, w->rect().center());
        settle();
    }
    void click(const QString &name) { click(find(name)); }
    // Draining events does not by itself run deleteLater() deletions, so they are sent explicitly;
    // the second drain handles what the destructors posted.
    static void settle()
    {
        drainEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        drainEvents();
    }
    // Requests whose path starts with prefix.
    int requestsTo(const QString &prefix) const
    {
        int n = 0;
        for (const auto &r : h.server.requests())
            n += r.path().startsWith(prefix.toUtf8()) ? 1 : 0;
        return n;
    }

    ShellHarness h;
    MobileShell *shell = nullptr;
};

} // namespace kivo::test
