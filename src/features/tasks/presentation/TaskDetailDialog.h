#pragma once

#include "core/kit/ContainerLink.h"
#include "core/widgets/FormDialog.h"
#include "features/tasks/domain/Task.h"

class QPushButton;
class QVBoxLayout;

namespace kivo {

class LinearProgress;
class PlainLabel;

// What the user picked in a task's detail.
enum class DetailAction { edit, remove, start };

// The detail of one task as the list passed it, with its history loaded anew at every opening.
// It closes with a DetailAction (as an int), or without a result for "Cerrar" and a click
// outside; it carries out nothing itself.
class TaskDetailDialog : public FormDialog
{
    Q_OBJECT
public:
    TaskDetailDialog(ProviderContainer &container, Task task, QWidget *parent = nullptr);

    const Task &task() const { return m_task; }
    // The history lines shown now (none while loading or after a failure).
    QStringList historyLines() const;
    PlainLabel *historyFailure() const { return m_failure; }
    LinearProgress *historyProgress() const { return m_progress; }
    // The action buttons in order, by their texts.
    QStringList actionTexts() const;
    QPushButton *actionButton(const QString &text) const;

    // The frame's size hint already follows the wrapped content; its scroll area's height for a
    // width would shrink the dialog to a sliver.
    bool hasHeightForWidth() const override { return false; }

private:
    void showHistory();

    ContainerLink m_link;
    Task m_task;
    QVBoxLayout *m_history;
    LinearProgress *m_progress;
    PlainLabel *m_failure;
    QWidget *m_events;
};

} // namespace kivo
