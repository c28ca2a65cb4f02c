#pragma once

#include "core/kit/ContainerLink.h"
#include "core/widgets/FormDialog.h"
#include "features/auth/domain/Account.h"
#include "features/session/application/ChangeOutcome.h"
#include "features/tasks/domain/Task.h"
#include "features/tasks/domain/TaskDraft.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kivo {

class BusySubmit;
class IconButton;
class KivoTextField;
class NoticeBanner;
class PeopleChooser;

// The one form for a new task and for editing one: title, description, priority, an optional due
// moment and, in a company, the people responsible, with their workload. It checks the input,
// builds a TaskDraft and hands it to onSave; a failed save shows its message in the form, which
// stays open; once the save went through the form closes (also when only the reload after it
// failed: the caller shows that).
class TaskFormDialog : public FormDialog
{
    Q_OBJECT
public:
    using OnSave = std::function<QCoro::Task<ChangeOutcome<>>(TaskDraft)>;

    TaskFormDialog(ProviderContainer &container, Account account, OnSave onSave, std::optional<Task> task,
        QWidget *parent = nullptr);

    KivoTextField *titleField() const { return m_title; }
    QPlainTextEdit *descriptionEdit() const { return m_description; }
    QComboBox *priorityBox() const { return m_priority; }
    QPushButton *dueButton() const { return m_due; }
    IconButton *clearDueButton() const { return m_clearDue; }
    PeopleChooser *people() const { return m_people; }
    NoticeBanner *banner() const { return m_banner; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *saveButton() const { return m_save; }
    const std::optional<QDateTime> &dueAt() const { return m_dueAt; }
    const std::vector<QString> &assignees() const { return m_assignees; }
    bool isSaving() const;
    // The draft the form would send now.
    TaskDraft draft() const;

    // Opens the date picker, then the time picker (both awaited) and takes the moment picked.
    QCoro::Task<> pickDue();

    // The frame's size hint already follows the wrapped content; its scroll area's height for a
    // width would shrink the dialog to a sliver.
    bool hasHeightForWidth() const override { return false; }

private:
    void save();
    void refresh();

    ContainerLink m_link;
    Account m_account;
    OnSave m_onSave;
    std::optional<Task> m_task;
    std::optional<QDateTime> m_dueAt;
    std::vector<QString> m_assignees;
    std::optional<QString> m_error;
    KivoTextField *m_title;
    QLabel *m_titleCount;
    QPlainTextEdit *m_description;
    QLabel *m_descriptionCount;
    QComboBox *m_priority;
    QPushButton *m_due;
    IconButton *m_clearDue;
    PeopleChooser *m_people = nullptr;
    NoticeBanner *m_banner;
    QPushButton *m_cancel;
    QPushButton *m_save;
    BusySubmit *m_submit = nullptr;
};

} // namespace kivo
