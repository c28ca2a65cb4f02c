/*
 * Lays out the inbox and the open thread according to the screen's own width: side by side when
 * wide, one page at a time when narrow. A tap in the list reaches open(), which either selects the
 * conversation and lets showSide() fill the side area, or pushes a thread page that popThread()
 * later removes. The two modes keep separate state, m_selected with m_side and m_pushed, and a
 * change of width does not turn one into the other.
 */
#include "features/messages/presentation/MessagesScreen.h"

#include "core/theme/AppPalette.h"
#include "features/messages/presentation/ConversationList.h"
#include "features/messages/presentation/ThreadView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kivo {

MessagesScreen::MessagesScreen(ProviderContainer &container, QString title, bool unreadOnly, QWidget *parent)
    : QWidget(parent), m_link(container), m_pages(new QStackedLayout(this)), m_listPage(new QWidget(this))
{
    setObjectName(QStringLiteral("messagesScreen"));
    auto *row = new QHBoxLayout(m_listPage);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_list = new ConversationList(container, std::move(title), unreadOnly, std::nullopt, {},
        [this](const Conversation &c) { open(c); }, m_listPage);
    row->addWidget(m_list);
    m_divider = new QWidget(m_listPage);
    m_divider->setObjectName(QStringLiteral("divider"));
    m_divider->setFixedWidth(1);
    m_divider->setAttribute(Qt::WA_StyledBackground);
    m_divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppPalette::of(this).border.name()));
    row->addWidget(m_divider);
    m_sideArea = new QWidget(m_listPage);
    auto *side = new QVBoxLayout(m_sideArea);
    side->setContentsMargins(0, 0, 0, 0);
    auto *none = new QLabel(QStringLiteral("Elige una conversación"), m_sideArea);
    none->setObjectName(QStringLiteral("noConversation"));
    none->setAlignment(Qt::AlignCenter);
    none->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::of(this).mutedText.name()));
    side->addWidget(none);
    m_none = none;
    row->addWidget(m_sideArea, 1);
    m_pages->addWidget(m_listPage);
    // Settles the layout before the first resize event arrives.
    applyWidth();
}

void MessagesScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidth();
}

void MessagesScreen::applyWidth()
{
    // The width given to the screen decides, not the window's.
    m_split = width() >= splitWidth;
    if (m_split) {
        m_list->setFixedWidth(listWidth);
        m_list->setMaximumWidth(listWidth);
    } else {
        // setFixedWidth() sets both the minimum and the maximum, so both must be released for the
        // list to fill the narrow screen.
        m_list->setMinimumWidth(0);
        m_list->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    m_divider->setVisible(m_split);
    // The side area is hidden, not destroyed, so its thread and any text being written are still
    // there when the screen widens again.
    m_sideArea->setVisible(m_split);
    if (m_split && m_selected && !m_side)
        showSide();
}

void MessagesScreen::showSide()
{
    // Opening the same person again keeps the existing view; only another person, or no selection,
    // removes it.
    if (m_side && (!m_selected || m_side->conversation().personId != m_selected->personId)) {
        delete m_side;
    }
    if (m_selected && !m_side) {
        // A new view per conversation: another conversation never inherits a composer's text.
        m_side = new ThreadView(m_link.container(), *m_selected, {}, m_sideArea);
        m_sideArea->layout()->addWidget(m_side);
    }
    // The hint is shown exactly while there is no thread beside the list.
    m_none->setVisible(!m_side);
}

void MessagesScreen::open(const Conversation &conversation)
{
    if (m_split) {
        // Must be set before showSide(), which reads the selection to decide which view to build.
        m_selected = conversation;
        m_list->setSelectedId(conversation.personId);
        showSide();
        return;
    }
    // Narrow: a page of its own; the selection stays as it was.
    popThread();
    // The page gets a callback for leaving, which the view beside the list does not, as there is
    // nothing to go back to there.
    auto *page = new ThreadView(m_link.container(), conversation, [this] { popThread(); }, this);
    m_pushed = page;
    m_pages->addWidget(page);
    m_pages->setCurrentWidget(page);
}

// Returns true when it closed a pushed thread, and false when there was none, so that the caller
// can handle the back action itself.
bool MessagesScreen::takeSystemBack()
{
    if (!m_pushed)
        return false;
    popThread();
    return true;
}

void MessagesScreen::popThread()
{
    if (!m_pushed)
        return;
    // The list is made current first, so that the stack does not have to choose a page when the
    // thread is removed.
    m_pages->setCurrentWidget(m_listPage);
    m_pages->removeWidget(m_pushed);
    // Removing a widget from the layout leaves it a visible child of the screen, so it is hidden
    // until its deletion.
    m_pushed->hide();
    // Deferred because the call can come from the page's own callback, and deleting the page there
    // would destroy it while its code is still running.
    m_pushed->deleteLater();
    m_pushed = nullptr;
}

} // namespace kivo
