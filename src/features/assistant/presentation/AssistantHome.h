#pragma once

#include "core/kit/ContainerLink.h"
#include "features/assistant/data/SmartNotice.h"
#include "features/auth/domain/Account.h"

#include <QWidget>

#include <optional>
#include <vector>

class QAbstractButton;
class QVBoxLayout;

namespace kivo {

class ChatSection;
class ChatUnavailable;
class MascotActor;
class NoticeBanner;
class SmartNoticeBar;

// The header's status line: a dot and one elided line, in the status colour.
class AssistantStatusLine : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { connecting, unavailable, online };
    explicit AssistantStatusLine(QWidget *parent = nullptr);

    void setKind(Kind kind);
    Kind kind() const { return m_kind; }
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind = Kind::connecting;
};

// The assistant's full page in the shell: the header with the status and the history, a banner when
// the company's assistant cannot answer, the chat, and the plan and usage notices over it. The
// platform's administrators see only the greeting.
class AssistantHome : public QWidget
{
    Q_OBJECT
public:
    AssistantHome(ProviderContainer &container, Account account, QWidget *parent = nullptr);
    ~AssistantHome() override;

    // The banner for a status reason; none for any other.
    static std::optional<QString> bannerFor(const std::optional<QString> &reason);
    // The notice a refused turn becomes.
    static SmartNotice planNoticeFor(const ChatUnavailable &failure);

    const Account &account() const { return m_account; }
    const std::optional<QString> &conversation() const { return m_conversation; }
    const std::vector<SmartNotice> &localNotices() const { return m_localNotices; }
    int chatKey() const { return m_chatKey; }

    ChatSection *chat() const { return m_chat; }
    SmartNoticeBar *noticeBar() const { return m_bar; }
    NoticeBanner *banner() const { return m_banner; }
    AssistantStatusLine *statusLine() const { return m_status; }
    QAbstractButton *historyButton() const { return m_historyButton; }

    // The chat shows this conversation (none: a new one) in a fresh section.
    void openConversation(std::optional<QString> id);
    // A deletion in the history: the open conversation or all of them start a new one.
    void conversationDeleted(std::optional<QString> id);
    void showHistory();
    // "Mejorar plan": the plan page, when the account sees it.
    void openPlan();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildHero(bool busy, bool compact);
    QWidget *buildQuickAccess();
    void buildPage();
    void buildChat();
    void followStatus();
    void planNotice(const ChatUnavailable &failure);
    void dismissLocal(const SmartNotice &notice);
    void placeBar();

    ContainerLink m_link;
    Account m_account;
    std::optional<QString> m_conversation;
    std::vector<SmartNotice> m_localNotices;
    int m_chatKey = 0;

    AssistantStatusLine *m_status = nullptr;
    QAbstractButton *m_historyButton = nullptr;
    NoticeBanner *m_banner = nullptr;
    QWidget *m_chatArea = nullptr;
    QVBoxLayout *m_chatSlot = nullptr;
    ChatSection *m_chat = nullptr;
    SmartNoticeBar *m_bar = nullptr;
};

} // namespace kivo
