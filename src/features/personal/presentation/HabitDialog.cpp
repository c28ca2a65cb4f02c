/*
 * Asks for a habit's name and frequency and returns them as a HabitDraft. The combo box shows
 * Spanish labels but stores the service's words, and result() reads the stored word, so the labels
 * can change without affecting what is sent.
 */
#include "features/personal/presentation/HabitDialog.h"

#include "core/widgets/KivoTextField.h"

#include <QComboBox>

namespace kivo {

struct HabitDialog::Parts
{
    DialogFields fields;
    KivoTextField *name;
    QComboBox *frequency;
};

HabitDialog::Parts HabitDialog::build()
{
    DialogFields fields(380);
    KivoTextField *name = fields.addTextField(QStringLiteral("Nombre"), nameMax, QStringLiteral("nameField"));
    // The first option is the one selected at the start, so the order decides the default.
    QComboBox *frequency = fields.addChoice(QStringLiteral("Frecuencia"),
        { { QStringLiteral("Diario"), QStringLiteral("daily") }, { QStringLiteral("Semanal"), QStringLiteral("weekly") } },
        QStringLiteral("frequencyBox"));
    return { fields, name, frequency };
}

HabitDialog::HabitDialog(QWidget *parent) : HabitDialog(build(), parent) { }

HabitDialog::HabitDialog(Parts parts, QWidget *parent)
    : PersonalDialog(QStringLiteral("Nuevo hábito"), parts.fields, parent), m_name(parts.name), m_frequency(parts.frequency)
{
    setObjectName(QStringLiteral("habitDialog"));
    // Only the name is followed, because the frequency has no influence on canSave().
    follow(m_name);
    refresh();
}

bool HabitDialog::canSave() const
{
    return !m_name->text().trimmed().isEmpty();
}

QVariant HabitDialog::result() const
{
    QString frequency = m_frequency->currentData().toString();
    // With no current item, currentData() is invalid and becomes an empty string; the draft then
    // still carries a usable frequency.
    if (frequency.isEmpty())
        frequency = QStringLiteral("daily");
    return QVariant::fromValue(HabitDraft { m_name->text().trimmed(), frequency });
}

} // namespace kivo
