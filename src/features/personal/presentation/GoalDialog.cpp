/*
 * Asks for the text of a new goal and returns it trimmed as a plain QString, which
 * GoalsScreen::add() receives. Each edit rechecks whether the text can be saved.
 */
#include "features/personal/presentation/GoalDialog.h"

#include "core/widgets/KivoTextField.h"

namespace kivo {

struct GoalDialog::Parts
{
    DialogFields fields;
    KivoTextField *text;
};

GoalDialog::Parts GoalDialog::build()
{
    DialogFields fields(380);
    KivoTextField *text = fields.addTextField(QStringLiteral("Qué quieres lograr"), textMax, QStringLiteral("textField"));
    return { fields, text };
}

GoalDialog::GoalDialog(QWidget *parent) : GoalDialog(build(), parent) { }

GoalDialog::GoalDialog(Parts parts, QWidget *parent)
    : PersonalDialog(QStringLiteral("Nueva meta"), parts.fields, parent), m_text(parts.text)
{
    setObjectName(QStringLiteral("goalDialog"));
    follow(m_text);
    // Sets the first state of the save button: the field starts empty, so it begins disabled.
    refresh();
}

bool GoalDialog::canSave() const
{
    // Trims just as result() does, so an accepted goal is never an empty string.
    return !m_text->text().trimmed().isEmpty();
}

QVariant GoalDialog::result() const
{
    return QVariant(m_text->text().trimmed());
}

} // namespace kivo
