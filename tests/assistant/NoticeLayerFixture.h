#pragma once

#include "WatcherFixture.h"

#include "core/motion/MotionSettings.h"
#include "features/assistant/presentation/NoticeLayer.h"
#include "features/assistant/presentation/NoticeToast.h"
#include "features/companion/presentation/MascotEventToast.h"
#include "features/session/application/ClientKind.h"
#include "features/shell/application/ShellController.h"

#include <QAbstractButton>
#include <QCursor>
#include <QVBoxLayout>
#include <QWidget>

namespace kivo::test {

inline Account layerAccount(const char *name, const char *space, QStringList sections, QStringList permissions,
    bool firstRelease = false)
{
    Account a;
    a.id = QStringLiteral("id-") + QString::fromUtf8(name);
    a.displayName = QString::fromUtf8(name);
    a.role = QStringLiteral("owner");
    a.space = QString::fromLatin1(space);
    a.experience = QStringLiteral("owner");
    a.firstRelease = firstRelease;
    a.sections = QSet<QString>(sections.begin(), sections.end());
    a.permissions = QSet<QString>(permissions.begin(), permissions.end());
    return a;
}

inline const QStringList allSections { "home", "chat", "tasks", "calendar", "business", "team", "more", "settings" };

// The owner of a company: every work item.
inline Account companyOwner()
{
    return layerAccount("Ana Torres", "company", allSections,
        { "work.assigned", "tasks.team", "tasks.manage", "business.manage", "team.view", "reports.view",
            "team.settings", "plan.manage" });
}
// Works in a company but is given no work of their own (no "work.assigned").
inline Account companyViewer()
{
    return layerAccount("Luis Prado", "company", allSections, { "team.view" });
}
// A company account whose sections leave out the calendar and the team.
inline Account ownerWithoutCalendar()
{
    return layerAccount("Olga Ruiz", "company", { "home", "chat", "tasks", "settings" }, { "work.assigned" });
}
inline Account personalUser()
{
    return layerAccount("Elena Martín", "personal", { "home", "chat", "calendar", "more", "settings" },
        { "personal.tools" });
}
inline Account firstReleaseOwner()
{
    return layerAccount("Nora Vidal", "company", allSections, { "work.assigned", "tasks.manage", "team.view" }, true);
}
// Platform staff: neither tasks nor the calendar.
inline Account platformStaff()
{
    return layerAccount("Diego Ruiz", "company", { "home", "chat", "platform", "settings" }, { "platform.ai" });
}

// The layer over a plain child in a window of its own, on the scripted service, time moved by hand.
class LayerTest : public AssistantTest
{
protected:
    void SetUp() override
    {
        AssistantTest::SetUp();
        service.install(server);
        shellKeep.emplace(container->watch(shellControllerProvider, [](const ShellState &) { }));
        controller();
    }
    void TearDown() override
    {
        root.reset();
        drainEvents();
        shellKeep.reset();
        AssistantTest::TearDown();
    }
    std::vector<Override> overrides() override
    {
        auto o = AssistantTest::overrides();
        o.push_back(overrideWithValue(clientKindProvider, clientKind));
        return o;
    }

    // Shows the layer in a window of the given size; its first frame has not passed yet.
    NoticeLayer *mount(const Account &account, QSize size = QSize(1200, 800))
    {
        root = std::make_unique<QWidget>();
        container->attachTo(root.get());
        auto *column = new QVBoxLayout(root.get());
        column->setContentsMargins(0, 0, 0, 0);
        shellChild = new QWidget;
        layer = new NoticeLayer(*container, account, shellChild, root.get());
        column->addWidget(layer);
        root->resize(size);
        awayFromPointer(root.get());
        root->show();
        drainEvents();
        return layer;
    }
    // Lets the first frame pass.
    NoticeLayer *mountReady(const Account &account, QSize size = QSize(1200, 800))
    {
        mount(account, size);
        advance(std::chrono::milliseconds(0));
        return layer;
    }
    void advance(std::chrono::milliseconds by)
    {
        scheduler.advance(by);
        drainEvents();
    }
    std::shared_ptr<NoticeWatcher> watcher() { return container->read(noticeWatcherProvider); }
    void settle(int checks)
    {
        ASSERT_TRUE(spinUntil([&] { return watcher()->checksCompleted() >= checks; }));
        drainEvents();
    }
    QString shellItem() const
    {
        const ShellState s = container->read(shellControllerProvider);
        return s.item ? s.item->id : QString();
    }
    QList<QByteArray> paths() const
    {
        QList<QByteArray> out;
        for (const auto &r : server.requests())
            out << r.method + ' ' + r.path();
        return out;
    }

    // A card under the pointer waits for it to leave: the windows open where it is not.
    static void awayFromPointer(QWidget *window) { window->move(QCursor::pos() + QPoint(40, 40)); }

    static MascotEventToast *cardOf(NoticeToast *toast)
    {
        return toast ? toast->findChild<MascotEventToast *>() : nullptr;
    }
    MascotEventToast *card() const { return cardOf(layer ? layer->toast() : nullptr); }
    // The drawn card of the toast in layer coordinates (the shadow margin left out).
    QRect cardFrame() const
    {
        NoticeToast *t = layer->toast();
        const int shadow = (t->maximumWidth() - MascotEventToast::maxCardWidth) / 2;
        return t->geometry().adjusted(shadow, shadow, -shadow, -shadow);
    }

    ScopedMotionSettings motion { false };
    QString clientKind = QStringLiteral("desktop");
    Service service;
    std::optional<Subscription> shellKeep;
    std::unique_ptr<QWidget> root;
    QPointer<NoticeLayer> layer;
    QPointer<QWidget> shellChild;
};

} // namespace kivo::test
