/*
 * Lets the user enter a reminder and hands it back as a ReminderDraft. The fields are built first,
 * by a static function, because the base class takes them in its constructor; the private
 * constructor then keeps pointers to the ones it reads later. Picking a moment runs as a coroutine
 * that stores the choice and calls refresh(), which rewrites the button's label.
 */
#include "features/personal/presentation/ReminderDialog.h"

#include "core/async/Launch.h"
#include "core/async/Scheduler.h"
#include "core/widgets/KivoTextField.h"
#include "features/tasks/domain/TaskLabels.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>

namespace kivo {

struct ReminderDialog::Parts
{
    DialogFields fields;
    KivoTextField *text;
    QPushButton *moment;
    QComboBox *repeat;
};

ReminderDialog::Parts ReminderDialog::build()
{
    DialogFields fields(380);
    KivoTextField *text = fields.addTextField(QStringLiteral("Qué recordar"), textMax, QStringLiteral("textField"));
    QPushButton *moment = fields.addPickButton(QStringLiteral("momentButton"));
    QComboBox *repeat = fields.addChoice(QStringLiteral("Repetir"),
        { { QStringLiteral("No repetir"), QStringLiteral("none") }, { QStringLiteral("Cada día"), QStringLiteral("daily") },
            { QStringLiteral("Cada semana"), QStringLiteral("weekly") } },
        QStringLiteral("repeatBox"));
    return { fields, text, moment, repeat };
}

ReminderDialog::ReminderDialog(QWidget *parent) : ReminderDialog(build(), parent) { }

ReminderDialog::ReminderDialog(Parts parts, QWidget *parent)
    : PersonalDialog(QStringLiteral("Nuevo recordatorio"), parts.fields, parent)
    , m_text(parts.text)
    , m_momentButton(parts.moment)
    , m_repeat(parts.repeat)
{
    setObjectName(QStringLiteral("reminderDialog"));
    follow(m_text);
    connect(m_momentButton, &QPushButton::clicked, this, [this] {
        launch([self = QPointer<ReminderDialog>(this)]() -> QCoro::Task<> {
            if (self)
                co_await self->pickMoment();
        });
    });
    // A base constructor cannot reach this override, so the button gets its first label here.
    refresh();
}

QCoro::Task<> ReminderDialog::pickMoment()
{
    QPointer<ReminderDialog> self(this);
    // Qualified because the member of the same name hides the free function. The dialog may be
    // gone when the wait ends, hence self; an empty pick keeps the former moment.
    const std::optional<QDateTime> picked = co_await kivo::pickMoment(this);
    if (!self || !picked)
        co_return;
    m_moment = picked;
    refresh();
}

bool ReminderDialog::canSave() const
{
    // Blanks alone do not count as text, since result() trims them away; the moment must be set
    // because result() dereferences it.
    return !m_text->text().trimmed().isEmpty() && m_moment;
}

QVariant ReminderDialog::result() const
{
    QString repeat = m_repeat->currentData().toString();
    // With no entry selected, currentData() is invalid and reads as an empty string.
    if (repeat.isEmpty())
        repeat = QStringLiteral("none");
    return QVariant::fromValue(ReminderDraft { EventDraft { m_text->text().trimmed(), *m_moment, false }, repeat });
}

void ReminderDialog::refresh()
{
    PersonalDialog::refresh();
    m_momentButton->setText(
        m_moment ? dueLabel(*m_moment, Scheduler::current().now()) : QStringLiteral("Elegir fecha y hora"));
}

} // namespace kivo
