#pragma once

#include "core/kit/ContainerLink.h"
#include "core/widgets/LazyListView.h"
#include "features/messages/application/ThreadController.h"
#include "features/messages/domain/Conversation.h"

#include <QCoro/QCoroTask>
#include <QListView>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace kivo {

class CrossFadeStack;
class MessagePhotos;
class ThreadListModel;
class TimedAnimation;

// The painted bubbles of a thread. Stands at the bottom, next to the composer, and grows upward; a
// longer thread starts scrolled to the bottom and follows new messages only while the reader is
// there.
class ThreadListView : public LazyListView
{
    Q_OBJECT
public:
    ThreadListView(ThreadListModel *model, MessagePhotos *photos, QWidget *parent = nullptr);

    bool followsBottom() const { return m_followBottom; }
    // The rectangles of a row's bubble, photo and body in viewport coordinates (empty when absent).
    QRect bubbleRect(int row) const;
    QRect photoRect(int row) const;
    QRect bodyRect(int row) const;

signals:
    void photoClicked(const QString &messageId);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;

private:
    void animateFades();

    ThreadListModel *m_model;
    MessagePhotos *m_photos;
    TimedAnimation *m_frames;
    bool m_followBottom = true;
    int m_roomAbove = 0; // left free above the first message while the thread is shorter than the list
    QString m_pressedPhoto;
    QPersistentModelIndex m_selecting;
};

// One colleague's thread: the bubbles with their photos, and the composer for texts and photos.
// Showing it makes the thread's controller live (its load and 8-second poll); closing it ends them.
class ThreadView : public QWidget
{
    Q_OBJECT
public:
    ThreadView(ProviderContainer &container, Conversation conversation, std::function<void()> onBack = {},
        QWidget *parent = nullptr);

    const Conversation &conversation() const { return m_conversation; }
    CrossFadeStack *body() const { return m_body; }
    ThreadListView *list() const { return m_list; }
    ThreadListModel *model() const { return m_model; }
    MessagePhotos *photos() const { return m_photos; }
    QLineEdit *field() const { return m_field; }
    QAbstractButton *sendButton() const { return m_send; }
    QAbstractButton *photoButton() const { return m_photo; }
    QAbstractButton *backButton() const { return m_back; }
    bool isBusy() const { return m_busy; }

    // The bubble's time line: the due label, and for own messages " · Leído" or " · Enviado".
    static QString timeLineOf(const ChatMessage &message);
    static const QString loadFailureText; // "No se pudo cargar la conversación."
    static const QString photoPickFailureText; // "No se pudo abrir la foto."

private:
    void follow(const AsyncValue<std::vector<ChatMessage>> &state);
    void setBusy(bool busy);
    void tell(const QString &message);
    QCoro::Task<> send();
    QCoro::Task<> sendPhoto();
    QCoro::Task<> enlarge(QString messageId);
    void afterSend(const ChangeOutcome<> &outcome);

    ContainerLink m_link;
    Conversation m_conversation;
    std::function<void()> m_onBack;
    ThreadListModel *m_model;
    MessagePhotos *m_photos;
    CrossFadeStack *m_body;
    ThreadListView *m_list = nullptr;
    QLabel *m_empty = nullptr;
    QAbstractButton *m_back = nullptr;
    QAbstractButton *m_photo;
    QLineEdit *m_field;
    QAbstractButton *m_send;
    TimedAnimation *m_clock;
    bool m_busy = false;
    QString m_errorShown;
};

} // namespace kivo
