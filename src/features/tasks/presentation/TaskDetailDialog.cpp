/*
 * Lays out a task's details once, from the copy it was given, and refills only the history below
 * them. The history follows taskDetailProvider for the task's id: each change of state calls
 * showHistory(), which switches between progress bar, failure text and event lines. The buttons
 * offered depend on the task's permissions and status, and a click just closes the dialog with the
 * matching result, leaving the work to whoever opened it.
 */
#include "features/tasks/presentation/TaskDetailDialog.h"

#include "core/async/Scheduler.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/DialogParts.h"
#include "core/widgets/FlowLayout.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/ProgressIndicators.h"
#include "features/auth/presentation/DialogContent.h"
#include "features/tasks/application/TasksController.h"
#include "features/tasks/domain/TaskLabels.h"
#include "features/tasks/presentation/TaskChip.h"
#include "features/tasks/presentation/TaskTileDelegate.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

namespace {

// The object names given here are what the click handler in the constructor goes by. A button
// whose name it doesn't know closes the dialog without a result, as the close button does.
QList<QWidget *> detailActions(const Task &task)
{
    QList<QWidget *> actions;
    if (task.canEdit) {
        actions << dialogButton(QStringLiteral("Borrar"), "text", QStringLiteral("deleteButton"));
        actions << dialogButton(QStringLiteral("Editar"), "text", QStringLiteral("editButton"));
    }
    // Only a pending task can be started; one in progress or completed lacks the button even when
    // its status may be changed.
    if (task.canChangeStatus && task.status == TaskStatus::pending)
        actions << dialogButton(QStringLiteral("Empezar"), "text", QStringLiteral("startButton"));
    actions << dialogCloseButton();
    return actions;
}

} // namespace

// The title and the buttons read the task while the base class is built, which comes before any
// member, so the later move into m_task takes nothing from them.
TaskDetailDialog::TaskDetailDialog(ProviderContainer &container, Task task, QWidget *parent)
    : FormDialog(dialogTitle(task.title), new DialogContent(460), detailActions(task), parent)
    , m_link(container)
    , m_task(std::move(task))
{
    setObjectName(QStringLiteral("taskDetail"));
    const AppPalette colors = AppPalette::of(this);
    // One moment for the chips and the due date, so that the two cannot fall on different sides of
    // midnight.
    const QDateTime now = Scheduler::current().now();
    auto *column = new QVBoxLayout(content());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *chips = new QWidget(content());
    chips->setObjectName(QStringLiteral("chips"));
    auto *flow = new FlowLayout(chips, 8, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setAlignEnd(false);
    for (const auto &chip : TaskTileDelegate::chipsOf(m_task, now, this))
        flow->addWidget(new TaskChip(chip.text, chip.color, chips));
    column->addWidget(chips);

    // An empty description or a missing due date gets no widget at all, so the column's spacing
    // leaves no gap for it.
    if (!m_task.description.isEmpty()) {
        auto *description = new PlainLabel(m_task.description, PlainLabel::Lines::wrap, content());
        description->setObjectName(QStringLiteral("description"));
        description->setFont(textStyle(TextStyle::bodyMedium));
        column->addWidget(description);
    }
    auto *people = new PlainLabel(PlainLabel::Lines::wrap, content());
    people->setObjectName(QStringLiteral("assignees"));
    people->setPieces(QStringLiteral("Responsables: %1"), { assigneesLabel(m_task) });
    column->addWidget(people);
    if (m_task.dueAt) {
        auto *due = new QLabel(QStringLiteral("Fecha límite: ") + dueLabel(*m_task.dueAt, now), content());
        due->setObjectName(QStringLiteral("due"));
        due->setTextFormat(Qt::PlainText);
        column->addWidget(due);
    }
    auto *heading = new QLabel(QStringLiteral("Historial"), content());
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(textStyle(TextStyle::titleSmall));
    column->addWidget(heading);

    m_progress = new LinearProgress(content());
    column->addWidget(m_progress);
    m_failure = new PlainLabel(QStringLiteral("No se pudo cargar el historial."), PlainLabel::Lines::wrap, content());
    m_failure->setObjectName(QStringLiteral("historyFailure"));
    m_failure->setStyleSheet(QStringLiteral("color: %1;").arg(colors.mutedText.name()));
    column->addWidget(m_failure);
    m_events = new QWidget(content());
    m_events->setObjectName(QStringLiteral("history"));
    m_history = new QVBoxLayout(m_events);
    m_history->setContentsMargins(0, 0, 0, 0);
    m_history->setSpacing(4);
    column->addWidget(m_events);

    for (QWidget *a : actions()) {
        auto *b = qobject_cast<QPushButton *>(a);
        // Copied into the handler, which compares names rather than the visible Spanish texts;
        // those can be reworded freely.
        const QString name = b->objectName();
        connect(b, &QPushButton::clicked, this, [this, name] {
            if (name == QLatin1String("deleteButton"))
                DialogHost::done(this, int(DetailAction::remove));
            else if (name == QLatin1String("editButton"))
                DialogHost::done(this, int(DetailAction::edit));
            else if (name == QLatin1String("startButton"))
                DialogHost::done(this, int(DetailAction::start));
            else
                DialogHost::done(this);
        });
    }

    // Must stay below the creation of the history widgets, since showHistory() writes to them. The
    // direct call after it fills in the state that is already there.
    m_link.watch(taskDetailProvider(m_task.id), [this](const AsyncValue<TaskDetail> &) { showHistory(); });
    showHistory();
}

void TaskDetailDialog::showHistory()
{
    const AsyncValue<TaskDetail> state = m_link.read(taskDetailProvider(m_task.id));
    // An error beside an earlier value counts as a failure, so old lines are not shown as if they
    // were current.
    const bool hasData = state.hasValue() && !state.hasError();
    m_progress->setVisible(!hasData && !state.hasError());
    m_failure->setVisible(state.hasError());
    m_events->setVisible(hasData);
    // takeAt() hands over the layout item but leaves its widget a child of m_events, so both are
    // deleted. Deleting at once, not later, also keeps historyLines() from finding old lines next
    // to the new.
    while (QLayoutItem *item = m_history->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!hasData)
        return;
    // Read again at each refill, so "Hoy" and "Mañana" fit the moment the lines are made, not the
    // opening of the dialog.
    const QDateTime now = Scheduler::current().now();
    const QColor muted = AppPalette::of(this).mutedText;
    for (const TaskEvent &e : state.value().events) {
        auto *line = new PlainLabel(PlainLabel::Lines::wrap, m_events);
        line->setFont(textStyle(TextStyle::bodySmall));
        line->setStyleSheet(QStringLiteral("color: %1;").arg(muted.name()));
        line->setPieces(QStringLiteral("%1 · %2: %3"), { dueLabel(e.createdAt, now), e.actorName, e.label() });
        m_history->addWidget(line);
    }
}

QStringList TaskDetailDialog::historyLines() const
{
    QStringList lines;
    // Judged against this dialog, not the screen, so lines count even before the dialog is shown.
    if (!m_events->isVisibleTo(this))
        return lines;
    // Children come in the order they were created, which is the order of the events. The search
    // stops at direct children so that nothing nested inside a line is listed.
    for (auto *l : m_events->findChildren<PlainLabel *>(QString(), Qt::FindDirectChildrenOnly))
        lines << l->text();
    return lines;
}

QStringList TaskDetailDialog::actionTexts() const
{
    QStringList texts;
    for (QWidget *a : actions())
        texts << qobject_cast<QPushButton *>(a)->text();
    return texts;
}

QPushButton *TaskDetailDialog::actionButton(const QString &text) const
{
    // Compares the whole visible text, for instance "Empezar", and gives null when this task has
    // no such button.
    for (QWidget *a : actions())
        if (auto *b = qobject_cast<QPushButton *>(a); b && b->text() == text)
            return b;
    return nullptr;
}

} // namespace kivo
