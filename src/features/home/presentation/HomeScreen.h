#pragma once

#include "core/async/Scheduler.h"
#include "core/kit/ContainerLink.h"
#include "features/auth/domain/Account.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace kivo {

class NoticeLayer;
class WindowWidthWatcher;

// The signed-in main screen: the desktop shell from 640 logical pixels of window width, the phone
// shell below, inside the assistant's notice layer. Crossing 640 builds the new shell before the old
// one goes, so the shell's state carries over.
class HomeScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int desktopWidth = 640;

    HomeScreen(ProviderContainer &container, Account account, QWidget *parent = nullptr);
    ~HomeScreen() override;
    const Account &account() const { return m_account; }
    // The shell shown now (an AppShell or the phone shell), or nullptr before the first layout.
    QWidget *shell() const;
    bool isDesktop() const { return m_desktop; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void choose();
    void sweep();

    ContainerLink m_link;
    Account m_account;
    NoticeLayer *m_layer;
    std::unique_ptr<WindowWidthWatcher> m_watcher;
    bool m_built = false;
    bool m_desktop = false;
    // Shells swapped out, deleted once the new one is on screen.
    std::vector<QPointer<QWidget>> m_retired;
    TimerHandle m_sweep;
};

} // namespace kivo
