#pragma once

#include "core/kit/ContainerLink.h"
#include "core/widgets/SystemBack.h"
#include "features/messages/domain/Conversation.h"
#include "features/messages/presentation/ConversationList.h"
#include "features/messages/presentation/ThreadView.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QStackedLayout;

namespace kivo {

class ConversationList;
class ThreadView;

// The inbox page: from 700 px of its own width the list and the selected thread side by side,
// narrower the list alone, a tap pushing the thread as a page of its own with "Volver", which the
// system Back leaves too.
class MessagesScreen : public QWidget, public SystemBackTaker
{
    Q_OBJECT
public:
    static constexpr int splitWidth = 700;
    static constexpr int listWidth = 300;

    MessagesScreen(ProviderContainer &container, QString title, bool unreadOnly, QWidget *parent = nullptr);

    bool isSplit() const { return m_split; }
    ConversationList *list() const { return m_list; }
    // The thread beside the list (split), or nullptr.
    ThreadView *sideThread() const { return m_side; }
    // The pushed page's thread (narrow), or nullptr.
    ThreadView *pushedThread() const { return m_pushed; }
    const std::optional<Conversation> &selected() const { return m_selected; }

    void open(const Conversation &conversation);
    void popThread();
    bool takeSystemBack() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyWidth();
    void showSide();

    ContainerLink m_link;
    bool m_split = true;
    QStackedLayout *m_pages;
    QWidget *m_listPage;
    QWidget *m_divider;
    QWidget *m_sideArea;
    ConversationList *m_list;
    QPointer<ThreadView> m_side;
    QWidget *m_none;
    QPointer<ThreadView> m_pushed;
    std::optional<Conversation> m_selected;
};

} // namespace kivo
