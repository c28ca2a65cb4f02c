/*
 * Builds a shell test bench: account values to feed in, geometry helpers to measure the result,
 * and a harness that wires a provider container to fakes. A test constructs the harness, hands a
 * view to show(), drives it through shell() and advance(), then reads state() or the widgets. The
 * container and the root widget share the harness's lifetime, and the order in which its members
 * are declared decides what is still alive during teardown.
 */
#pragma once

#include "Await.h"
#include "FakeHttpServer.h"
#include "FakeNativeWindow.h"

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
#include "features/shell/presentation/ShellScreens.h"

#include <QNetworkAccessManager>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace kivo::test {

// The name is read as UTF-8 because it may hold accented letters, while the other strings must
// stay within Latin-1. The id is "id-" plus the name unchanged, spaces included, so two accounts
// with the same name get the same id. Sections and permissions become sets: duplicates collapse
// and the order given here is lost.
inline Account shellAccount(const char *name, const char *role, const char *space, const char *experience,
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

// The stand-in's sample accounts, as the shell sees them.
inline Account ana()
{
    return shellAccount("Ana Torres", "owner", "company", "owner",
        { "home", "chat", "tasks", "calendar", "business", "team", "more", "settings" },
        { "work.assigned", "tasks.team", "tasks.manage", "meetings.schedule", "business.manage", "team.view",
            "reports.view", "team.settings", "plan.manage" });
}
inline Account diego()
{
    return shellAccount("Diego Ramos", "superadmin", "company", "platform", { "home", "chat", "platform", "settings" },
        { "platform.ai", "plan.manage" });
}
inline Account elena()
{
    return shellAccount("Elena Vidal", "owner", "personal", "personal",
        { "home", "chat", "calendar", "business", "more", "settings" }, { "personal.tools", "business.manage" });
}
// Has the same sections and experience as the company owner but four permissions fewer, among them
// business.manage although "business" is still a section. That lets a test tell a section from the
// right to manage it. It is also the one sample with firstRelease set.
inline Account bruno()
{
    return shellAccount("Bruno Díaz", "manager", "company", "owner",
        { "home", "chat", "tasks", "calendar", "business", "team", "more", "settings" },
        { "work.assigned", "tasks.team", "tasks.manage", "team.view", "reports.view" }, true);
}

// Where a rail row's rounded box (10 pixels in from its sides) ends on the right, at the row's
// vertical centre, and where a floating label's left centre is, in the window's coordinates.
inline QPoint rowRightCentre(const QWidget *row, const QWidget *window)
{
    // A row 220 wide and 41 high gives (210, 20) in its own coordinates, since the halving rounds
    // down, and mapTo then shifts that to the window. The window must be an ancestor of the row.
    return row->mapTo(window, QPoint(row->width() - 10, row->height() / 2));
}
inline QPoint labelLeftCentre(const QWidget *label)
{
    // x() and y() are relative to the label's parent, so this matches rowRightCentre() only when
    // the label is a direct child of the window.
    return QPoint(label->x(), label->y() + label->height() / 2);
}

// The shell over a fake service (counters answer 0 unless scripted), a memory token store, a fake
// window, a manual clock and motion on unless asked; no screen factory is installed.
struct ShellHarness
{
    explicit ShellHarness(bool reducedMotion = false, QString kind = QStringLiteral("desktop"))
        : clockGuard(clock)
        , motion(reducedMotion)
        , windows(std::make_shared<FakeNativeWindow>())
    {
        auto api = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), server.baseUrl());
        // The fakes are passed as pointers to their interfaces, so each override carries the
        // interface type; windows keeps the concrete type for tests to inspect the same object.
        container = std::make_unique<ProviderContainer>(std::vector<Override> {
            overrideWithValue(apiClientProvider, api),
            overrideWithValue(tokenStoreProvider,
                std::shared_ptr<TokenStore>(std::make_shared<MemoryTokenStore>(QStringLiteral("token-1")))),
            overrideWithValue(nativeWindowServiceProvider, std::shared_ptr<NativeWindowService>(windows)),
            overrideWithValue(clientKindProvider, kind),
        });
        root = std::make_unique<QWidget>();
        // Attached before show() adds a view, so the container is already in place when the view
        // joins the root.
        container->attachTo(root.get());
        auto *l = new QVBoxLayout(root.get());
        // Without margins the view can fill the root, so positions in one match positions in the
        // other.
        l->setContentsMargins(0, 0, 0, 0);
    }

    // Shows view as the root's only content at the given size.
    template<typename View>
    View *show(View *view, QSize size = QSize(1200, 800))
    {
        // The layout reparents the view to the root, which then deletes it, so pass a
        // heap-allocated widget. A second call would stack another view below the first.
        root->layout()->addWidget(view);
        root->resize(size);
        root->show();
        drainEvents();
        return view;
    }

    ShellController &shell() { return *container->notifier(shellControllerProvider); }
    // Returned by value: a snapshot to read again after each action.
    ShellState state() { return container->read(shellControllerProvider); }
    void advance(std::chrono::milliseconds by)
    {
        // Callbacks that fall due run first, then the events they queued are drained, before the
        // test looks at the result.
        clock.advance(by);
        drainEvents();
    }

    // Must precede clockGuard, which is built from it and has to be destroyed before it.
    ManualScheduler clock;
    ScopedScheduler clockGuard;
    ScopedMotionSettings motion;
    ScopedShellScreens screens;
    FakeHttpServer server;
    std::shared_ptr<FakeNativeWindow> windows;
    std::unique_ptr<ProviderContainer> container;
    // Declared last so it is destroyed first, taking its views down while the container and the
    // fakes still exist.
    std::unique_ptr<QWidget> root;
};

} // namespace kivo::test
