#include "features/personal/presentation/HabitDialog.h"

#include "core/widgets/KivoTextField.h"

#include <QComboBox>

namespace kivo {

HabitDialog::HabitDialog(QWidget *parent) : PersonalDialog(QStringLiteral("Nuevo hábito"), 380, parent)
{
    setObjectName(QStringLiteral("habitDialog"));
    m_name = addTextField(QStringLiteral("Nombre"), nameMax, QStringLiteral("nameField"));
    m_frequency = addChoice(QStringLiteral("Frecuencia"),
        { { QStringLiteral("Diario"), QStringLiteral("daily") }, { QStringLiteral("Semanal"), QStringLiteral("weekly") } },
        QStringLiteral("frequencyBox"));
    refresh();
}

bool HabitDialog::canSave() const
{
    return m_name && !m_name->text().trimmed().isEmpty();
}

QVariant HabitDialog::result() const
{
    QString frequency = m_frequency->currentData().toString();
    if (frequency.isEmpty())
        frequency = QStringLiteral("daily");
    return QVariant::fromValue(HabitDraft { m_name->text().trimmed(), frequency });
}

} // namespace kivo
