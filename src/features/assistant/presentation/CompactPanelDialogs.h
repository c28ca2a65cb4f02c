#pragma once

#include "core/kit/ContainerLink.h"
#include "features/meetings/domain/Meeting.h"
#include "features/messages/domain/Conversation.h"
#include "features/tasks/domain/Task.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace kivo {

class ThreadView;

// A task's details over the compact window: title, description, status, priority, due moment and
// whether it is overdue, with "Cerrar".
class CompactTaskDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int dialogWidth = 360;

    explicit CompactTaskDialog(Task task, QWidget *parent = nullptr);
    const Task &task() const { return m_task; }
    // The lines of the body in order, as shown.
    QStringList lines() const;
    QPushButton *closeButton() const { return m_close; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Task m_task;
    QVBoxLayout *m_column;
    QPushButton *m_close;
};

// One colleague's thread in a 380 × 480 dialog; its back action closes the dialog.
class CompactThreadDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize dialogSize { 380, 480 };

    CompactThreadDialog(ProviderContainer &container, Conversation conversation, QWidget *parent = nullptr);
    ThreadView *thread() const { return m_thread; }

    QSize sizeHint() const override { return dialogSize; }
    QSize minimumSizeHint() const override { return dialogSize; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ThreadView *m_thread;
};

// Opens a meeting's detail over the widget's window and carries out what the user picked there
// (edit, cancel, accept or decline) on the upcoming meetings; failures show in a snack bar.
QCoro::Task<> openCompactMeeting(QPointer<QWidget> over, ProviderContainer &container, Meeting meeting);

} // namespace kivo
