#include "features/personal/presentation/RoutineDialog.h"

#include "core/async/Launch.h"
#include "core/async/Scheduler.h"
#include "core/theme/AppPalette.h"
#include "core/widgets/DateTimePickers.h"
#include "core/widgets/FilterChip.h"
#include "core/widgets/FlowLayout.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/MaterialIcons.h"
#include "features/personal/domain/Routine.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

RoutineDialog::RoutineDialog(QWidget *parent) : PersonalDialog(QStringLiteral("Nueva rutina"), 380, parent)
{
    setObjectName(QStringLiteral("routineDialog"));
    m_name = addTextField(QStringLiteral("Nombre"), nameMax, QStringLiteral("nameField"));

    auto *chips = new QWidget(content());
    chips->setObjectName(QStringLiteral("dayChips"));
    auto *flow = new FlowLayout(chips, 8, 8);
    flow->setAlignEnd(false);
    flow->setContentsMargins(0, 0, 0, 0);
    for (int day = 1; day <= 7; ++day) {
        auto *chip = new FilterChip(weekdayLetter(day), chips);
        chip->setObjectName(QStringLiteral("day%1").arg(day));
        chip->setCheckable(true);
        connect(chip, &FilterChip::toggled, this, [this, day](bool on) {
            if (on)
                m_days.insert(day);
            else
                m_days.erase(day);
            refresh();
        });
        flow->addWidget(chip);
        m_chips.push_back(chip);
    }
    column()->addWidget(chips);
    column()->addSpacing(12);

    m_timeButton = addPickButton(QStringLiteral("timeButton"));
    m_timeButton->setIcon(MaterialIcons::icon(u"schedule", AppPalette::of(this).accent, 18));
    connect(m_timeButton, &QPushButton::clicked, this, [this] {
        launch([self = QPointer<RoutineDialog>(this)]() -> QCoro::Task<> {
            if (self)
                co_await self->pickTime();
        });
    });
    refresh();
}

QCoro::Task<> RoutineDialog::pickTime()
{
    QPointer<RoutineDialog> self(this);
    const std::optional<QTime> picked = co_await kivo::pickTime(this, Scheduler::current().now().time());
    if (!self || !picked)
        co_return;
    m_time = QTime(picked->hour(), picked->minute());
    refresh();
}

bool RoutineDialog::canSave() const
{
    return m_name && !m_name->text().trimmed().isEmpty() && !m_days.empty() && m_time;
}

QVariant RoutineDialog::result() const
{
    return QVariant::fromValue(RoutineDraft { m_name->text().trimmed(), std::vector<int>(m_days.begin(), m_days.end()),
        m_time->toString(QStringLiteral("HH:mm")) });
}

void RoutineDialog::refresh()
{
    PersonalDialog::refresh();
    if (m_timeButton)
        m_timeButton->setText(m_time ? m_time->toString(QStringLiteral("HH:mm")) : QStringLiteral("Elegir hora"));
}

} // namespace kivo
