#pragma once

#include "features/personal/presentation/PersonalDialog.h"
#include "features/personal/presentation/PersonalDrafts.h"

namespace kivo {

// "Nuevo hábito": a name and how often ("Diario" at first, or "Semanal"). Closes with a HabitDraft.
class HabitDialog : public PersonalDialog
{
    Q_OBJECT
public:
    static constexpr int nameMax = 120;

    explicit HabitDialog(QWidget *parent = nullptr);

    KivoTextField *nameField() const { return m_name; }
    QComboBox *frequencyBox() const { return m_frequency; }

protected:
    bool canSave() const override;
    QVariant result() const override;

private:
    struct Parts;
    HabitDialog(Parts parts, QWidget *parent);
    static Parts build();

    KivoTextField *m_name;
    QComboBox *m_frequency;
};

} // namespace kivo
