/*
 * Collects the title, moment and study flag of a new event and returns them as an EventDraft. The
 * fields are built first and then passed to the base dialog; later edits and picks go through
 * refresh(), which updates both the save button and the text of the moment button.
 */
#include "features/personal/presentation/EventDialog.h"

#include "core/async/Launch.h"
#include "core/async/Scheduler.h"
#include "core/widgets/KivoCheckBox.h"
#include "core/widgets/KivoTextField.h"
#include "features/tasks/domain/TaskLabels.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>

namespace kivo {

// Carries the finished fields together with pointers to the widgets inside them, so that one
// build() can serve both the base class and the members.
struct EventDialog::Parts
{
    DialogFields fields;
    KivoTextField *title;
    QPushButton *moment;
    QCheckBox *study;
};

EventDialog::Parts EventDialog::build(bool study)
{
    DialogFields fields(380);
    KivoTextField *title = fields.addTextField(QStringLiteral("Título"), titleMax, QStringLiteral("titleField"));
    QPushButton *moment = fields.addPickButton(QStringLiteral("momentButton"));
    auto *box = new KivoCheckBox(QStringLiteral("Sesión de estudio"));
    box->setObjectName(QStringLiteral("studyBox"));
    box->setChecked(study);
    fields.addWidget(box);
    return { fields, title, moment, box };
}

// Delegation runs build() before the base is constructed, which needs the complete fields as an
// argument.
EventDialog::EventDialog(bool study, QWidget *parent) : EventDialog(build(study), parent) { }

EventDialog::EventDialog(Parts parts, QWidget *parent)
    : PersonalDialog(QStringLiteral("Nuevo evento"), parts.fields, parent)
    , m_title(parts.title)
    , m_momentButton(parts.moment)
    , m_study(parts.study)
{
    setObjectName(QStringLiteral("eventDialog"));
    follow(m_title);
    connect(m_momentButton, &QPushButton::clicked, this, [this] {
        launch([self = QPointer<EventDialog>(this)]() -> QCoro::Task<> {
            if (self)
                co_await self->pickMoment();
        });
    });
    refresh();
}

QCoro::Task<> EventDialog::pickMoment()
{
    QPointer<EventDialog> self(this);
    // The kivo:: prefix is needed: inside this class the plain name finds the member function and
    // hides the free one.
    const std::optional<QDateTime> picked = co_await kivo::pickMoment(this);
    // A cancelled pick keeps the moment chosen before.
    if (!self || !picked)
        co_return;
    m_moment = picked;
    refresh();
}

bool EventDialog::canSave() const
{
    // A title of spaces alone counts as empty, and there is no default moment, so one must be
    // picked.
    return !m_title->text().trimmed().isEmpty() && m_moment;
}

QVariant EventDialog::result() const
{
    // Dereferences m_moment, so it may run only while canSave() holds; PersonalDialog::save()
    // checks that first.
    return QVariant::fromValue(EventDraft { m_title->text().trimmed(), *m_moment, m_study->isChecked() });
}

void EventDialog::refresh()
{
    PersonalDialog::refresh();
    m_momentButton->setText(
        m_moment ? dueLabel(*m_moment, Scheduler::current().now()) : QStringLiteral("Elegir fecha y hora"));
}

} // namespace kivo
