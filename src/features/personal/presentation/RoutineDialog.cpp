/*
 * Lets the user enter a name, choose weekdays and pick a time, and hands the three back as one
 * RoutineDraft. The widgets are made first by build(), because the base class takes the finished
 * fields in its constructor; the private constructor then wires them up. A toggled chip or a
 * picked time changes m_days or m_time and calls refresh(), while the name is read from its field
 * when it is needed. result() dereferences m_time, so it may run only once canSave() holds.
 */
#include "features/personal/presentation/RoutineDialog.h"

#include "core/async/Launch.h"
#include "core/async/Scheduler.h"
#include "core/widgets/DateTimePickers.h"
#include "core/widgets/FilterChip.h"
#include "core/widgets/FlowLayout.h"
#include "core/widgets/KivoTextField.h"
#include "features/personal/domain/Routine.h"

#include <QPointer>
#include <QPushButton>

namespace kivo {

// Carries the widgets from build() to the private constructor, since the base needs its fields
// before the members here exist.
struct RoutineDialog::Parts
{
    DialogFields fields;
    KivoTextField *name;
    std::vector<FilterChip *> chips;
    QPushButton *time;
};

RoutineDialog::Parts RoutineDialog::build()
{
    DialogFields fields(380);
    KivoTextField *name = fields.addTextField(QStringLiteral("Nombre"), nameMax, QStringLiteral("nameField"));
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("dayChips"));
    auto *flow = new FlowLayout(row, 8, 8);
    flow->setAlignEnd(false);
    flow->setContentsMargins(0, 0, 0, 0);
    std::vector<FilterChip *> chips;
    for (int day = 1; day <= 7; ++day) {
        auto *chip = new FilterChip(weekdayLetter(day), row);
        chip->setObjectName(QStringLiteral("day%1").arg(day));
        chip->setCheckable(true);
        // Quick clicks from day to day land where the chips stood: none grows when checked.
        chip->setHoldsCheckRoom(true);
        flow->addWidget(chip);
        chips.push_back(chip);
    }
    fields.addWidget(row);
    QPushButton *time = fields.addPickButton(QStringLiteral("timeButton"));
    return { fields, name, chips, time };
}

RoutineDialog::RoutineDialog(QWidget *parent) : RoutineDialog(build(), parent) { }

RoutineDialog::RoutineDialog(Parts parts, QWidget *parent)
    : PersonalDialog(QStringLiteral("Nueva rutina"), parts.fields, parent)
    , m_name(parts.name)
    , m_chips(parts.chips)
    , m_timeButton(parts.time)
{
    setObjectName(QStringLiteral("routineDialog"));
    follow(m_name);
    for (int day = 1; day <= 7; ++day)
        connect(dayChip(day), &FilterChip::toggled, this, [this, day](bool on) {
            // The set keeps the days ascending whatever the click order: 5, then 1 gives {1, 5}.
            if (on)
                m_days.insert(day);
            else
                m_days.erase(day);
            refresh();
        });
    connect(m_timeButton, &QPushButton::clicked, this, [this] {
        launch([self = QPointer<RoutineDialog>(this)]() -> QCoro::Task<> {
            if (self)
                co_await self->pickTime();
        });
    });
    // Needed here although the base has its own constructor: a virtual call made there would not
    // reach this override.
    refresh();
}

QCoro::Task<> RoutineDialog::pickTime()
{
    // The dialog can be destroyed while the picker is open, so no member may be touched after the
    // await until this pointer is checked.
    QPointer<RoutineDialog> self(this);
    // Always at the current time of day, also when a time was picked before.
    const std::optional<QTime> picked = co_await kivo::pickTime(this, Scheduler::current().now().time());
    if (!self || !picked)
        co_return;
    // Seconds are dropped: 08:30:45 is kept as 08:30.
    m_time = QTime(picked->hour(), picked->minute());
    refresh();
}

bool RoutineDialog::canSave() const
{
    // A name of spaces counts as empty. The optional is tested, not the time in it, so 00:00 is a
    // valid choice.
    return !m_name->text().trimmed().isEmpty() && !m_days.empty() && m_time;
}

QVariant RoutineDialog::result() const
{
    return QVariant::fromValue(RoutineDraft { m_name->text().trimmed(), std::vector<int>(m_days.begin(), m_days.end()),
        m_time->toString(QStringLiteral("HH:mm")) });
}

void RoutineDialog::refresh()
{
    PersonalDialog::refresh();
    m_timeButton->setText(m_time ? m_time->toString(QStringLiteral("HH:mm")) : QStringLiteral("Elegir hora"));
}

} // namespace kivo
