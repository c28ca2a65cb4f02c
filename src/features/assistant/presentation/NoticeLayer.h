#pragma once

#include "core/async/Scheduler.h"
#include "core/kit/ContainerLink.h"
#include "features/assistant/domain/AssistantState.h"
#include "features/assistant/presentation/NoticeToast.h"
#include "features/auth/domain/Account.h"
#include "features/welcome/presentation/KivoWelcomeOverlay.h"

#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace kivo {

class WindowWidthWatcher;

// The assistant inside the signed-in screen: the child (the shell) over the whole area and, in the
// bottom-right corner above it, the welcome or the first queued notice as a toast. After its first
// frame it puts the assistant into in-app mode and starts the notice watcher; nothing is drawn over
// the child before that. The overlay belongs to the layer, not to the child, so a new child (the
// window crossing 640 px) leaves a greeting or toast running as it was.
class NoticeLayer : public QWidget
{
    Q_OBJECT
public:
    static constexpr int wideWindow = 640;
    static constexpr int edge = 16;
    static constexpr int narrowBottom = 88;
    static constexpr int welcomeWidth = 428;
    static constexpr int welcomeHeight = 216;
    static constexpr int toastWidth = 356;

    NoticeLayer(ProviderContainer &container, Account account, QWidget *child, QWidget *parent = nullptr);
    ~NoticeLayer() override;

    // Puts a new child in; the old one is handed back (the caller decides when it goes).
    QWidget *replaceChild(QWidget *child);
    QWidget *child() const { return m_child; }
    const Account &account() const { return m_account; }

    // Whether the first-frame setup has run.
    bool isReady() const { return m_ready; }
    // What is drawn over the child now: the welcome, a toast, or nothing.
    KivoWelcomeOverlay *welcome() const { return m_welcome; }
    NoticeToast *toast() const { return m_toast; }
    // The box the overlay sits in, at the bottom right of it, for the current window and stage.
    QRect overlayBox() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void firstFrame();
    void follow(const AssistantState &state);
    void showWelcome();
    void showToast(const NoticePtr &notice);
    void clearWelcome();
    void clearToast();
    void place();
    std::function<void()> openFor(const NoticePtr &notice);
    void go(const QStringList &ids);

    ContainerLink m_link;
    Account m_account;
    QPointer<QWidget> m_child;
    QPointer<KivoWelcomeOverlay> m_welcome;
    QPointer<NoticeToast> m_toast;
    std::optional<Subscription> m_summary;
    std::unique_ptr<WindowWidthWatcher> m_width;
    TimerHandle m_firstFrame;
    AssistantStage m_stage = AssistantStage::inApp;
    bool m_ready = false;
};

} // namespace kivo
