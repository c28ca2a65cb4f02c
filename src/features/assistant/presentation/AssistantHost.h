#pragma once

#include "core/kit/ContainerLink.h"
#include "features/auth/domain/Account.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace kivo {

// The root view of the one window for a signed-in desktop account that lives with the floating
// assistant. Two looks, chosen by the account alone: the island look (first-release accounts:
// greeting pill, island cards, island panel and the full window on request) and the compact look
// (welcome card, toasts, compact panel; never the full window). It maps the assistant's state onto
// where the native window sits (placements, each applied on the next turn) and what it draws (one
// content slot, kept while its kind and notice stay the same).
class AssistantHost : public QWidget
{
    Q_OBJECT
public:
    // What the window draws.
    enum class Content { none, fullWindow, greeting, welcome, islandPanel, compactPanel, islandNotice, toast };

    // The full main window the island look opens (the signed-in main screen). The application
    // installs it once; without one the host shows an empty page there.
    using FullWindow = std::function<QWidget *(ProviderContainer &, const Account &, QWidget *)>;
    static void installFullWindow(FullWindow build);

    static constexpr std::chrono::milliseconds toggleGuard { 400 };

    AssistantHost(ProviderContainer &container, Account account, QWidget *parent = nullptr);
    ~AssistantHost() override;

    const Account &account() const;
    bool isIsland() const;
    // The start-up has run (the turn after the host was put up).
    bool started() const;
    Content contentKind() const;
    QWidget *content() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kivo
