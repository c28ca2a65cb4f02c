#pragma once

#include "core/kit/ContainerLink.h"
#include "features/assistant/domain/AssistantState.h"
#include "features/auth/domain/Account.h"
#include "features/companion/domain/MascotExpression.h"
#include "features/messages/domain/Conversation.h"
#include "features/tasks/domain/Task.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <QWidget>

#include <memory>

class QAbstractButton;
class QMenu;
class QScrollArea;

namespace kivo {

class AssistantController;
class ChatSection;
class CompactBody;
class CompactTab;
class KivoMascot;
class RemindersSection;
class TasksController;

// The compact look's panel: the account's tasks, meetings, messages and notices in four tabs, the
// reminders and the small chat. A completion that reached the service counts as done: the sound
// plays and the mascot cheers also when only the reload after it failed (that failure shows in a
// snack bar), and a task being completed is not sent again.
class CompactPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int resetMs = 1800; // the cheering face lasts this long after a completion
    static constexpr qreal cardRadius = 24; // the rounded card's corners
    static const QString tasksFailureText; // "No se pudieron cargar las tareas."
    static const QString meetingsFailureText; // "No se pudieron cargar las reuniones."

    CompactPanel(ProviderContainer &container, Account account, QWidget *parent = nullptr);
    ~CompactPanel() override;

    const Account &account() const;
    MascotExpression expression() const;
    KivoMascot *mascot() const;
    CompactTab *tab(AssistantTab tab) const;
    // The body shown now ("tasks", "meetings", "messages" or "notifications").
    CompactBody *body() const;
    RemindersSection *reminders() const;
    ChatSection *chat() const;
    QScrollArea *scroller() const;
    QAbstractButton *settingsButton() const;
    QAbstractButton *hideButton() const;
    // The settings menu as it would open now (built anew each time).
    QMenu *buildSettingsMenu();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void followAssistant(const AssistantState &state);
    void followTasks(const AsyncValue<std::vector<Task>> &state);
    void followUnread(const AsyncValue<qint64> &state);
    QWidget *bodyFor(AssistantTab tab, const AssistantState &state);
    void fillTasks();
    void showPending();
    void completeTask(const Task &task);
    static QCoro::Task<> runCompletion(QPointer<CompactPanel> self, std::shared_ptr<TasksController> controller,
        std::shared_ptr<AssistantController> assistant, Task task);
    void cheer();
    void setExpression(MascotExpression expression);
    void tell(const QString &message);
    void openTask(const Task &task);
    void openThread(const Conversation &conversation);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kivo
