#pragma once

#include "core/async/Scheduler.h"
#include "core/kit/ContainerLink.h"
#include "features/assistant/data/AssistantChat.h"
#include "features/assistant/presentation/ChatBubbleColumn.h"

#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace kivo {

class IconButton;
class PromptBar;
class ProposalCard;

// The parts of a full page that the chat's home layout shows around the thread.
struct HomeChatContent
{
    // The page's greeting: large while the conversation is empty, small (compact) above the thread,
    // thinking while busy.
    std::function<QWidget *(bool busy, bool compact)> hero;
    // The quick-access view under the prompt bar while the conversation is empty.
    std::function<QWidget *()> quickAccess;
};

struct ChatSectionOptions
{
    std::optional<QString> conversationId; // the stored conversation to open; none starts a new one
    std::function<void(const QString &)> onConversation; // after every answer, while the section lives
    std::optional<HomeChatContent> home; // given: the home layout; not: the small card
    // Given: plan and limit refusals go here instead of the thread. It may be called after the
    // section went (the refusal still reaches the user), so it guards its own target.
    std::function<void(const ChatUnavailable &)> onUnavailable;
};

// The conversation with the assistant: the thread of bubbles, the proposal cards after them, and a
// prompt. One turn at a time; a turn that failed and is sent again with the same text keeps its
// request id, so the service answers it once.
class ChatSection : public QWidget
{
    Q_OBJECT
public:
    static const QString failedText; // "No pude responder. Inténtalo de nuevo."
    static const QString typingText; // "KIVO está escribiendo…"
    // The refusals for the plan and its limits.
    static bool isPlanRefusal(const std::optional<QString> &code);

    explicit ChatSection(
        ProviderContainer &container, ChatSectionOptions options = {}, QWidget *parent = nullptr);
    ~ChatSection() override;

    // Sends text, or else the small card's field; blank text, or a send while busy, does nothing.
    void send(std::optional<QString> text = std::nullopt);

    bool isBusy() const { return m_busy; }
    bool isHome() const { return m_options.home.has_value(); }
    const std::vector<ChatBubble> &bubbles() const;
    const std::vector<ProposedAction> &proposals() const { return m_proposals; }
    const std::optional<QString> &conversationId() const { return m_conversationId; }
    // The failed turn that the same text would send again: (text, request id).
    const std::optional<std::pair<QString, QString>> &lastFailed() const { return m_lastFailed; }
    // Whether the home layout shows its empty form (large greeting, tiles).
    bool showsEmptyForm() const;

    ChatBubbleColumn *thread() const { return m_column; }
    QScrollArea *threadScroll() const { return m_threadScroll; }
    PromptBar *promptBar() const { return m_prompt; }
    QLineEdit *field() const { return m_field; }
    IconButton *sendButton() const { return m_sendButton; }
    QLabel *typingLine() const { return m_typing; }
    // The greeting shown now: the large one of the empty form or the small one above the thread.
    QWidget *hero() const;
    QWidget *quickAccess() const { return m_quick; }
    ProposalCard *cardFor(const QString &actionId) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Turn;
    void buildHome();
    void buildSmall();
    QWidget *buildThread(QWidget *parent);
    void loadHistory();
    void historyLoaded(std::vector<ChatBubble> bubbles);
    void turnEnded(std::optional<ChatBubble> bubble, std::vector<ProposedAction> actions);
    void setBusy(bool busy);
    void follow();
    void scrollToEnd();
    void jumpToEnd();

    ContainerLink m_link;
    ChatSectionOptions m_options;
    std::optional<QString> m_conversationId;
    std::vector<ProposedAction> m_proposals;
    std::optional<std::pair<QString, QString>> m_lastFailed;
    bool m_busy = false;

    QStackedLayout *m_pages = nullptr; // home: the empty form and the thread
    QWidget *m_emptyPage = nullptr;
    QWidget *m_threadPage = nullptr;
    QVBoxLayout *m_emptyPromptSlot = nullptr;
    QVBoxLayout *m_threadPromptSlot = nullptr;
    QVBoxLayout *m_heroSlot = nullptr;
    QWidget *m_largeHero = nullptr;
    QWidget *m_compactHero = nullptr;
    QWidget *m_quick = nullptr;
    std::optional<bool> m_heroBusy;

    QScrollArea *m_threadScroll = nullptr;
    ChatBubbleColumn *m_column = nullptr;
    QVBoxLayout *m_cards = nullptr;
    std::map<QString, ProposalCard *> m_cardById;
    QLabel *m_typing = nullptr;
    PromptBar *m_prompt = nullptr;
    QLineEdit *m_field = nullptr;
    IconButton *m_sendButton = nullptr;
    bool m_followEnd = false;
    TimerHandle m_scrollTimer;
};

} // namespace kivo
