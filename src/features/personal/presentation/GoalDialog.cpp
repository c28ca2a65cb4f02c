#include "features/personal/presentation/GoalDialog.h"

#include "core/widgets/KivoTextField.h"

namespace kivo {

GoalDialog::GoalDialog(QWidget *parent) : PersonalDialog(QStringLiteral("Nueva meta"), 380, parent)
{
    setObjectName(QStringLiteral("goalDialog"));
    m_text = addTextField(QStringLiteral("Qué quieres lograr"), textMax, QStringLiteral("textField"));
    refresh();
}

bool GoalDialog::canSave() const
{
    return m_text && !m_text->text().trimmed().isEmpty();
}

QVariant GoalDialog::result() const
{
    return QVariant(m_text->text().trimmed());
}

} // namespace kivo
