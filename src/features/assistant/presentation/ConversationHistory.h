#pragma once

#include "core/kit/ContainerLink.h"
#include "core/state/AsyncValue.h"
#include "features/assistant/data/AssistantChatRecords.h"

#include <QAbstractListModel>
#include <QListView>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPushButton;

namespace kivo {

class ToneLabel;

// The conversations of the history sheet, one row each: the title and the bin.
class ConversationHistoryModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { idRole = Qt::UserRole + 1 };
    using QAbstractListModel::QAbstractListModel;

    void setConversations(std::vector<ChatConversation> conversations);
    const std::vector<ChatConversation> &conversations() const { return m_items; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<ChatConversation> m_items;
};

// The list of the sheet: dense rows, the open one selected; a tap on a row chooses it, a tap on its
// bin ("Borrar conversación") asks to delete it.
class ConversationListView : public QListView
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 48;
    static constexpr int binWidth = 44;

    explicit ConversationListView(QWidget *parent = nullptr);

    void setOpenId(std::optional<QString> id);
    // Where the bin of a row is drawn, in the viewport.
    QRect binRect(const QModelIndex &index) const;
    QSize sizeHint() const override;

signals:
    void chosen(const QString &id);
    void deleteRequested(const QString &id);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    std::optional<QString> m_open;
};

// The content of the history sheet: "Nueva conversación", the state of the list, one row per
// conversation and "Borrar todas". Deletions ask first and leave the sheet open; a failed one shows
// its message in a snack bar and changes nothing.
class ConversationHistory : public QWidget
{
    Q_OBJECT
public:
    using Callback = std::function<void(std::optional<QString>)>;

    ConversationHistory(ProviderContainer &container, std::optional<QString> openId, Callback choose,
        Callback deleted, QWidget *parent = nullptr);

    QPushButton *newButton() const { return m_new; }
    QPushButton *deleteAllButton() const { return m_deleteAll; }
    ConversationListView *list() const { return m_list; }
    ConversationHistoryModel *model() const { return m_model; }
    ToneLabel *stateText() const { return m_state; }

private:
    void follow(const AsyncValue<std::vector<ChatConversation>> &state);
    void remove(std::optional<QString> id);

    ContainerLink m_link;
    std::optional<QString> m_open;
    Callback m_choose;
    Callback m_deleted;
    QPushButton *m_new;
    ToneLabel *m_state;
    ConversationHistoryModel *m_model;
    ConversationListView *m_list;
    QPushButton *m_deleteAll;
    bool m_deleting = false;
};

} // namespace kivo
