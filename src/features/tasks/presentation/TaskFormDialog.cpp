/*
 * Edits a new or an existing task and hands the result to the caller's save function as a
 * TaskDraft. Title, description and priority live in their widgets until draft() reads them, while
 * the due date, the assignees and the error are members; a change to what the form displays ends
 * in refresh(), which sets button texts, counters, banner and height from that state. save()
 * checks the form, then passes a finished draft to BusySubmit, whose callback brings a failure
 * back into the banner.
 */
#include "features/tasks/presentation/TaskFormDialog.h"

#include "core/async/Launch.h"
#include "core/async/Scheduler.h"
#include "core/kit/BusySubmit.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/DateTimePickers.h"
#include "core/widgets/DialogParts.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/NoticeBanner.h"
#include "features/auth/presentation/DialogContent.h"
#include "features/tasks/domain/TaskLabels.h"
#include "features/tasks/presentation/PeopleChooser.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

namespace kivo {

namespace {
constexpr int titleMax = 200;
constexpr int descriptionMax = 5000;

} // namespace

TaskFormDialog::TaskFormDialog(
    ProviderContainer &container, Account account, OnSave onSave, std::optional<Task> task, QWidget *parent)
    : FormDialog(task ? QStringLiteral("Editar tarea") : QStringLiteral("Nueva tarea"), new DialogContent(460),
        saveCancelActions(), parent)
    , m_link(container)
    , m_account(std::move(account))
    , m_onSave(std::move(onSave))
    , m_task(std::move(task))
{
    setObjectName(QStringLiteral("taskForm"));
    // Taken by position, so this relies on saveCancelActions() giving cancel first and save
    // second.
    m_cancel = qobject_cast<QPushButton *>(actions().at(0));
    m_save = qobject_cast<QPushButton *>(actions().at(1));
    if (m_task) {
        m_dueAt = m_task->dueAt;
        // Each id is taken once, in the task's order, even if an assignee is listed twice.
        for (const TaskAssignee &a : m_task->assignees)
            if (std::find(m_assignees.begin(), m_assignees.end(), a.id) == m_assignees.end())
                m_assignees.push_back(a.id);
    }
    // A personal account gets no people chooser below, and save() refuses an empty list, so the
    // account itself has to be put in here.
    if (m_account.isPersonal() && std::find(m_assignees.begin(), m_assignees.end(), m_account.id) == m_assignees.end())
        m_assignees.push_back(m_account.id);

    auto *column = formColumn(content());
    const TitleField title = addTitleField(column, QStringLiteral("Título"), titleMax, QStringLiteral("Escribe un título"));
    m_title = title.field;
    m_titleCount = title.counter;

    m_description = descriptionField(content(), QStringLiteral("Descripción e instrucciones (opcional)"));
    column->addWidget(m_description);
    m_descriptionCount = fieldCounter(content());
    column->addWidget(m_descriptionCount);
    column->addSpacing(8);

    column->addWidget(fieldCaption(QStringLiteral("Prioridad"), content()));
    column->addSpacing(4);
    m_priority = new QComboBox(content());
    m_priority->setObjectName(QStringLiteral("priorityBox"));
    m_priority->setAccessibleName(QStringLiteral("Prioridad"));
    // The items must follow the enum's order, low 0, medium 1, high 2, because the current index
    // is set from the enum's number below.
    for (TaskPriority p : { TaskPriority::low, TaskPriority::medium, TaskPriority::high })
        m_priority->addItem(label(p), int(p));
    m_priority->setCurrentIndex(int(m_task ? m_task->priority : TaskPriority::medium));
    column->addWidget(m_priority);
    column->addSpacing(12);

    auto *dueRow = new QHBoxLayout;
    dueRow->setSpacing(4);
    m_due = new QPushButton(content());
    m_due->setObjectName(QStringLiteral("dueButton"));
    m_due->setProperty("kivoButton", QStringLiteral("outlined"));
    m_due->setIcon(MaterialIcons::icon(u"event", AppPalette::of(this).accent, 18));
    m_due->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_due, &QPushButton::clicked, this, [this] {
        // The guarded pointer covers a dialog destroyed before the coroutine gets to run.
        launch([self = QPointer<TaskFormDialog>(this)]() -> QCoro::Task<> {
            if (self)
                co_await self->pickDue();
        });
    });
    dueRow->addWidget(m_due, 1);
    m_clearDue = new IconButton(QStringLiteral("close"), content());
    m_clearDue->setObjectName(QStringLiteral("clearDueButton"));
    m_clearDue->setToolTip(QStringLiteral("Quitar fecha"));
    m_clearDue->setAccessibleName(QStringLiteral("Quitar fecha"));
    connect(m_clearDue, &IconButton::clicked, this, [this] {
        m_dueAt.reset();
        refresh();
    });
    dueRow->addWidget(m_clearDue);
    column->addLayout(dueRow);

    if (!m_account.isPersonal()) {
        column->addSpacing(16);
        auto *heading = new QLabel(QStringLiteral("Responsables"), content());
        heading->setObjectName(QStringLiteral("assigneesHeading"));
        heading->setTextFormat(Qt::PlainText);
        heading->setFont(textStyle(TextStyle::titleSmall));
        column->addWidget(heading);
        column->addSpacing(8);
        m_people = new PeopleChooser(container, m_account, m_assignees, m_account.can(QStringLiteral("tasks.team")),
            content());
        // Until a chip is toggled, m_assignees stays as loaded. The chooser also keeps ids that
        // have no chip, so editing a task does not drop an assignee who can't be shown.
        connect(m_people, &PeopleChooser::chosenChanged, this, [this] { m_assignees = m_people->chosen(); });
        column->addWidget(m_people);
    }
    column->addSpacing(12);
    m_banner = formBanner(content());
    column->addWidget(m_banner);

    // Filled in before the change signals are connected; the refresh() at the end of the
    // constructor then brings the counters and the height up to date in one go.
    if (m_task) {
        m_title->setText(m_task->title);
        m_description->setPlainText(m_task->description);
    }
    connect(m_title->lineEdit(), &QLineEdit::textChanged, this, &TaskFormDialog::refresh);
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_description->toPlainText();
        if (text.size() > descriptionMax) {
            // Pasted past the limit: keep the first part, as the toolkit's field does.
            QSignalBlocker block(m_description);
            // Signals are blocked because this call would otherwise enter the same handler again.
            // It also puts the cursor at the start, hence the move to the end: 5003 characters
            // become the first 5000 with the cursor behind them.
            m_description->setPlainText(text.left(descriptionMax));
            m_description->moveCursor(QTextCursor::End);
        }
        refresh();
    });
    // Failures are copied into m_error, so the banner has one source for them and for the form's
    // own message. No failure leaves m_error alone; save() is what clears it.
    m_submit = new BusySubmit(this, { m_cancel, m_save }, [this] {
        if (m_submit->failure())
            m_error = m_submit->failure();
        refresh();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] { DialogHost::done(this); });
    connect(m_save, &QPushButton::clicked, this, &TaskFormDialog::save);
    connect(m_title->lineEdit(), &QLineEdit::returnPressed, this, &TaskFormDialog::save);
    refresh();
}

bool TaskFormDialog::isSaving() const
{
    return m_submit->isBusy();
}

TaskDraft TaskFormDialog::draft() const
{
    TaskDraft d;
    // Trimmed here only, while the counters show the raw length: "  Informe " counts as 10 and is
    // sent as 7 characters.
    d.title = m_title->text().trimmed();
    d.description = m_description->toPlainText().trimmed();
    d.priority = TaskPriority(m_priority->currentData().toInt());
    d.dueAt = m_dueAt;
    d.assigneeIds = m_assignees;
    return d;
}

QCoro::Task<> TaskFormDialog::pickDue()
{
    // The dialog can be destroyed while either picker is open, so self is checked after each wait,
    // before any member is touched.
    QPointer<TaskFormDialog> self(this);
    const QDateTime now = Scheduler::current().now();
    const QDateTime initial = m_dueAt.value_or(now);
    // From 1 January of last year to 1 January five years ahead: in 2030, that is 2029 to 2035.
    const QDate first(now.date().year() - 1, 1, 1);
    const QDate last(now.date().year() + 5, 1, 1);
    const std::optional<QDate> date = co_await pickDate(this, initial.date(), first, last);
    if (!self || !date)
        co_return;
    const std::optional<QTime> time = co_await pickTime(this, initial.time());
    if (!self || !time)
        co_return;
    // Written only once both pickers have answered, so cancelling the time also discards the new
    // date and keeps the old moment.
    m_dueAt = pickedMoment(*date, *time);
    refresh();
}

void TaskFormDialog::save()
{
    // Return in the title field comes here without passing through the save button, so the state
    // of the button alone could not stop a second submission.
    if (m_submit->isBusy())
        return;
    // Field errors come first; the message about assignees appears only once the fields are valid.
    if (!KivoTextField::validateAll(content()))
        return;
    if (m_assignees.empty()) {
        m_error = QStringLiteral("Elige al menos un responsable.");
        refresh();
        return;
    }
    m_error.reset();
    const TaskDraft d = draft();
    const OnSave onSave = m_onSave;
    // The work captures copies of the function and the draft, not the dialog, so edits made
    // meanwhile can't alter what is being sent.
    m_submit->submit([onSave, d]() -> QCoro::Task<> { (void)co_await onSave(d); }, [this] { DialogHost::done(this); });
}

void TaskFormDialog::refresh()
{
    const bool busy = m_submit && m_submit->isBusy();
    m_save->setText(busy ? QStringLiteral("Guardando…") : QStringLiteral("Guardar"));
    m_titleCount->setText(QStringLiteral("%1/%2").arg(m_title->text().size()).arg(titleMax));
    m_descriptionCount->setText(
        QStringLiteral("%1/%2").arg(m_description->toPlainText().size()).arg(descriptionMax));
    // Worked out against the present time at each refresh, so a label such as "Mañana" is renewed
    // along with the rest.
    m_due->setText(m_dueAt ? dueLabel(*m_dueAt, Scheduler::current().now()) : QStringLiteral("Sin fecha límite"));
    m_clearDue->setVisible(m_dueAt.has_value());
    m_banner->setMessage(m_error.value_or(QString()));
    m_banner->setVisible(m_error.has_value());
    // Two lines at first, growing to four, then scrolling.
    const int lines = std::clamp(m_description->document()->lineCount(), 2, 4);
    const int lineHeight = m_description->fontMetrics().lineSpacing();
    // With a line spacing of 16, one line of text is raised to two and gives 58 pixels, three give
    // 74, and nine are held at four and give 90.
    m_description->setFixedHeight(lines * lineHeight + 26);
}

} // namespace kivo
