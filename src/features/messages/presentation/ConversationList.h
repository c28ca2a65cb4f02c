#pragma once

#include "core/kit/ContainerLink.h"
#include "features/messages/domain/Conversation.h"

#include <QAbstractListModel>
#include <QListView>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace kivo {

class CrossFadeStack;
class MascotEmptyState;
class PlainLabel;

// The rows of the inbox: the conversations that pass the list's filters.
class ConversationListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { unreadRole = Qt::UserRole + 1, lastMessageRole, selectedRole };
    using QAbstractListModel::QAbstractListModel;

    // Rows that did not change are not touched (a reload with the same list changes nothing).
    void setRows(std::vector<Conversation> rows);
    void setSelectedId(std::optional<QString> id);
    const std::optional<QString> &selectedId() const { return m_selected; }
    const Conversation &at(int row) const { return m_rows[size_t(row)]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<Conversation> m_rows;
    std::optional<QString> m_selected;
};

// The list of conversations with their unread badges, over conversationsProvider. Embedded by other
// views with their own title and filters; a tap calls onOpen with the row's conversation.
class ConversationList : public QWidget
{
    Q_OBJECT
public:
    using Filter = std::function<bool(const Conversation &)>;
    using OnOpen = std::function<void(const Conversation &)>;

    ConversationList(ProviderContainer &container, QString title, bool unreadOnly,
        std::optional<QString> selectedId, Filter filter, OnOpen onOpen, QWidget *parent = nullptr);

    void setSelectedId(std::optional<QString> id);
    CrossFadeStack *body() const { return m_body; }
    QListView *view() const { return m_view; }
    ConversationListModel *model() const { return m_model; }
    MascotEmptyState *emptyState() const { return m_empty; }
    // The row's rectangle in the view's viewport.
    QRect rowRect(int row) const;

    // "?" for a blank name, else its first whole character in upper case.
    static QString initialOf(const QString &name);
    // The badge of an unread count: the count, or nothing below 1.
    static QString badgeText(qint64 unread);
    static const QString loadFailureText; // "No se pudieron cargar las conversaciones."

private:
    void follow(const AsyncValue<std::vector<Conversation>> &state);
    void showRows(const std::vector<Conversation> &all);

    ContainerLink m_link;
    bool m_unreadOnly;
    Filter m_filter;
    OnOpen m_onOpen;
    CrossFadeStack *m_body;
    ConversationListModel *m_model;
    QListView *m_view = nullptr;
    MascotEmptyState *m_empty = nullptr;
    QString m_errorShown;
};

} // namespace kivo
